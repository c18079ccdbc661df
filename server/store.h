#pragma once
// The server's database: accounts' users, tokens (kept only as SHA-256 digests, with an expiry), cloud
// nodes, analytics rows, tracked events and gift-code uses. Every statement binds its values. One
// connection, used by one request at a time.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace brellow_server {

// Lower-case hex of SHA-256(text).
std::string Sha256Hex(const std::string& text);
// 32 random bytes as hex, from the system's secure source.
std::string RandomToken();

class Store {
public:
    ~Store();
    // Opens (or creates) the database file; empty on success, else why not.
    std::string Open(const std::filesystem::path& file);

    enum class TokenKind { Social, AppleIdentity, AppleCode, Id };
    // Keeps the digest of `token` for `subject` (an account or a user id), until `lifetime` seconds
    // from now; `binding` is what else the token stands for (an Apple nonce's digest).
    void SaveToken(TokenKind kind, const std::string& token, const std::string& subject, int64_t lifetime,
                   const std::string& binding = {});
    struct TokenInfo {
        std::string subject, binding;
    };
    // What an unexpired `token` of `kind` stands for.
    std::optional<TokenInfo> FindToken(TokenKind kind, const std::string& token);
    void DropToken(TokenKind kind, const std::string& token);

    // The user of (`kind`, `account`), made on first use.
    std::string UserFor(const std::string& kind, const std::string& account);

    std::optional<std::string> ReadNode(const std::string& userId);
    void WriteNode(const std::string& userId, const std::string& json);

    void AddAnalytics(const std::string& deviceId, const std::string& name, const std::string& params);
    void AddUserEvent(const std::string& body);
    // What the game reported of a campaign's creative: shown (act 1) or tapped and come back from (2).
    struct CampaignReport {
        std::string appId, deviceId, campaignId;
        int os = 0, act = 0, type = 0;
    };
    void AddCampaignReport(const CampaignReport& report);
    std::vector<CampaignReport> CampaignReports();
    std::vector<std::string> UserEvents();
    std::vector<std::string> AnalyticsEvents(); // "<deviceId> <name> <params>"
    // How often `code` has been redeemed in all, and by `deviceId`. Codes too are kept as digests.
    int GiftUses(const std::string& code, const std::string* deviceId = nullptr);
    void AddGiftUse(const std::string& code, const std::string& deviceId);

private:
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

} // namespace brellow_server

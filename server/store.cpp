/*
 * Keeps the server's lasting state in one SQLite database and makes its digests and random tokens.
 * Open comes first, since the other methods use the connection it sets up. Each of those holds one
 * mutex for its whole length, so threads can share the connection, but two calls in a row are not
 * one step. Tokens and gift codes are stored only as SHA-256 digests: a lookup hashes what it is
 * given and compares the digests. A failed prepare or step throws std::runtime_error, while Open
 * returns its error as text.
 */
#include "server/store.h"

#include <ctime>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <stdexcept>

namespace brellow_server {
namespace {
// Writes the high four bits first: 0xAF gives "af". The digits stay lower case because digests are
// compared as text.
std::string Hex(const unsigned char* bytes, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

int64_t Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

// These names are stored in the tokens table, so renaming one makes the tokens already saved under
// it impossible to find.
const char* KindName(Store::TokenKind kind) {
    switch (kind) {
    case Store::TokenKind::Social: return "social";
    case Store::TokenKind::AppleIdentity: return "apple-identity";
    case Store::TokenKind::AppleCode: return "apple-code";
    case Store::TokenKind::Id: return "id";
    }
    return "?";
}

// One prepared statement, its values bound in order, finalised on the way out.
class Statement {
public:
    // A throwing constructor skips the destructor, which leaks nothing here: on failure SQLite
    // sets the statement to null.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement& Bind(const std::string& text) {
        // SQLite counts parameters from 1, hence the increment before use. SQLITE_TRANSIENT makes
        // SQLite copy the text, so a temporary such as Sha256Hex(token) may be gone by the time
        // Step runs.
        sqlite3_bind_text(stmt_, ++index_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int64_t value) {
        sqlite3_bind_int64(stmt_, ++index_, value);
        return *this;
    }
    // Steps once: true while a row is there.
    bool Step() {
        // An INSERT or DELETE does its work in this one call and returns false; a SELECT is
        // stepped again for each row.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
        return false;
    }
    std::string Text(int column) const {
        // SQL NULL reads as an empty text. The length comes from SQLite, so a zero byte inside the
        // text doesn't cut it short.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }
    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int index_ = 0;
};

// Run at every Open, so each statement must be harmless on a database that already has its tables.
// IF NOT EXISTS also means that changing a column here doesn't change a table already made.
constexpr const char* kSchema = R"(
PRAGMA journal_mode = WAL;
CREATE TABLE IF NOT EXISTS tokens (digest TEXT PRIMARY KEY, kind TEXT NOT NULL, subject TEXT NOT NULL,
    binding TEXT NOT NULL, expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, kind TEXT NOT NULL, account TEXT NOT NULL,
    UNIQUE (kind, account));
CREATE TABLE IF NOT EXISTS nodes (user_id TEXT PRIMARY KEY, json TEXT NOT NULL, updated INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS analytics (id INTEGER PRIMARY KEY, device_id TEXT NOT NULL, name TEXT NOT NULL,
    params TEXT NOT NULL, received INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS user_events (id INTEGER PRIMARY KEY, body TEXT NOT NULL, received INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS campaign_reports (id INTEGER PRIMARY KEY, app_id TEXT NOT NULL,
    device_id TEXT NOT NULL, campaign_id TEXT NOT NULL, os INTEGER NOT NULL, act INTEGER NOT NULL,
    type INTEGER NOT NULL, received INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS gift_uses (code_digest TEXT NOT NULL, device_id TEXT NOT NULL, used INTEGER NOT NULL);
)";
} // namespace

std::string Sha256Hex(const std::string& text) {
    // The buffer has room for the longest digest OpenSSL knows; SHA-256 fills 32 bytes of it,
    // which gives 64 hex digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
    return Hex(digest, size);
}

std::string RandomToken() {
    unsigned char bytes[32];
    // 32 random bytes make 64 hex digits. Throwing is the only way out on failure, so a token is
    // never made from unfilled bytes.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no secure random source");
    return Hex(bytes, sizeof bytes);
}

Store::~Store() {
    if (db_)
        sqlite3_close(db_);
}

std::string Store::Open(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
        // SQLite may hand back a connection even when opening fails. The message is read from it
        // first, and then it must still be closed.
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        return "can't open " + file.string() + ": " + why;
    }
    // Waits up to 2000 ms for a lock held by another connection before giving up with an error.
    sqlite3_busy_timeout(db_, 2000);
    char* error = nullptr;
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message belongs to SQLite's allocator, so it is copied before it is freed.
        std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        return "can't set up " + file.string() + ": " + why;
    }
    return {};
}

void Store::SaveToken(TokenKind kind, const std::string& token, const std::string& subject, int64_t lifetime,
                      const std::string& binding) {
    std::lock_guard lock(mutex_);
    // Each save clears out expired tokens of every kind, so they don't pile up without a separate
    // clean-up. The temporary statement is finalised at the semicolon.
    Statement(db_, "DELETE FROM tokens WHERE expires < ?").Bind(Now()).Step();
    // Saved at second 1000 with a lifetime of 600, a token expires at 1600: FindToken still takes
    // it at 1600, and the DELETE above removes it from 1601 on.
    Statement(db_, "INSERT INTO tokens (digest, kind, subject, binding, expires) VALUES (?, ?, ?, ?, ?)")
        .Bind(Sha256Hex(token))
        .Bind(std::string(KindName(kind)))
        .Bind(subject)
        .Bind(binding)
        .Bind(Now() + lifetime)
        .Step();
}

std::optional<Store::TokenInfo> Store::FindToken(TokenKind kind, const std::string& token) {
    std::lock_guard lock(mutex_);
    // The kind must match too, so a token made for one purpose is no good for another. An expired
    // token that hasn't been deleted yet is not found either.
    Statement s(db_, "SELECT subject, binding FROM tokens WHERE digest = ? AND kind = ? AND expires >= ?");
    s.Bind(Sha256Hex(token)).Bind(std::string(KindName(kind))).Bind(Now());
    if (!s.Step())
        return std::nullopt;
    return TokenInfo{s.Text(0), s.Text(1)};
}

void Store::DropToken(TokenKind kind, const std::string& token) {
    std::lock_guard lock(mutex_);
    Statement(db_, "DELETE FROM tokens WHERE digest = ? AND kind = ?")
        .Bind(Sha256Hex(token))
        .Bind(std::string(KindName(kind)))
        .Step();
}

// Returns the same id for the same kind and account each time, making it at the first sign-in. One
// lock covers the search and the insert; otherwise two first sign-ins at once could both insert,
// and the UNIQUE rule would fail one.
std::string Store::UserFor(const std::string& kind, const std::string& account) {
    std::lock_guard lock(mutex_);
    Statement find(db_, "SELECT id FROM users WHERE kind = ? AND account = ?");
    find.Bind(kind).Bind(account);
    if (find.Step())
        return find.Text(0);
    // 28 of the token's 64 hex digits, or 112 random bits.
    std::string id = RandomToken().substr(0, 28);
    Statement(db_, "INSERT INTO users (id, kind, account) VALUES (?, ?, ?)")
        .Bind(id)
        .Bind(kind)
        .Bind(account)
        .Step();
    return id;
}

std::optional<std::string> Store::ReadNode(const std::string& userId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT json FROM nodes WHERE user_id = ?");
    s.Bind(userId);
    if (!s.Step())
        return std::nullopt;
    return s.Text(0);
}

void Store::WriteNode(const std::string& userId, const std::string& json) {
    std::lock_guard lock(mutex_);
    // One row per user: the first write inserts it, later ones replace its text and time. No older
    // copy is kept, so the caller must compare before calling.
    Statement(db_, "INSERT INTO nodes (user_id, json, updated) VALUES (?, ?, ?) "
                   "ON CONFLICT (user_id) DO UPDATE SET json = excluded.json, updated = excluded.updated")
        .Bind(userId)
        .Bind(json)
        .Bind(Now())
        .Step();
}

void Store::AddAnalytics(const std::string& deviceId, const std::string& name, const std::string& params) {
    std::lock_guard lock(mutex_);
    Statement(db_, "INSERT INTO analytics (device_id, name, params, received) VALUES (?, ?, ?, ?)")
        .Bind(deviceId)
        .Bind(name)
        .Bind(params)
        .Bind(Now())
        .Step();
}

void Store::AddUserEvent(const std::string& body) {
    std::lock_guard lock(mutex_);
    Statement(db_, "INSERT INTO user_events (body, received) VALUES (?, ?)").Bind(body).Bind(Now()).Step();
}

void Store::AddCampaignReport(const CampaignReport& r) {
    std::lock_guard lock(mutex_);
    // Values are bound by position, so the Bind calls must follow the order of the columns named
    // here.
    Statement(db_, "INSERT INTO campaign_reports (app_id, device_id, campaign_id, os, act, type, received) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)")
        .Bind(r.appId)
        .Bind(r.deviceId)
        .Bind(r.campaignId)
        .Bind(int64_t(r.os))
        .Bind(int64_t(r.act))
        .Bind(int64_t(r.type))
        .Bind(Now())
        .Step();
}

std::vector<Store::CampaignReport> Store::CampaignReports() {
    std::lock_guard lock(mutex_);
    std::vector<CampaignReport> out;
    // Ids grow with each insert, so sorting by them gives the oldest first, even for reports
    // received within the same second.
    Statement s(db_,
                "SELECT app_id, device_id, campaign_id, os, act, type FROM campaign_reports ORDER BY id");
    while (s.Step())
        out.push_back({s.Text(0), s.Text(1), s.Text(2), int(s.Int(3)), int(s.Int(4)), int(s.Int(5))});
    return out;
}

std::vector<std::string> Store::UserEvents() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    Statement s(db_, "SELECT body FROM user_events ORDER BY id");
    while (s.Step())
        out.push_back(s.Text(0));
    return out;
}

std::vector<std::string> Store::AnalyticsEvents() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    Statement s(db_, "SELECT device_id, name, params FROM analytics ORDER BY id");
    while (s.Step())
        out.push_back(s.Text(0) + " " + s.Text(1) + " " + s.Text(2));
    return out;
}

// Counts the uses of a code by all devices, or by one when deviceId is given.
int Store::GiftUses(const std::string& code, const std::string* deviceId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, deviceId ? "SELECT COUNT(*) FROM gift_uses WHERE code_digest = ? AND device_id = ?"
                              : "SELECT COUNT(*) FROM gift_uses WHERE code_digest = ?");
    s.Bind(Sha256Hex(code));
    // Only the first query has a second parameter, so the device is bound only when that query was
    // chosen.
    if (deviceId)
        s.Bind(*deviceId);
    // COUNT(*) gives exactly one row, even for a code never used, so the result of Step needs no
    // check.
    s.Step();
    return static_cast<int>(s.Int(0));
}

// Adds one row per use, and GiftUses counts those rows. It checks no limit itself; the caller does
// that first.
void Store::AddGiftUse(const std::string& code, const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    Statement(db_, "INSERT INTO gift_uses (code_digest, device_id, used) VALUES (?, ?, ?)")
        .Bind(Sha256Hex(code))
        .Bind(deviceId)
        .Bind(Now())
        .Step();
}

} // namespace brellow_server

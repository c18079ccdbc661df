#pragma once
// The hosted backend as the game calls it: a dependency check, remote configuration and the signed-in
// user. Every result arrives as a Future completed on the main thread, so the game's code that waits for
// one never runs on another thread.
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What the dependency check found. Only Available lets the rest of the backend start.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

// How a remote-configuration fetch ended: `error` is empty when it worked.
struct FetchResult {
    std::string error;
    bool ok() const { return error.empty(); }
};

// The user signed in to the backend.
struct BackendUser {
    std::string userId;
    std::string displayName;
};

// What a sign-in is made from: a social login's access token, or a Sign in with Apple credential.
struct BackendCredential {
    enum class Kind { SocialToken, Apple };
    Kind kind = Kind::SocialToken;
    std::string token;             // the access token, or Apple's identity token
    std::string authorizationCode; // Apple only
    std::string rawNonce;          // Apple only: the nonce whose digest the identity token carries
};

// How a sign-in ended.
struct SignInResult {
    enum class Outcome { Succeeded, Failed, Cancelled };
    Outcome outcome = Outcome::Failed;
    std::string error; // what went wrong, when not Succeeded
    BackendUser user;  // when Succeeded
};

// A read of one node of the cloud database: `error` empty when the read worked, and then `value` is the
// node's raw JSON text, or none when the node is empty.
struct NodeRead {
    std::string error;
    std::optional<std::string> value;
    bool ok() const { return error.empty(); }
};

class Backend {
public:
    virtual ~Backend() = default;

    // Checks (and repairs what it can of) what the backend needs on this device.
    virtual engine::Future<DependencyStatus> CheckAndFixDependencies() = 0;

    // --- remote configuration
    // Replaces the in-app defaults that stand for keys the server doesn't send.
    virtual engine::Future<> SetDefaults(std::map<std::string, std::string> defaults) = 0;
    // Fetches the values from the server, or from a cache no older than `maxCacheAgeSeconds`.
    virtual engine::Future<FetchResult> Fetch(double maxCacheAgeSeconds) = 0;
    // Makes the fetched values the ones read; the result says whether anything changed.
    virtual engine::Future<bool> Activate() = 0;
    // The active value of `key` as text; none when the key has no value.
    virtual std::optional<std::string> GetString(std::string_view key) const = 0;
    // Every key that has an active value.
    virtual std::vector<std::string> Keys() const = 0;
    // The active value of `key` as a boolean ("true", "1", "yes", "on" in any case); false when absent.
    virtual bool GetBoolean(std::string_view key) const;

    // --- authentication
    // The signed-in user, if any.
    virtual std::optional<BackendUser> CurrentUser() const = 0;
    // Signs in with `credential`; the user becomes CurrentUser() when it succeeds.
    virtual engine::Future<SignInResult> SignIn(BackendCredential credential) = 0;
    virtual void SignOut() = 0;

    // --- the cloud database: each user may read and write only the root's child named by their id
    // Reads the root's child `key` once, as the signed-in user.
    virtual engine::Future<NodeRead> ReadNode(std::string key) = 0;
    // Replaces the root's child `key` by the raw JSON text `json`, as the signed-in user. The result is
    // empty on success, else what went wrong.
    virtual engine::Future<std::string> WriteNode(std::string key, std::string json) = 0;
};

// A device on which the backend can't run: the dependency check reports UnavailableMissing, and nothing
// else ever has a value. The game starts on its built-in tables.
class UnavailableBackend final : public Backend {
public:
    engine::Future<DependencyStatus> CheckAndFixDependencies() override;
    engine::Future<> SetDefaults(std::map<std::string, std::string>) override;
    engine::Future<FetchResult> Fetch(double) override;
    engine::Future<bool> Activate() override;
    std::optional<std::string> GetString(std::string_view) const override { return std::nullopt; }
    std::vector<std::string> Keys() const override { return {}; }
    std::optional<BackendUser> CurrentUser() const override { return std::nullopt; }
    engine::Future<SignInResult> SignIn(BackendCredential) override;
    void SignOut() override {}
    engine::Future<NodeRead> ReadNode(std::string) override;
    engine::Future<std::string> WriteNode(std::string, std::string) override;
};

} // namespace platform

ENUM_NAMES(platform::DependencyStatus, Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing,
           UnavailablePermission, UnavailableUpdateRequired, UnavailableUpdating, UnavailableOther)

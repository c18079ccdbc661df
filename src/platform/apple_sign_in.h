#pragma once
// Sign in with Apple, where the platform has it. The desktop offers it only when a setting turns it on
// and a keyring is there; its stand-in sheet picks a test account.
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

enum class AppleCredentialState { Revoked, Authorized, NotFound, Transferred };

// The plugin's error codes.
enum class AppleAuthorizationError {
    Unknown = 1000,
    Canceled = 1001,
    InvalidResponse = 1002,
    NotHandled = 1003,
    Failed = 1004
};

struct AppleError {
    AppleAuthorizationError code = AppleAuthorizationError::Unknown;
    std::string text;
};

// An Apple ID credential. The three secrets are kept in platform::Secrets, never in a plain file or log.
struct AppleIdCredential {
    std::string userId;
    std::string identityToken;
    std::string authorizationCode;
};

struct AppleLoginResult {
    std::optional<AppleIdCredential> credential; // none with an error, or for a credential of another kind
    std::optional<AppleError> error;
};

struct AppleCredentialStateResult {
    std::optional<AppleCredentialState> state;
    std::optional<AppleError> error;
};

class AppleSignIn {
public:
    virtual ~AppleSignIn() = default;
    virtual engine::Future<AppleCredentialStateResult> GetCredentialState(std::string appleUserId) = 0;
    // The interactive login: `nonceDigest` is the SHA-256 of the raw nonce, 64 lower-case hex digits.
    virtual engine::Future<AppleLoginResult> LogIn(std::string nonceDigest) = 0;
    // A login without a sheet, from what the platform remembers; an error when there is nothing.
    virtual engine::Future<AppleLoginResult> QuickLogIn(std::string nonceDigest) = 0;
    // Delivers the plugin's callbacks; called every frame.
    virtual void Update() {}
};

} // namespace platform

ENUM_NAMES(platform::AppleCredentialState, Revoked, Authorized, NotFound, Transferred)
ENUM_NAMES(platform::AppleAuthorizationError, Unknown, Canceled, InvalidResponse, NotHandled, Failed)

#pragma once
// Secret texts (sign-in tokens, codes, nonces) by key, kept out of every plain file and log. The
// desktop keeps them in the session keyring; without one, in memory for this run only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Secrets {
public:
    virtual ~Secrets() = default;
    virtual void Set(std::string_view key, std::string_view value) = 0;
    virtual std::optional<std::string> Get(std::string_view key) const = 0;
    virtual void Remove(std::string_view key) = 0;
    // Whether secrets outlive the run (a keyring is there).
    virtual bool persistent() const = 0;
};

// Memory only: for tests, and for a desktop without a keyring.
std::unique_ptr<Secrets> OpenMemorySecrets();
// The desktop keyring under the game's own schema, or memory when no keyring answers.
std::unique_ptr<Secrets> OpenDesktopSecrets();

} // namespace platform

/*
 * Reads configuration text as a boolean, and implements the backend for a device that has none.
 * Its futures are completed before they are returned, and failure travels inside the result value,
 * so callers go through their ordinary error paths.
 */
#include "platform/backend.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {
template <class T>
engine::Future<T> Done(T value) {
    engine::Completer<T> c;
    c.Complete(std::move(value));
    return c.GetFuture();
}
} // namespace

// Builds on the virtual GetString, so an implementation need only supply text. "On" counts as
// true; surrounding spaces are not trimmed, so " on" is false.
bool Backend::GetBoolean(std::string_view key) const {
    auto text = GetString(key);
    if (!text)
        return false;
    std::string v = *text;
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF.
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
    return v == "true" || v == "1" || v == "yes" || v == "on";
}

engine::Future<DependencyStatus> UnavailableBackend::CheckAndFixDependencies() {
    return Done(DependencyStatus::UnavailableMissing);
}

engine::Future<> UnavailableBackend::SetDefaults(std::map<std::string, std::string>) {
    engine::Completer<> c;
    c.Complete();
    return c.GetFuture();
}

engine::Future<FetchResult> UnavailableBackend::Fetch(double) {
    return Done(FetchResult{"no backend on this device"});
}

engine::Future<bool> UnavailableBackend::Activate() {
    return Done(false);
}

engine::Future<SignInResult> UnavailableBackend::SignIn(BackendCredential) {
    return Done(SignInResult{SignInResult::Outcome::Failed, "no backend on this device", {}});
}

engine::Future<NodeRead> UnavailableBackend::ReadNode(std::string) {
    return Done(NodeRead{"no backend on this device", std::nullopt});
}

engine::Future<std::string> UnavailableBackend::WriteNode(std::string, std::string) {
    // For this call a non-empty string means failure.
    return Done(std::string("no backend on this device"));
}

} // namespace platform

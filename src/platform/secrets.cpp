/*
 * Keeps secret texts by key behind one interface, with the backend chosen once at opening.
 * OpenDesktopSecrets probes the keyring service and, when it answers, returns an object that makes
 * a blocking libsecret call for each operation; otherwise the texts live in a map that goes away
 * with its object. The keyring calls share one schema and one error report, so a caller sees a
 * failed read just as it sees a missing key.
 */
#include "platform/secrets.h"

#include "engine/core/log.h"

#include <cstdlib>
#include <libsecret/secret.h>
#include <map>

namespace platform {
namespace {

class MemorySecrets final : public Secrets {
public:
    void Set(std::string_view key, std::string_view value) override { values_[std::string(key)] = value; }
    std::optional<std::string> Get(std::string_view key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void Remove(std::string_view key) override {
        if (auto it = values_.find(key); it != values_.end())
            values_.erase(it);
    }
    bool persistent() const override { return false; }

private:
    // std::less<> lets find take a string_view as it is, without building a string for each
    // lookup.
    std::map<std::string, std::string, std::less<>> values_;
};

// With SECRET_SCHEMA_NONE a lookup matches the schema's name as well as the key, so secrets stored
// under one name aren't found after the name changes.
const SecretSchema* GameSchema() {
    static const SecretSchema schema = {
        "org.brellow.Hotels.Secret",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// The session keyring through libsecret. A failure is logged without the value and leaves nothing.
class KeyringSecrets final : public Secrets {
public:
    void Set(std::string_view key, std::string_view value) override {
        // The copies give libsecret null-terminated strings, which a string_view doesn't promise.
        // Keyring tools show the label, so it holds the key and never the value.
        const std::string k(key), v(value), label = "Brellow Hotels: " + k;
        GError* error = nullptr;
        secret_password_store_sync(GameSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), v.c_str(), nullptr,
                                   &error, "key", k.c_str(), nullptr);
        Report("store", k, error);
    }
    std::optional<std::string> Get(std::string_view key) const override {
        const std::string k(key);
        GError* error = nullptr;
        gchar* value = secret_password_lookup_sync(GameSchema(), nullptr, &error, "key", k.c_str(), nullptr);
        Report("read", k, error);
        // Null stands both for a key that isn't stored, which sets no error and logs nothing, and
        // for a failed read, which Report has just logged.
        if (!value)
            return std::nullopt;
        std::string out(value);
        secret_password_free(value);
        return out;
    }
    void Remove(std::string_view key) override {
        const std::string k(key);
        GError* error = nullptr;
        secret_password_clear_sync(GameSchema(), nullptr, &error, "key", k.c_str(), nullptr);
        Report("remove", k, error);
    }
    bool persistent() const override { return true; }

private:
    // Takes ownership of `error` and frees it; null means the call worked.
    static void Report(const char* what, const std::string& key, GError* error) {
        if (!error)
            return;
        engine::LogWarningF("the keyring could not {} the secret \"{}\": {}", what, key, error->message);
        g_error_free(error);
    }
};

} // namespace

std::unique_ptr<Secrets> OpenMemorySecrets() {
    return std::make_unique<MemorySecrets>();
}

std::unique_ptr<Secrets> OpenDesktopSecrets() {
    // Without a session bus the keyring can't answer, and asking would only wait.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        engine::LogInfo("no session keyring: secrets are kept in memory for this run only");
        return OpenMemorySecrets();
    }
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) {
        engine::LogInfoF("no session keyring ({}): secrets are kept in memory for this run only",
                         error ? error->message : "no answer");
        if (error)
            g_error_free(error);
        return OpenMemorySecrets();
    }
    // The service was fetched only to see whether it answers. KeyringSecrets names no service in
    // its calls, so this reference isn't needed.
    g_object_unref(service);
    return std::make_unique<KeyringSecrets>();
}

} // namespace platform

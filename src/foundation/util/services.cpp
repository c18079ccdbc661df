/*
 * Holds one process-wide set of services that the app fills in and the foundation reads through
 * accessors. Preferences(), DataFolder() and Assets() throw while their pointer is null, whereas
 * Remote() falls back to an object without values. The set stores plain pointers, so whatever is
 * connected must outlive its use here.
 */
#include "foundation/util/services.h"

#include "engine/core/log.h"

namespace brellow {
namespace {
FoundationServices gServices;
const NoRemoteValues kNoRemoteValues;
} // namespace

FoundationServices& Services() {
    return gServices;
}

void ResetServices() {
    // Assigned over in place, so references from Services() stay valid and the settings return to
    // their defaults.
    gServices = FoundationServices{};
}

platform::Preferences& Preferences() {
    if (!gServices.preferences)
        throw engine::ScriptError("no preferences store is connected");
    return *gServices.preferences;
}

const platform::DataFolder& DataFolder() {
    if (!gServices.dataFolder)
        throw engine::ScriptError("no folder for the player's files is connected");
    return *gServices.dataFolder;
}

const TextAssets& Assets() {
    if (!gServices.assets)
        throw engine::ScriptError("no design tables are connected");
    return *gServices.assets;
}

const RemoteValues& Remote() {
    return gServices.remote ? *gServices.remote : kNoRemoteValues;
}

std::string SaveKey() {
    const std::string& key = gServices.settings.saveKey;
    bool ascii = !key.empty() && key.size() <= 64;
    for (char c : key)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return key;
    std::string fallback = FoundationSettings{}.saveKey;
    engine::LogErrorF("the save key setting must be 1 to 64 ASCII characters; using the default");
    return fallback;
}

} // namespace brellow

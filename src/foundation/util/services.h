#pragma once
// What the foundation needs from the device and from the layers above it. The app fills these in
// before the first scene loads (tests fill in their own); each is a narrow seam, and a seam left
// empty does nothing rather than pretend.
#include "engine/core/reflect.h"
#include "platform/files.h"
#include "platform/preferences.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brellow {

struct EventProgress;
struct MissionProgress;

// The foundation's build settings. The defaults live here and nowhere else; the app's settings
// may override them.
struct FoundationSettings {
    // Scrambles the save file; every save of every player uses it, so changing it loses old saves.
    std::string saveKey = "PlumRover";
    // The id the tracking server knows the game by.
    std::string appId = "9f1e5b7c2d4a6e8f0b3c5d71";
    RECORD(FoundationSettings, saveKey, appId)
};

// The game's built-in design tables, by asset name ("boost_data", "HotelsData/hotel_1").
class TextAssets {
public:
    virtual ~TextAssets() = default;
    virtual std::optional<std::string> Load(std::string_view name) const = 0;
    // The names of the assets directly in `folder`, sorted by name ("HotelsData/hotel_1", ...).
    virtual std::vector<std::string> List(std::string_view folder) const = 0;
};

// Remote configuration as the tables read it.
class RemoteValues {
public:
    virtual ~RemoteValues() = default;
    // The value of `key` once a fetch has completed in this run, when it is not empty.
    virtual std::optional<std::string> Value(std::string_view key) const = 0;
    // Every value held now whose key contains `part`, whatever the fetch's state.
    virtual std::vector<std::pair<std::string, std::string>>
    ValuesWithKeyContaining(std::string_view part) const = 0;
};

// Until the backend client exists there are no remote values: every table is its built-in asset.
class NoRemoteValues final : public RemoteValues {
public:
    std::optional<std::string> Value(std::string_view) const override { return std::nullopt; }
    std::vector<std::pair<std::string, std::string>>
    ValuesWithKeyContaining(std::string_view) const override {
        return {};
    }
};

struct FoundationServices {
    FoundationSettings settings;
    platform::Preferences* preferences = nullptr;
    const platform::DataFolder* dataFolder = nullptr; // the player's files
    const TextAssets* assets = nullptr;
    const RemoteValues* remote = nullptr; // none: no remote values

    // --- the backend, once it exists
    std::function<bool()> isTester;
    // An analytics event with the standard level-name parameter ("2_15").
    std::function<void(const std::string& event, const std::string& levelName)> logLevelEvent;
    std::function<bool()> isSignedIn;
    // Writes the record's JSON to the player's node of the cloud database.
    std::function<void(const std::string& recordJson)> uploadRecord;

    // --- started by the data controller once the record is loaded, in this order
    std::function<void()> loadPlayerClasses;
    std::function<void()> loadAdCounters;
    std::function<void()> scheduleLocalNotifications;
    std::function<void()> releaseEarlyPurchases;
    // The event and mission owners keep these lists as their own: their changes are the record's.
    // Called again with the new record's lists whenever the record is replaced (a cloud copy adopted).
    std::function<void(std::vector<EventProgress>&)> startEvents;
    std::function<void(std::vector<MissionProgress>&)> startMissions;
};

// The one set of services. Reset() empties it (the app calls it at shutdown).
FoundationServices& Services();
void ResetServices();

// The services a controller can't work without; a missing one is an error naming it.
platform::Preferences& Preferences();
const platform::DataFolder& DataFolder();
const TextAssets& Assets();
// Never fails: no remote values when none are connected.
const RemoteValues& Remote();

// The save key to use: the setting when it is 1 to 64 ASCII characters, else the default (logged).
std::string SaveKey();

} // namespace brellow

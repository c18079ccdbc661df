/*
 * Keeps a renderer's sprite in step with its station's item level. While enabled, the component
 * listens for three kinds of message, and each of them, like enabling itself, simply runs Refresh,
 * which reads the level anew.
 */
#include "simulation/stations/station_look.h"

#include "engine/core/log.h"
#include "foundation/bus/message_manager.h"
#include "simulation/floor/floor_state.h"
#include "simulation/stations/pattern_machine.h"

namespace brellow {
namespace {
constexpr KivMessageType kKinds[] = {KivMessageType::OnGameStart, KivMessageType::OnGoToHomeScreen,
                                     KivMessageType::OnDataChange};
} // namespace

const std::string& StationLevelLook::SpriteFor(const std::vector<std::string>& sprites, int level) {
    // Static because the function returns a reference, which must outlive the call. Otherwise the
    // result points into the caller's list and is valid only as long as that list is unchanged.
    static const std::string none;
    return sprites.empty() ? none : sprites[LevelIndex(level, sprites.size())];
}

void StationLevelLook::Refresh() {
    auto* renderer = look ? look.Get() : GetComponent<engine::SpriteRenderer>();
    auto* machine = station.Get();
    if (!renderer || !machine) {
        engine::LogErrorF("{}: a station look needs its station and a sprite renderer", GetObject().Path());
        return;
    }
    // With no sprites listed, the renderer keeps the one it has.
    if (!sprites.empty())
        renderer->sprite = SpriteFor(sprites, ItemLevel(machine->id));
}

void StationLevelLook::OnEnable() {
    if (auto* bus = MessageManager::Instance())
        for (auto kind : kKinds)
            bus->AddSubcriber(kind, this);
    // Messages sent while this was disabled were missed, so the level is read again here.
    Refresh();
}

void StationLevelLook::OnDisable() {
    if (auto* bus = MessageManager::Instance())
        for (auto kind : kKinds)
            bus->RemoveSubcriber(kind, this);
}

void StationLevelLook::Handle(const Message&) {
    Refresh();
}

} // namespace brellow

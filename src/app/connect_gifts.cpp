/*
 * Fills three hooks, on the lobby, the settings and the gift services, so that those modules can
 * open gift popups or recheck the subscription without calling each other directly.
 */
#include "app/connect_gifts.h"

#include "engine/core/engine.h"
#include "liveops/gifts/gift_code_panel.h"
#include "liveops/gifts/panel_full_gift_box.h"
#include "screens/lobby/lobby_state.h"
#include "screens/settings/settings_services.h"

namespace app {

void ConnectGifts() {
    // The inner callback refers to the caller's lobby without owning it, so it must not run after
    // that lobby is destroyed.
    brellow::Lobby().spawnFullGiftBox = [](brellow::LobbyState& lobby) {
        brellow::PanelFullGiftBox::SpawnFullGiftBox(brellow::LobbyState::WorldIndex(),
                                                    [&lobby](const std::string& screen, auto give) {
                                                        return lobby.SpawnHolder(screen, std::move(give));
                                                    });
    };
    brellow::Settings().openGiftCodePanel = [] { brellow::GiftCodePanel::Spawn(); };
    brellow::Gifts().checkForSubscription = [] {
        if (auto* lobby = engine::Engine::Get().FindObjectOfType<brellow::LobbyState>(true))
            lobby->CheckForSubscription();
    };
}

} // namespace app

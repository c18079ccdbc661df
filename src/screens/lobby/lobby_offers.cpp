// The lobby's timed offers: the hotel gifts' buttons in the right column (a win of level 11 of a hotel
// saves its gift), the offer buttons shown again at each entry, and the popup chain's sale step, which
// opens the flash sale, else the weekend sale, else every hotel gift whose cool-down is over.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/level_data.h"
#include "foundation/util/utils.h"
#include "monetization/offers/offer_rules.h"
#include "monetization/offers/pack_offers.h"
#include "screens/lobby/lobby_state.h"

#include <algorithm>

namespace brellow {

void LobbyState::ResetOffers() {
    for (auto& button : progressPackControllers)
        if (auto* b = button.Get())
            engine::Engine::Get().Destroy(&b->GetObject());
    progressPackControllers.clear();
    progressOffersReady_ = false;
    for (auto& button : offerButtons)
        if (auto* b = button.Get())
            b->SetActive(true);
}

engine::Routine LobbyState::ProgressOffers() {
    co_await engine::RealSeconds(PROGRESS_OFFERS_FIRST);
    auto* data = DataController::Instance();
    if (latestPassLevel_ && latestPassLevel_->id == PROGRESS_SALE_LEVEL && data && data->HasGameData()) {
        data->gameData().progressSales.push_back(
            MakeProgressSale(latestPassLevel_->chapter, CurrentPlayerClass(), Utils::Now()));
        data->SaveData();
    }
    co_await engine::RealSeconds(PROGRESS_OFFERS_THEN);
    auto* prefab = progressPackControllerPrefab.Get();
    auto* column = rightSideBtns.Get() ? rightSideBtns.Get()->Find("Content") : nullptr;
    if (prefab && column && data && data->HasGameData()) {
        // A copy of the list: a button that ends its offer takes its sale out of the record.
        const std::vector<ProgressSale> sales = data->gameData().progressSales;
        for (const auto& sale : sales) {
            engine::Object* copy = engine::Engine::Get().Instantiate(*prefab, column);
            auto* button = copy ? copy->GetComponent<ProgressPackController>() : nullptr;
            if (!button)
                continue;
            copy->SetActive(true);
            engine::Ref<LobbyState> self = this;
            button->onEnded = [self](ProgressPackController& ended) {
                if (auto* lobby = self.Get())
                    std::erase_if(
                        lobby->progressPackControllers,
                        [&ended](const engine::Ref<ProgressPackController>& b) { return b.Get() == &ended; });
            };
            progressPackControllers.push_back(button);
            button->Init(sale);
        }
    } else if (!prefab && data && data->HasGameData() && !data->gameData().progressSales.empty()) {
        engine::LogWarning("the lobby has no hotel gift button to show its saved gifts with");
    }
    progressOffersReady_ = true;
}

void LobbyState::SpawnSale() {
    if (auto* flash = flashPackController.Get(); flash && FlashPackController::IsUnlocked()) {
        flash->SilentSpawn(nullptr);
        return;
    }
    if (auto* weekend = weekendPackController.Get(); weekend && weekend->IsUnlocked()) {
        weekend->SilentSpawnPack(nullptr);
        return;
    }
    const auto buttons = progressPackControllers;
    for (const auto& button : buttons)
        if (auto* b = button.Get(); b && b->HasCoolDownRefresh())
            b->SilentSpawnPack();
}

} // namespace brellow

/*
 * Shows sample rewards, popups found by template name, and a formatted message, each on request
 * from an operation. Rewards go through SamplePack, which builds the pack that ShowReward hands to
 * the panel.
 */
#include "testscenes/popup_gallery.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popups/popups.h"
#include "screens/common/reward/reward_panel.h"

#include <fmt/format.h>

namespace brellow {

void PopupShowcase::Start() {
    if (auto* bar = CurrencyState::Instance())
        bar->ChangeState("CoinGemEnergyState", false);
}

// `items` and `amounts` are filled in step, one amount for each item. A number outside 0 to 3
// gives a pack with nothing but its id.
Pack PopupShowcase::SamplePack(int sample) {
    Pack p;
    p.id = fmt::format("gallery_{}", sample);
    switch (sample) {
    case 0: p.gem = 20, p.coin = 500; break;
    case 1:
        p.gem = 10, p.coin = 250, p.unlimitedHeartTime = 3600;
        p.items = {1000000, 3000000};
        p.amounts = {2, 1};
        break;
    case 2:
        p.unlimitedHeartTime = 1800;
        p.items = {2000000, 4000000, 5000000};
        p.amounts = {1, 2, 3};
        break;
    case 3: p.gem = 100, p.skin2 = true; break;
    default: break;
    }
    return p;
}

void PopupShowcase::ShowReward(int sample) {
    // The sample number also picks the panel's variant: only 1 sets the second argument and only 2
    // the last.
    RewardPanel::SpawnDefault(SamplePack(sample), sample == 1, {}, true, sample == 2);
}

void PopupShowcase::ShowPopup(std::string templateName) {
    auto& engine = engine::Engine::Get();
    if (const engine::Object* t = engine.templates().FindRoot(templateName))
        engine.Instantiate(*t, nullptr, [](engine::Object& o) { o.SetActive(true); });
    else
        engine::LogErrorF("the gallery has no popup \"{}\"", templateName);
}

void PopupShowcase::ShowMessage() {
    // The message a level's objective icon shows, in the language of the run.
    auto* text = engine::Localization::Current();
    // The English text serves both when no localization is loaded and as the fallback handed to
    // Get; with "12" it reads "Send 12 guests home happy."
    const std::string pattern =
        text ? text->Get("objective_2", "Send {0} guests home happy.") : "Send {0} guests home happy.";
    MessagePopup::SpawnDefault({0, 1, 0}, engine::FormatText(pattern, {"12"}));
}

} // namespace brellow

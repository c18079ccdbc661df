/*
 * Runs an offer popup from its creation to its closing and fills in the contents of its product.
 * Spawn makes the copy, the caller then sets the title, suffix and purchase action, and Start
 * reads them, settles the first-showing stamp and starts the countdown. The close button and the
 * end of the countdown both lead to ClosePanel, where hasClose makes the closing work run once.
 * The top bar state changed in Start is given back there, or in OnDestroy if the popup never
 * closed.
 */
#include "monetization/offers/pack_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "foundation/tables/iap_pack_controller.h"
#include "foundation/util/services.h"
#include "foundation/util/utils.h"
#include "monetization/offers/offer_rules.h"
#include "monetization/store/kiv_iap_button.h"
#include "platform/preferences.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popup/queue_popup.h"
#include "screens/common/popups/panel_motion.h"
#include "screens/common/popups/popups.h"

#include <cmath>
#include <fmt/format.h>

namespace brellow {

namespace {
// Stands for a missing stamp, since a saved Unix time is never negative here.
constexpr float ABSENT_STAMP = -1;

int MinuteOfDay() {
    const auto date = Utils::ConvertFromUnixTime(Utils::Now());
    return date.hour * 60 + date.minute;
}

float Draw() {
    return engine::Engine::Get().random().Range(STOCK_RATE_MIN, STOCK_RATE_MAX);
}

// "2h", "1h30" or "45m" of a number of seconds.
std::string HeartTimeText(int seconds) {
    const int minutes = seconds / 60;
    if (minutes < 60)
        return std::to_string(minutes) + "m";
    // 5400 seconds are 90 minutes and give "1h30", 3900 give "1h05" and 7200 give "2h"; seconds
    // short of a full minute are dropped.
    const int hours = minutes / 60, rest = minutes % 60;
    return std::to_string(hours) + "h" + (rest ? fmt::format("{:02}", rest) : "");
}
} // namespace

PackController* PackController::Spawn(const std::string& root) {
    auto& engine = engine::Engine::Get();
    const engine::Object* original = engine.templates().FindRoot(root);
    if (!original) {
        engine::LogErrorF("there is no offer popup \"{}\"", root);
        return nullptr;
    }
    // Only a copy made without the queue is activated here; a queued one is left to
    // QueuePopupController. The result can still be null when the root has no PackController, so
    // callers must check it.
    auto* queue = QueuePopupController::Instance();
    engine::Object* copy = queue ? QueuePopupController::Spawn(*original, queue->GetObject())
                                 : engine.Instantiate(*original, nullptr);
    if (!copy)
        return nullptr;
    if (!queue)
        copy->SetActive(true);
    return copy->GetComponent<PackController>();
}

void PackController::Init(const std::string& title, const std::string& suffix) {
    if (auto* label = textTitleName.Get())
        label->SetText(title);
    packIdSuffix = "_" + suffix;
}

// Start uses this key, so the suffix must be set before then. Product "p" with suffix "2" gives
// "p_2_first_spawn"; without Init it is "p_first_spawn", the key that the offer buttons stamp in
// advance.
std::string PackController::FirstSpawnKey() const {
    return packId + packIdSuffix + FIRST_SPAWN_SUFFIX;
}

// Actions run in the order they were appended. Empty ones are dropped here because calling an
// empty std::function inside the chain would throw.
void PackController::AppendOnClose(std::function<void()> action) {
    if (!action)
        return;
    if (!onClose) {
        onClose = std::move(action);
        return;
    }
    onClose = [first = std::move(onClose), then = std::move(action)] {
        first();
        then();
    };
}

void PackController::OnEnable() {
    KitPanelMotion::Appear(GetObject());
    KitPanelMotion::Play("sound/effects/panel_open");
}

void PackController::Start() {
    started_ = true;
    auto& prefs = Preferences();
    const std::string key = FirstSpawnKey();
    timeStamp = prefs.GetFloat(key, ABSENT_STAMP);
    // An existing stamp is kept, so reopening the popup doesn't restart its time, and a stamp
    // written beforehand by an offer button decides when the lifetime began.
    if (timeStamp == ABSENT_STAMP) {
        timeStamp = static_cast<float>(Utils::Now());
        prefs.SetFloat(key, timeStamp);
    }
    auto* catalogue = IAPPackController::Instance();
    const Pack* pack = catalogue ? catalogue->GetPackById(packId) : nullptr;
    if (!pack)
        engine::LogErrorF("the offer \"{}\" is not in the pack catalogue; it has no lifetime", packId);
    // Without a catalogue entry the lifetime is 0 and the deadline is the stamp itself.
    packLifeTime = pack ? pack->lifeTime : 0;
    // A stock label takes precedence: such a popup counts to midnight and leaves packLifeTime
    // unused. With neither label no routine runs, and the popup stays until something closes it.
    if (countLeftText) {
        StartRoutine(StockRoutine());
        StartRoutine(CountdownRoutine([] { return StartOfTomorrow(Utils::Now()); }));
    } else if (countDownText) {
        StartRoutine(CountdownRoutine([this] { return packLifeTime + static_cast<double>(timeStamp); }));
    }
    if (auto* bar = CurrencyState::Instance())
        bar->ChangeState("GemState", true);
    if (auto* button = buyButton.Get(); button && onBought) {
        // The listener holds its own copy of the action, so it doesn't reach back into this popup.
        auto bought = onBought;
        boughtListener_ =
            button->onPurchaseComplete.AddListener([bought](const std::string& id) { bought(id); });
    }
}

// The bar is returned only if Start changed it and ClosePanel hasn't already given it back; a
// second return would undo someone else's state.
void PackController::OnDestroy() {
    // A popup dropped with its scene still gives the top bar back.
    if (started_ && !hasClose)
        if (auto* bar = CurrencyState::Instance())
            bar->ReturnToPreviousState();
    if (auto* button = buyButton.Get(); button && boughtListener_)
        button->onPurchaseComplete.RemoveListener(boughtListener_);
}

// The deadline is a function, so it is asked again on each pass and may depend on the current
// time.
engine::Routine PackController::CountdownRoutine(std::function<double()> deadline) {
    while (true) {
        const double left = deadline() - Utils::Now();
        if (left <= 0) {
            ClosePanel();
            co_return;
        }
        if (auto* label = countDownText.Get())
            label->SetText(FormatOfferCountdown(static_cast<float>(left)));
        co_await engine::RealSeconds(TICK);
    }
}

// The counter lives in the preferences under keys shared by all stock popups, so a reopened popup
// carries on from the last count. With nothing saved it starts from 500 at minute 0: a first
// showing at 10:00 with a rate of 0.3 gives 500 - 180 = 320.
engine::Routine PackController::StockRoutine() {
    auto* words = engine::Localization::Current();
    const std::string prefix = words ? words->Get("number_for_sale", "Number for sale") : "Number for sale";
    while (true) {
        auto& prefs = Preferences();
        const int last = prefs.GetInt(TIME_STAMP_DAILY, 0);
        const float count = prefs.GetFloat(DAILY_SALE_COUNT, STOCK_START);
        const int minute = MinuteOfDay();
        const float rate = Draw();
        const float next = NextStock(last, count, minute, rate, Draw());
        if (auto* label = countLeftText.Get())
            label->SetText(prefix + ": " + std::to_string(static_cast<int>(std::floor(next))));
        prefs.SetInt(TIME_STAMP_DAILY, minute);
        // The fraction is saved although the label shows only whole numbers; otherwise each step
        // would lose up to one unit to rounding.
        prefs.SetFloat(DAILY_SALE_COUNT, next);
        co_await engine::RealSeconds(STOCK_EVERY);
    }
}

void PackController::OnClickClose() {
    if (hasClose)
        return;
    const engine::Object* confirm =
        confirmPanelPrefab.empty() ? nullptr : engine::Engine::Get().templates().FindRoot(confirmPanelPrefab);
    if (!confirm) {
        if (!confirmPanelPrefab.empty())
            engine::LogErrorF("the offer's confirm popup \"{}\" doesn't exist; it closes at once",
                              confirmPanelPrefab);
        ClosePanel();
        return;
    }
    engine::Object* copy = engine::Engine::Get().Instantiate(*confirm, nullptr);
    auto* question = copy ? copy->GetComponent<ConfirmPanelController>() : nullptr;
    // A confirm template without the expected component can't ask anything, so the popup closes
    // without a question.
    if (!question) {
        ClosePanel();
        return;
    }
    // The offer can end while the question is still open, so the listener checks that the popup
    // exists before closing it.
    engine::Ref<PackController> self = this;
    question->onConfirm.AddListener([self] {
        if (auto* popup = self.Get())
            popup->ClosePanel();
    });
    copy->SetActive(true);
}

void PackController::ClosePanel() {
    if (hasClose)
        return;
    // Set before the close action runs, so an action that calls ClosePanel again returns at once.
    hasClose = true;
    if (auto* bar = CurrencyState::Instance())
        bar->ReturnToPreviousState();
    if (onClose) {
        // The action is moved out first, so the member is already empty while it runs and can't be
        // run twice.
        auto action = std::move(onClose);
        onClose = nullptr;
        action();
    }
    KitPanelMotion::Disappear(GetObject());
    KitPanelMotion::DestroyAfter(GetObject(), CLOSE_WAIT);
}

// Builds the list of things to show first and then matches it to the slots by position. Without a
// popup, catalogue or product the list stays empty and every slot hides. With gems, heart time and
// two boosts, six slots show four entries and hide two; entries beyond the last slot are not
// shown.
void PackContents::Start() {
    auto* popup = pack.Get();
    auto* catalogue = IAPPackController::Instance();
    const Pack* found = popup && catalogue ? catalogue->GetPackById(popup->packId) : nullptr;
    struct Shown {
        std::string sprite, amount;
    };
    std::vector<Shown> shown;
    if (found) {
        if (found->gem > 0)
            shown.push_back({Utils::GetSpriteItem(RewardId::Gem), std::to_string(found->gem)});
        if (found->unlimitedHeartTime > 0)
            shown.push_back({"icons/heart_infinite", HeartTimeText(found->unlimitedHeartTime)});
        // Items and amounts are paired by index, so the shorter list sets how many are shown.
        for (size_t i = 0; i < found->items.size() && i < found->amounts.size(); ++i)
            shown.push_back({Utils::GetSpriteItem(found->items[i]), "x" + std::to_string(found->amounts[i])});
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        auto* slot = slots[i].Get();
        if (!slot)
            continue;
        slot->SetActive(i < shown.size());
        if (i >= shown.size())
            continue;
        if (auto* icon = slot->Find("Icon"); icon)
            if (auto* image = icon->GetComponent<engine::ui::Image>())
                image->SetSprite(shown[i].sprite);
        if (auto* amount = slot->Find("Amount"); amount)
            if (auto* label = amount->GetComponent<engine::ui::Label>())
                label->SetText(shown[i].amount);
    }
}

} // namespace brellow

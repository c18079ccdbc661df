/*
 * Runs the login calendar popup from its spawning to its removal. A claim, plain or after a video,
 * goes to DelayClose, which records it in Preferences, waits, and hands the day's pack to a reward
 * panel. When that panel is done CheckBonus either ends the popup or plays the full counter and
 * hands out the bonus pack first. The cards read the same Preferences, while the rules and the
 * table come from daily_reward. Waits and callbacks can outlast the popup, so callbacks hold a Ref
 * and test it.
 */
#include "liveops/daily_reward/daily_reward_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/show.h"
#include "engine/text/localization.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/tables/skin_data.h"
#include "foundation/util/services.h"
#include "foundation/util/utils.h"
#include "liveops/daily_reward/daily_reward_rules.h"
#include "monetization/ads/ads_controller.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popup/popup_animation.h"
#include "screens/common/popup/queue_popup.h"
#include "screens/common/reward/reward_panel.h"
#include "services/backend/firebase_service_controller.h"

#include <algorithm>

namespace brellow {

using engine::Show;

namespace {

constexpr int TUTORIAL_HOTEL = 1, TUTORIAL_LEVEL = 10;
// The currency bar state that Start sets and ReturnCurrencyBar leaves.
constexpr const char* EMPTY_BAR = "EmptyState";

int Today() {
    return Utils::DayOfYear();
}

std::string PremiumSkinText() {
    auto* words = engine::Localization::Current();
    return words ? words->Get("premium_skin", "Premium skin") : "Premium skin";
}

} // namespace

// --- a day of the strip

void DailyRewardElement::Awake() {
    Init();
}

// A missing table leaves `shown` empty, so every line is hidden; ReadTable has already logged the
// reason, and only a bad index is logged here.
void DailyRewardElement::Init() {
    const auto table = daily_reward::ReadTable();
    // A line needs both a text and an icon, so the shorter list sets how many there are.
    const int slots = static_cast<int>(std::min(contents.size(), icons.size()));
    std::vector<daily_reward::DaySlot> shown;
    if (table && index >= 0 && index < static_cast<int>(table->packs.size()))
        shown = daily_reward::DaySlots(table->packs[static_cast<size_t>(index)], slots, PremiumSkinText());
    else if (table)
        engine::LogErrorF("a daily reward card shows pack {}, which the table lacks", index);
    for (int k = 0; k < slots; ++k) {
        auto* text = contents[static_cast<size_t>(k)].Get();
        auto* icon = icons[static_cast<size_t>(k)].Get();
        const bool used = k < static_cast<int>(shown.size());
        if (text) {
            text->GetObject().SetActive(used);
            if (used)
                text->SetText(shown[static_cast<size_t>(k)].text);
        }
        if (icon) {
            icon->GetObject().SetActive(used);
            const int which = used ? shown[static_cast<size_t>(k)].icon : -1;
            // An icon index beyond itemIcons leaves the sprite set in the scene.
            if (which >= 0 && which < static_cast<int>(itemIcons.size()))
                icon->SetSprite(itemIcons[static_cast<size_t>(which)]);
        }
    }
    // The stored value is the next day to claim. With 3 stored, cards 0 to 2 are ticked, card 3
    // glows and the rest are plain; after the last day it wraps to 0 and all ticks go.
    const int next = Preferences().GetInt(DailyRewardController::DAILY_REWARD_PROGRESS, 0);
    Show(tickIcon, index < next);
    for (auto& effect : effects)
        Show(effect, index == next);
}

// --- the popup

int DailyRewardController::countReward() {
    return Preferences().GetInt(COUNT_REWARD, 0);
}

void DailyRewardController::setCountReward(int count) {
    Preferences().SetInt(COUNT_REWARD, count);
}

bool DailyRewardController::TakenToday() {
    return Preferences().GetInt(LAST_REWARD_DAY, -1) == Today();
}

bool DailyRewardController::ShouldOpenDailyReward() {
    auto* levels = LevelDataController::Instance();
    // Without a level controller the level counts as not done, so the popup stays away.
    const bool done = levels && levels->IsLevelCompleted(TUTORIAL_HOTEL, TUTORIAL_LEVEL);
    return daily_reward::IsDue(done, Preferences().GetInt(LAST_REWARD_DAY, -1), Today());
}

DailyRewardController* DailyRewardController::FindTemplate() {
    auto* queue = QueuePopupController::Instance();
    for (auto* popup : engine::Engine::Get().FindObjectsOfType<DailyRewardController>(true)) {
        const engine::Object& object = popup->GetObject();
        // Copies waiting in the queue can be inactive too, so being inactive isn't enough to tell
        // the template: children of the queue and popups about to be destroyed are passed over.
        if (!object.activeSelf() && !popup->destroyQueued() &&
            !(queue && object.parent() == &queue->GetObject()))
            return popup;
    }
    return nullptr;
}

DailyRewardController* DailyRewardController::Spawn() {
    engine::Object* copy = engine::Engine::Get().Instantiate(GetObject(), GetObject().parent());
    // The template is inactive and stays so for the next Spawn; only the copy is switched on.
    copy->SetActive(true);
    return copy->GetComponent<DailyRewardController>();
}

void DailyRewardController::Start() {
    // The full width must be measured before the mask is collapsed, because AnimUpdateBar scales
    // from it.
    if (auto* bar = maskBonusBar.Get()) {
        originMaskWidth = bar->sizeDelta.x;
        originMaskHeight = bar->sizeDelta.y;
        bar->sizeDelta = {0, originMaskHeight};
    }
    ShowButtons(true);
    const int count = countReward();
    UpdateBonusBar(count);
    // The counter half shows until the bonus has been given, the plain half from then on.
    Show(popUpBonus, count != daily_reward::BONUS_DONE);
    Show(popUpDefault, count == daily_reward::BONUS_DONE);
    if (auto* text = txtCountDayBonus.Get())
        text->SetText(count < 0 ? "30/30" : std::to_string(count) + "/30");
    if (auto* motion = animator.Get())
        motion->Appear();
    // On the first showing this stores yesterday's number, so the key no longer reads as never
    // while today's claim stays open.
    if (Preferences().GetInt(LAST_REWARD_DAY, -1) == -1)
        Preferences().SetInt(LAST_REWARD_DAY, Today() - 1);
    if (auto* audio = AudioController::Instance(); audio && !openClip.empty())
        audio->PlaySound(openClip);
    if (auto* currency = CurrencyState::Instance()) {
        currency->ChangeState(EMPTY_BAR, true);
        // Set only when the state was really changed, so that ReturnCurrencyBar undoes exactly
        // that one change.
        barTaken_ = true;
    }
}

void DailyRewardController::OnDestroy() {
    ReturnCurrencyBar();
}

void DailyRewardController::ShowButtons(bool shown) {
    Show(buttonClaim, shown);
    Show(buttonX2, shown);
}

void DailyRewardController::ReturnCurrencyBar() {
    if (!barTaken_)
        return;
    // Several paths come through here, and OnDestroy comes last. Clearing the flag first means
    // only the first of them gives the bar back; a second return would undo some other screen's
    // state.
    barTaken_ = false;
    if (auto* currency = CurrencyState::Instance())
        currency->ReturnToPreviousState();
}

void DailyRewardController::CloseAtOnce() {
    ReturnCurrencyBar();
    engine::Engine::Get().Destroy(&GetObject());
}

void DailyRewardController::OnClickClaim() {
    // Once set, granting_ is not cleared: the popup ends by destroying itself, so one copy grants
    // one claim.
    if (granting_)
        return;
    if (TakenToday()) {
        CloseAtOnce();
        return;
    }
    // Testers' claims are kept out of the analytics.
    if (!FirebaseServiceController::IsTester())
        if (auto* analytics = FirebaseServiceController::Connections().analytics)
            analytics->LogEvent({CLAIM_EVENT, {{CLAIM_PARAMETER, std::string(CLAIM_VALUE)}}});
    granting_ = true;
    ShowButtons(false);
    StartAsync(DelayClose(false));
}

void DailyRewardController::OnclickClaimX2() {
    if (granting_)
        return;
    if (TakenToday()) {
        CloseAtOnce();
        return;
    }
    auto* ads = AdsController::Instance();
    if (!ads)
        return;
    // The video may end after the popup has gone, so the callback holds a Ref instead of this.
    engine::Ref<DailyRewardController> self(this);
    ads->ShowVideoReward(
        [self] {
            auto* me = self.Get();
            // granting_ is set only once the video has earned the reward, so an unfinished video
            // leaves both buttons working. It is tested again here because a plain claim may have
            // started meanwhile.
            if (!me || me->granting_)
                return;
            me->granting_ = true;
            me->ShowButtons(false);
            me->StartAsync(me->DelayClose(true));
        },
        [] {});
}

void DailyRewardController::UpdateBonusBar(int _countDay) {
    // A count of 12 fills the bar to 0.4. The cast keeps this from being an integer division.
    StartBar(0, static_cast<float>(_countDay) / daily_reward::BONUS_DAYS);
}

void DailyRewardController::StartBar(float from, float to) {
    // Stops the earlier animation, so that two never set the width at once.
    StopRoutine(barRoutine_);
    barRoutine_ = StartAsync(AnimUpdateBar(from, to));
}

// Both callers pass 0 as `from`, so at t = 1 `shown` equals `to` exactly and the loop ends. A
// finished counter gives a negative `to`, and the bar is left empty.
engine::Async<> DailyRewardController::AnimUpdateBar(float from, float to) {
    float t = 0, shown = 0;
    while (shown < to) {
        shown = from + (to - from) * std::clamp(t, 0.0f, 1.0f);
        if (auto* bar = maskBonusBar.Get())
            bar->sizeDelta = {shown * originMaskWidth, originMaskHeight};
        t += BAR_SPEED * static_cast<float>(engine::GameTime().deltaTime);
        co_await engine::NextFrame();
    }
}

// The counter, the next day and the claim date are all written before the first wait, so the claim
// stands even if the popup goes during it.
engine::Async<> DailyRewardController::DelayClose(bool isX2) {
    int count = countReward();
    if (count >= 0) {
        count = daily_reward::CountAfterClaim(count, isX2);
        setCountReward(count);
    }
    // Keeps a stray stored value within the strip, since `day` also indexes the table below.
    const int day =
        std::clamp(Preferences().GetInt(DAILY_REWARD_PROGRESS, 0), 0, daily_reward::CYCLE_DAYS - 1);
    Preferences().SetInt(DAILY_REWARD_PROGRESS, daily_reward::NextCycleDay(day));
    Preferences().SetInt(LAST_REWARD_DAY, Today());
    const auto table = daily_reward::ReadTable();
    // A doubled claim can step from 29 to 31, hence "at least" and not "equal". With the bonus due
    // the popup stays up for CheckBonus to animate; otherwise it leaves now.
    const bool bonusDue = count >= daily_reward::BONUS_DAYS;
    if (bonusDue) {
        if (auto* skins = SkinDataController::Instance())
            skins->UnlockUseSkin(daily_reward::PREMIUM_SKIN);
        else
            engine::LogError("the premium outfit can't be unlocked: there is no outfit controller");
    } else {
        if (auto* motion = animator.Get())
            motion->Disappear();
        ReturnCurrencyBar();
    }
    co_await engine::RealSeconds(GRANT_WAIT);
    if (!bonusDue)
        for (auto& element : elements)
            if (auto* e = element.Get())
                e->GetObject().SetActive(false);
    if (table) {
        // In range: `day` is 0 to 6, and ReadTable returns no table with fewer than eight packs.
        Pack pack = table->packs[static_cast<size_t>(day)];
        if (isX2)
            pack = daily_reward::DoublePack(std::move(pack));
        engine::Ref<DailyRewardController> self(this);
        RewardPanel::SpawnDefault(
            std::move(pack), day == daily_reward::LOOT_BOX_DAY,
            [self] {
                if (auto* me = self.Get())
                    me->StartAsync(me->CheckBonus());
            },
            true, true, PANEL_ADS, PANEL_SKIN);
    } else {
        // Nothing to hand out today; the day still counts, and the popup goes.
        StartAsync(CheckBonus());
    }
    if (auto* data = DataController::Instance())
        data->SaveData();
}

engine::Async<> DailyRewardController::CheckBonus() {
    // A finished counter is -1, so it ends here as well.
    if (countReward() < daily_reward::BONUS_DAYS) {
        Finish();
        co_return;
    }
    // The bar refills from empty in half a second, well within the one-second wait that follows.
    StartBar(0, 1);
    co_await engine::GameSeconds(BONUS_FULL_WAIT);
    if (auto* text = txtCountDayBonus.Get())
        text->SetText("30/30");
    co_await engine::GameSeconds(BONUS_TEXT_WAIT);
    if (auto* motion = animator.Get())
        motion->Disappear();
    ReturnCurrencyBar();
    co_await engine::RealSeconds(BONUS_CLOSE_WAIT);
    const auto table = daily_reward::ReadTable();
    // The counter keeps its 30 or more here, so the next claim finds the bonus due again.
    if (!table) {
        Finish();
        co_return;
    }
    engine::Ref<DailyRewardController> self(this);
    RewardPanel::SpawnDefault(
        table->packs[daily_reward::BONUS_PACK], true,
        [self] {
            // Written only when the bonus panel reports back, so a popup cut off earlier leaves
            // the bonus due. It comes before the Ref test because it must be recorded even if the
            // popup has gone.
            setCountReward(daily_reward::BONUS_DONE);
            if (auto* me = self.Get())
                me->Finish();
        },
        true, true, PANEL_ADS, PANEL_SKIN);
}

void DailyRewardController::Finish() {
    ReturnCurrencyBar();
    engine::Engine::Get().Destroy(&GetObject());
}

} // namespace brellow

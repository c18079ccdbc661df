/*
 * Runs the two result screens of a level. On a win, Opening waits and calls InitiatePanel, which
 * computes the reward from the GameController tallies, stores it in LevelDataController's
 * totalCoinGain and starts the counting labels; a rewarded video calls it again with a factor of
 * 2. Continue credits the stored reward once, and Leave returns to the lobby. totalCoin is just
 * the number on show and may lag behind the reward. On a loss, Opening shows the cause and the
 * progress, and an accepted tap starts Leave, which goes to the lobby or reloads the hotel.
 */
#include "screens/level/win_state.h"

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/tables/skin_data.h"
#include "monetization/ads/ads_controller.h"
#include "screens/common/currency/currency_state.h"
#include "services/backend/firebase_service_controller.h"
#include "simulation/level/game_controller.h"
#include "simulation/level/level_parts.h"
#include "simulation/rooms/rest_room.h"

#include <cmath>

namespace brellow {

namespace {
// Like the two label helpers below, this skips a reference that leads to no object, so callers
// needn't test each widget.
void Show(const engine::Ref<engine::Object>& object, bool on) {
    if (auto* o = object.Get())
        o->SetActive(on);
}

void SetLabel(const engine::Ref<engine::ui::Label>& label, const std::string& text) {
    if (auto* l = label.Get())
        l->SetText(text);
}

void SetLabelAlpha(const engine::Ref<engine::ui::Label>& label, float alpha) {
    if (auto* l = label.Get())
        l->SetAlpha(alpha);
}

// Percent added to the level's coins by the outfit worn; 0 when there is no outfit data.
int SkinCoinBonus() {
    auto* skins = SkinDataController::Instance();
    const SkinModel* skin = skins ? skins->GetCurrentSkinData() : nullptr;
    return skin ? skin->coinBonus : 0;
}

// The payload is the mission first, then the amount, both stored as int. A receiver has to
// any_cast to exactly int, since another type would not match.
void SendMission(int mission, int amount) {
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(
            Message(KivMessageType::OnProgressingMission, {std::any(mission), std::any(amount)}));
}

// One room in a state other than Idle is enough for false; a scene with no rooms gives true.
bool EveryRoomFreeAndClean() {
    for (auto* room : engine::Engine::Get().FindObjectsOfType<RestRoom>())
        if (room->state != RoomState::Idle)
            return false;
    return true;
}
} // namespace

// The outfit's percentage applies after the multiplier, and only to credited. With 100 coins, 10
// likes, 4 happy, 6 served, 1 condition at 20 and 10 percent, base is 100 + 20 + 50 + 20 = 190 and
// credited is 209; with m = 2 total is 380 and credited 418.
WinCoins ComputeWinCoins(int coins, int likes, int happy, int served, int conditions, int perCondition, int m,
                         int bonusPercent) {
    WinCoins out;
    out.base = coins + 2 * likes + 5 * (happy + served) + perCondition * conditions;
    out.total = m * out.base;
    const float product = (static_cast<float>(bonusPercent) / 100.0f + 1.0f) * static_cast<float>(out.total);
    // nearbyint in the default rounding mode takes halves to the even number: a total of 3 with 50
    // percent is 4.5 and credits 4.
    out.credited = static_cast<int>(std::nearbyint(product));
    return out;
}

// --- the win screen

void WinState::Awake() {
    // The layout's own positions are noted before anything moves them: PlaceContinue and the slide
    // after a video change the button's x, and the confetti tweens move the pieces. confettiHome_
    // follows the order of the children, which Celebrate relies on.
    if (auto* button = continueBtn.Get())
        if (auto* rect = button->GetComponent<engine::ui::RectTransform>())
            continueX_ = rect->anchoredPosition.x;
    if (auto* rain = confetti.Get())
        for (auto& piece : rain->children())
            confettiHome_.push_back(piece->transform.localPosition);
}

// Clears the two flags that make a win pay once and offer its video once, so the same screen
// object can serve the next win.
void WinState::OnEnable() {
    LevelScreen::OnEnable();
    credited = false;
    x2Taken_ = false;
    Appear();
    StartRoutine(Opening());
}

// The counts end with the screen, and the emptied list leaves no old handles for the next opening.
void WinState::OnDisable() {
    for (auto& t : panelTweens_)
        t.Kill();
    panelTweens_.clear();
}

engine::Routine WinState::Opening() {
    SetLabel(coinBonus, "0");
    SetLabelAlpha(textBonus, 0);
    Show(continueBtn, false);
    Show(x2RewardBtn, false);
    if (auto* info = infoPanel.Get())
        info->GetObject().SetActive(false);
    co_await engine::RealSeconds(SHOW_DELAY);
    // Continue hides this label at the end of its countdown, so each opening has to bring it back.
    if (auto* l = coinGain.Get())
        l->GetObject().SetActive(true);
    Show(continueBtn, true);
    Show(x2RewardBtn, true);
    if (auto* bar = CurrencyState::Instance())
        bar->ChangeState("CoinGemEnergy", true);
    // InitiatePanel counts up from totalCoin and reads currentLevel, so both must be set before it
    // is called. Without the reset the count would begin at the previous win's number.
    totalCoin = 0;
    auto* levels = LevelDataController::Instance();
    currentLevel = levels ? levels->currentLevel : nullptr;
    // Each slot starts with its "off" picture; InitiatePanel then puts the "on" picture on the
    // conditions this level has. The slot's index is the condition id.
    for (int i = 0; i < static_cast<int>(conditions.size()); ++i)
        if (auto* slot = conditions[i].Get()) {
            const bool has = currentLevel && LevelHasCondition(*currentLevel, i);
            for (auto& child : slot->children())
                child->SetActive(has);
            if (auto* image = slot->GetComponent<engine::ui::Image>();
                image && EntryAt(conditionOffSprites, i))
                image->SetSprite(conditionOffSprites[i]);
        }
    Show(conditionRow, currentLevel && !currentLevel->conditions.empty());
    InitiatePanel(1);
    // The offer is logged only when the button exists and a video can be offered, the same test
    // that decides whether the button stays visible and where Continue stands.
    const bool video = x2RewardBtn && CanOfferVideo(adsName);
    if (video)
        AdsController::LogAdsEvent("ads_show", adsName);
    Show(x2RewardBtn, video);
    // Alone, Continue stands in the middle; beside the video offer it keeps its own place.
    PlaceContinue(video ? continueX_ : 0.0f);
    Celebrate();
    PlayScreenSound(openClip);
    LogScreenEvent("level_win");
    TrackScreenLevel(currentLevel, "win", 0);
    ShowInterstitial(1);
    co_await engine::RealSeconds(BONUS_SHOW_DELAY);
    SetLabelAlpha(textBonus, 1);
}

void WinState::Celebrate() {
    // The stars pop up one after another, 0.25 s apart: at 0.35, 0.60 and 0.85 s for the first
    // three. An empty slot is skipped but keeps its place in the rhythm.
    for (size_t i = 0; i < stars.size(); ++i) {
        auto* star = stars[i].Get();
        if (!star)
            continue;
        engine::Ref<engine::Object> s(star);
        star->transform.localScale = {0, 0, 1};
        engine::Tween::To<float>(star, 0.0f, 1.0f, 0.35f,
                                 [s](float k) {
                                     if (auto* o = s.Get())
                                         o->transform.localScale = {k, k, 1};
                                 })
            .Delay(0.35f + 0.25f * static_cast<float>(i))
            .Ease(engine::Ease::OutBack)
            .Realtime()
            .OnComplete([clip = starClip] { PlayScreenSound(clip); });
    }
    // The shine and the confetti loop for as long as the screen lives; a win before this one started
    // theirs, so they start afresh instead of adding to them.
    if (auto* glow = shine.Get()) {
        engine::Tween::KillAll(glow);
        engine::Ref<engine::Object> g(glow);
        engine::Tween::To<float>(glow, 0.0f, 360.0f, 9.0f,
                                 [g](float deg) {
                                     if (auto* o = g.Get())
                                         o->transform.localRotation = deg;
                                 })
            .Loop(-1)
            .Realtime();
    }
    if (auto* rain = confetti.Get()) {
        int n = 0;
        for (auto& piece : rain->children()) {
            engine::Tween::KillAll(piece.get());
            engine::Ref<engine::Object> p(piece.get());
            // Falls start from the noted home position. After an earlier win a piece may have
            // stopped anywhere along its path, and starting from there would shift the whole
            // shower.
            const glm::vec3 start =
                size_t(n) < confettiHome_.size() ? confettiHome_[size_t(n)] : piece->transform.localPosition;
            // The remainders give neighbouring pieces different speeds, spins and delays without
            // random numbers. Piece 3 falls for 2.4 + 3 * 0.37 = 3.51 s, turns +360 degrees and
            // starts after 0.45 s; even pieces turn the other way.
            const float fall = 2.4f + 0.37f * static_cast<float>(n % 5);
            const float spin = (n % 2 ? 1.0f : -1.0f) * (240.0f + 40.0f * static_cast<float>(n % 4));
            engine::Tween::To<float>(piece.get(), 0.0f, 1.0f, fall,
                                     [p, start, spin](float t) {
                                         if (auto* o = p.Get()) {
                                             o->transform.localPosition =
                                                 start +
                                                 glm::vec3(40.0f * std::sin(t * 9.0f), -1500.0f * t, 0);
                                             o->transform.localRotation = spin * t;
                                         }
                                     })
                .Delay(0.15f * static_cast<float>(n % 7))
                .Loop(-1)
                .Realtime();
            ++n;
        }
    }
}

void WinState::PlaceContinue(float x) {
    if (auto* button = continueBtn.Get())
        if (auto* rect = button->GetComponent<engine::ui::RectTransform>())
            rect->anchoredPosition.x = x;
}

// Keeps the number on show in totalCoin, so that a later count, or Continue's countdown, goes on
// from what the player sees.
void WinState::ShowCoins(int value) {
    totalCoin = value;
    SetLabel(coinBonus, std::to_string(value));
    SetLabel(coinGain, std::to_string(value));
}

// Runs with 1 at the opening and with 2 after the video. It computes afresh from the game's
// tallies, so the factor isn't applied to an amount that was already multiplied. Without a
// GameController nothing changes, the stored reward included.
void WinState::InitiatePanel(int multiply) {
    auto* game = GameController::Instance();
    if (!game)
        return;
    // Tweens of an earlier call write the same labels and totalCoin; left running, they would
    // fight with the new count.
    for (auto& t : panelTweens_)
        t.Kill();
    panelTweens_.clear();
    const int b = SkinCoinBonus();
    const int conditionCount = currentLevel ? static_cast<int>(currentLevel->conditions.size()) : 0;
    const WinCoins coins = ComputeWinCoins(game->coinGain, game->likeGain, game->happyGain, game->servedGain,
                                           conditionCount, conditionBonusMultiplier, multiply, b);
    SetLabel(textBonus, ScreenText("coin_bonus", "Coin Bonus") + " + " + std::to_string(b) + "%");
    if (auto* l = textBonus.Get())
        l->GetObject().SetActive(b > 0);
    engine::Ref<WinState> self(this);
    PlayScreenSound(countClip);
    // Counts from the number on show to the total without the outfit bonus. In the example of 190
    // and 10 percent, the first run goes from 0 to 190; after a video, with 209 on show, it goes
    // from 209 to 380.
    panelTweens_.push_back(engine::Tween::To<float>(this, static_cast<float>(totalCoin),
                                                    static_cast<float>(coins.total), COUNT_TIME,
                                                    [self](float v) {
                                                        if (auto* s = self.Get())
                                                            s->ShowCoins(static_cast<int>(std::floor(v)));
                                                    })
                               .Delay(COUNT_DELAY)
                               .Realtime()
                               .OnComplete([self] {
                                   if (auto* s = self.Get())
                                       SetLabelAlpha(s->textBonus, 1);
                               }));
    // With an outfit bonus, the percentage label rises and fades while a second count goes from
    // total to credited, 190 to 209 in the example. Both counts write through ShowCoins, so
    // BONUS_COUNT_AT must not fall before the end of the first one.
    if (b > 0) {
        panelTweens_.push_back(engine::Tween::To<float>(this, 0.0f, 1.0f, BONUS_RISE_TIME,
                                                        [self](float t) {
                                                            auto* s = self.Get();
                                                            auto* l = s ? s->textBonus.Get() : nullptr;
                                                            if (!l)
                                                                return;
                                                            l->GetObject().transform.localPosition.y =
                                                                BONUS_RISE * t;
                                                            l->SetAlpha(1 - t);
                                                        })
                                   .Delay(BONUS_RISE_AT)
                                   .Realtime()
                                   .OnComplete([self] {
                                       auto* s = self.Get();
                                       if (auto* l = s ? s->textBonus.Get() : nullptr) {
                                           // Puts the label back at its starting height, since it
                                           // will be used again by the next count.
                                           l->GetObject().transform.localPosition.y = 0;
                                           l->SetAlpha(0);
                                       }
                                   }));
        panelTweens_.push_back(engine::Tween::To<float>(this, static_cast<float>(coins.total),
                                                        static_cast<float>(coins.credited), BONUS_COUNT_TIME,
                                                        [self](float v) {
                                                            if (auto* s = self.Get())
                                                                s->ShowCoins(static_cast<int>(std::floor(v)));
                                                        })
                                   .Delay(BONUS_COUNT_AT)
                                   .Realtime());
    }
    // The lines repeat the weights of ComputeWinCoins, 2 per like and 5 per happy or served guest,
    // and leave the outfit bonus out: 10 likes with a factor of 2 show 40. A weight changed there
    // has to change here too.
    SetLabel(coinGainInfo, std::to_string(game->coinGain * multiply));
    SetLabel(likeGain, std::to_string(game->likeGain * multiply * 2));
    SetLabel(happyGain, std::to_string(game->happyGain * multiply * 5));
    SetLabel(serveGain, std::to_string(game->servedGain * multiply * 5));
    for (int i = 0; i < static_cast<int>(conditions.size()); ++i) {
        auto* slot = conditions[i].Get();
        if (!slot)
            continue;
        const bool has = currentLevel && LevelHasCondition(*currentLevel, i);
        for (auto& child : slot->children())
            child->SetActive(has);
        auto* image = slot->GetComponent<engine::ui::Image>();
        const auto& sprites = has ? conditionSprites : conditionOffSprites;
        if (image && EntryAt(sprites, i))
            image->SetSprite(sprites[i]);
        // The slot shows what one kept condition brings: 20 per condition becomes 40 after the
        // video.
        if (has)
            if (auto* text = slot->GetComponentInChildren<engine::ui::Label>())
                text->SetText(std::to_string(conditionBonusMultiplier * multiply));
    }
    // Stored at once, not when the count ends, so that a Continue tapped during the count still
    // pays the full amount.
    if (auto* levels = LevelDataController::Instance())
        levels->totalCoinGain = coins.credited;
}

void WinState::OnClickInfo() {
    if (auto* info = infoPanel.Get()) {
        info->GetObject().SetActive(true);
        info->alpha = 1;
    }
}

void WinState::OnHideInfo() {
    // Acts only on a panel that is fully shown. The comparison is with 0.99 because alpha is a
    // float, and a call on a hidden panel changes nothing.
    if (auto* info = infoPanel.Get(); info && info->alpha > 0.99f) {
        info->alpha = 0;
        info->GetObject().SetActive(false);
    }
}

void WinState::ClickAd() {
    if (x2Taken_ || credited)
        return;
    // Set before the video starts, so a second tap can't start another one; OnEnable clears it.
    x2Taken_ = true;
    Show(x2RewardBtn, false);
    engine::Ref<WinState> self(this);
    ShowRewardVideo([self] {
        // The reward may arrive after the screen is gone or after Continue has paid, and in both
        // cases it must not start the doubling.
        if (auto* s = self.Get(); s && !s->credited)
            s->StartRoutine(s->AfterVideo());
    });
}

engine::Routine WinState::AfterVideo() {
    co_await engine::GameSeconds(VIDEO_SETTLE);
    // Continue can still be tapped during the wait. Without this second test, InitiatePanel would
    // rewrite the reward and restart the count after the payment.
    if (credited)
        co_return;
    SendMission(MISSION_DOUBLE_WIN, 1);
    if (auto* button = continueBtn.Get())
        if (auto* rect = button->GetComponent<engine::ui::RectTransform>()) {
            engine::Ref<engine::ui::RectTransform> r(rect);
            const glm::vec2 from = rect->anchoredPosition;
            // The video button is gone, so Continue slides to the middle, x = 0, keeping its
            // height.
            engine::Tween::To<float>(rect, from.x, 0.0f, 0.25f,
                                     [r, from](float x) {
                                         if (auto* t = r.Get())
                                             t->anchoredPosition = {x, from.y};
                                     })
                .Delay(0.15f)
                .Ease(engine::Ease::InBack)
                .Realtime();
        }
    CountWatchedVideo(adsName);
    InitiatePanel(2);
}

void WinState::ClickContinue() {
    Continue(false);
}

void WinState::OnClickMenuTutorialContinue(const std::string&) {
    Continue(true);
}

void WinState::Continue(bool tutorial) {
    const double now = engine::GameTime().time;
    // One win is credited once: the screen stays two seconds after the tap, longer than the tap guard.
    if (credited || (timeStamp > 0 && now - timeStamp < TAP_GUARD))
        return;
    // Set before any payment, which also shuts out ClickAd and a video reward that comes late.
    credited = true;
    timeStamp = now;
    // Stopping the counts freezes totalCoin and leaves the coinGain label to the countdown below.
    for (auto& t : panelTweens_)
        t.Kill();
    panelTweens_.clear();
    auto* levels = LevelDataController::Instance();
    // The amount paid and the number shown can differ: a tap while the label reads 57 still
    // credits the stored 209, while the coin flight and the countdown start from 57.
    const int amount = levels ? levels->totalCoinGain : 0;
    const int shown = totalCoin;
    if (auto* bar = CurrencyState::Instance()) {
        glm::vec3 from{0, 0, 0};
        std::vector<glm::vec2> points;
        for (auto& p : coinCurve)
            if (auto* o = p.Get())
                points.push_back(engine::ui::UiToWorld(*o));
        if (tutorial) {
            if (auto* l = coinGain.Get())
                from = glm::vec3(engine::ui::UiToWorld(l->GetObject()), 0) + glm::vec3(0, 1, 0);
        } else if (!points.empty()) {
            from = glm::vec3(points.front(), 0);
        }
        // The spline needs at least one point; with no curve set up, the start itself is used. The
        // tutorial starts one unit above the coin label, the normal way at the curve's first
        // point.
        if (points.empty())
            points.push_back(glm::vec2(from));
        bar->IncreaseCoinCurveEffect(from, shown, COIN_PIECES, engine::Spline(points));
    }
    // The sum is made in long long, so adding the reward isn't limited to the range of int.
    // Without game data nothing is credited, but the screen still closes.
    if (auto* data = DataController::Instance(); data && data->HasGameData())
        data->SetCoin(static_cast<long long>(data->Coin()) + amount);
    FirebaseServiceController::LogGoldEarn("level", amount);
    engine::Ref<WinState> self(this);
    engine::Tween::To<float>(this, static_cast<float>(shown), 0.0f, COUNT_DOWN_TIME,
                             [self](float v) {
                                 if (auto* s = self.Get())
                                     SetLabel(s->coinGain, std::to_string(static_cast<int>(std::floor(v))));
                             })
        .Realtime()
        .OnComplete([self] {
            auto* s = self.Get();
            if (auto* l = s ? s->coinGain.Get() : nullptr)
                l->GetObject().SetActive(false);
        });
    Show(continueBtn, false);
    Show(x2RewardBtn, false);
    // The clean-rooms mission is judged here, before Leave hands over to the lobby, and isn't sent
    // for a tutorial's Continue.
    if (!tutorial && EveryRoomFreeAndClean())
        SendMission(MISSION_CLEAN_ROOMS, 1);
    StartRoutine(Leave());
}

engine::Routine WinState::Leave() {
    // The fade is part of the wait, so the lobby comes LEAVE_WAIT seconds after the tap;
    // LEAVE_WAIT must therefore not be shorter than DISAPPEAR_TIME. The currency bar keeps its
    // state until the end, then gives up the one Opening set.
    co_await engine::RealSeconds(LEAVE_WAIT - DISAPPEAR_TIME);
    Disappear();
    co_await engine::RealSeconds(DISAPPEAR_TIME);
    if (auto* bar = CurrencyState::Instance())
        bar->ReturnToPreviousState();
    if (auto* game = GameController::Instance())
        game->ShowLobbyState();
}

// --- the lose screen

void LoseState::Awake() {
    // Kept hidden until Opening has waited SHOW_DELAY, so Retry can't be tapped while the screen
    // is still coming in.
    Show(conditionIcon, false);
    Show(retryBtn, false);
    Show(objectiveGroup, false);
}

void LoseState::OnEnable() {
    LevelScreen::OnEnable();
    Appear();
    StartRoutine(Opening());
}

engine::Routine LoseState::Opening() {
    co_await engine::RealSeconds(SHOW_DELAY);
    Show(objectiveGroup, true);
    Show(conditionIcon, true);
    Show(retryBtn, true);
    if (auto* bar = CurrencyState::Instance())
        bar->ChangeState("CoinGemEnergy", true);
    auto* levels = LevelDataController::Instance();
    LevelData* level = levels ? levels->currentLevel : nullptr;
    auto* game = GameController::Instance();
    if (level)
        if (auto* icon = objectiveIcon.Get(); icon && EntryAt(objectiveSprites, level->objectiveId))
            icon->SetSprite(objectiveSprites[level->objectiveId]);
    // False without a GameController, so the branch below may use game without testing it again.
    const bool broken = game && game->IsConditionViolate();
    Show(conditionIcon, broken); // a broken rule shows its picture, even after a loss that hid it
    if (broken) {
        // violatedId picks both picture and text: id 1 reads sprite 1 and "violate_panel_1", with
        // the key itself as the fallback text.
        if (auto* icon = conditionIcon.Get())
            if (auto* image = icon->GetComponent<engine::ui::Image>();
                image && EntryAt(conditionSprites, game->violatedId))
                image->SetSprite(conditionSprites[game->violatedId]);
        const std::string key = "violate_panel_" + std::to_string(game->violatedId);
        if (auto* reason = reasonText.Get())
            reason->SetText(ScreenText(key, key));
    } else {
        if (auto* reason = reasonText.Get())
            reason->SetText(ScreenText("lose_objective", "The goal was not reached"));
    }
    // Progress and goal are two labels read as one, such as "12" and "/20"; missing data shows 0.
    if (auto* current = objectiveCurrent.Get())
        current->SetText(std::to_string(game ? game->GetObjectiveGain() : 0));
    if (auto* target = objectiveTarget.Get())
        target->SetText("/" + std::to_string(level ? level->objective : 0));
    PlayScreenSound(openClip);
    LogScreenEvent("level_lose");
    TrackScreenLevel(level, "lose", 0);
    ShowInterstitial(2);
}

// Retry and Quit share this gate, so tapping both quickly starts one Leave. A tap also has to come
// at least TAP_GUARD after the time noted in timeStamp.
bool LoseState::TakeTap() {
    const double now = engine::GameTime().time;
    if (closing_ || now - timeStamp < TAP_GUARD)
        return false;
    closing_ = true;
    timeStamp = now;
    return true;
}

void LoseState::ClickRetry() {
    if (TakeTap())
        StartRoutine(Leave(true));
}

void LoseState::ClickQuit() {
    if (TakeTap())
        StartRoutine(Leave(false));
}

// Both ways out give back the currency bar, fade and wait in real time. totalCoinGain is
// overwritten before either handover, so a reward stored by an earlier win doesn't pass for this
// level's. Retry goes to the lobby; Quit sets the time scale back to 1 and reloads the hotel with
// the current level, or with null if there is none.
engine::Routine LoseState::Leave(bool retry) {
    if (auto* bar = CurrencyState::Instance())
        bar->ReturnToPreviousState();
    Disappear();
    co_await engine::RealSeconds(CLOSE_WAIT);
    auto* levels = LevelDataController::Instance();
    if (levels)
        levels->totalCoinGain = LOST_COIN_GAIN;
    if (retry) {
        if (auto* game = GameController::Instance())
            game->ShowLobbyState();
    } else {
        engine::GameTime().timeScale = 1;
        ReloadHotel(levels ? levels->currentLevel : nullptr);
    }
}

} // namespace brellow

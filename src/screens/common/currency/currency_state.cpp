/*
 * Runs the currency bar: which panels show, the gem, coin and heart figures, the heart clock, and
 * the props that fly to the icons. Panel sets travel as strings: ChangeState shows one, first
 * pushing the present set on stateQueue_ when saving, and ReturnToPreviousState pops it. Hearts
 * come back by two paths that share one stamp in GameData: CatchUpHearts settles a whole absence
 * at once, then ReplenishStep ticks once a second. The increase effects read the balance to count
 * up from it, so they have to run before the reward is credited.
 */
#include "screens/common/currency/currency_state.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/tables/spin_data.h"
#include "foundation/util/utils.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace brellow {

namespace {

// Both heart paths use this one interval, so time away and time on screen earn hearts at the same
// rate.
constexpr int HEART_TIME = DataController::HEART_REPLENISH_TIME;
constexpr int SHOP_BADGE_FROM_LEVEL = 18; // the first hotel's early levels keep the shop quiet
// Coin, gem and heart prop i bursts for 0.5 + 0.06 * i seconds and then flies for as long again:
// prop 0 lands after 1 s, prop 4 after 1.48 s.
constexpr float COIN_BURST = 0.5f, PROP_STAGGER = 0.06f;
constexpr float CURVE_FLIGHT = 1;
constexpr float UNLIMITED_BURST = 0.25f;
constexpr float SPARKLE_LIFE = 2, CURVE_SPARKLE_LIFE = 1;

void Show(const engine::Ref<engine::Object>& o, bool on) {
    if (auto* object = o.Get())
        object->SetActive(on);
}

// A case-sensitive substring test: "GemEnergy" holds "Gem" and "Energy", while "Empty" holds none
// of the panel words and so hides all three panels.
bool Contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

} // namespace

// The result can be fed back to ShowPanels, which is how a set is saved and restored: gem and
// energy give "GemEnergy".
std::string PanelSetName(bool gem, bool coin, bool energy) {
    std::string name = std::string(gem ? "Gem" : "") + (coin ? "Coin" : "") + (energy ? "Energy" : "");
    return name.empty() ? CurrencyState::EMPTY : name;
}

// Pure arithmetic; the caller stores the result. With an interval of 1800 and at most 5 hearts, 2
// hearts after 4000 s become 4 and the stamp moves on by 3600, which leaves 400 s already waited.
// A step back shorter than one interval changes nothing.
HeartsBack CountHeartsBack(int hearts, double stamp, double now, int interval, int maxHearts) {
    if (now - stamp <= -interval) {
        // The device clock went back: each whole interval it went back costs a heart, and the clock
        // starts again at `now`, so the same step back is never charged twice.
        const double whole = std::trunc((now - stamp) / interval);
        // `whole` is negative here: 4000 s back at 1800 s a heart is -2, so 4 hearts become 2.
        // Limiting it to -maxHearts before the cast keeps a huge clock change within int.
        return {std::max(0, hearts + static_cast<int>(std::max<double>(whole, -maxHearts))), now};
    }
    // A bar that is already full keeps its old stamp; only one that fills up in this call gets
    // `now`.
    if (hearts >= maxHearts || now - stamp < interval)
        return {hearts, stamp};
    const double whole = std::floor((now - stamp) / interval);
    // The limit is applied while the value is still a double, so a very long absence can't
    // overflow the cast.
    const int back = static_cast<int>(std::min<double>(whole, maxHearts - hearts));
    // With the bar full no next heart is being waited for, so the leftover part of an interval is
    // dropped.
    if (hearts + back >= maxHearts)
        return {maxHearts, now};
    return {hearts + back, stamp + back * double(interval)};
}

std::string FormatBarCountdown(int seconds) {
    seconds = std::max(0, seconds);
    return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

// --- life

void CurrencyState::FindMachines() {
    auto& engine = engine::Engine::Get();
    // Only an empty reference is looked up. An object that isn't in the scene yet leaves it empty,
    // and the next call tries again.
    if (!subStateMachine)
        if (auto* o = engine.FindObject("SubCanvasMenu"))
            subStateMachine = o->GetComponent<engine::ui::StateMachine>();
    if (!sub2StateMachine)
        if (auto* o = engine.FindObject("Sub2Canvas"))
            sub2StateMachine = o->GetComponent<engine::ui::StateMachine>();
}

void CurrencyState::Awake() {
    ReplaceInstance();
    FindMachines();
    Show(gemPanel, false);
    Show(coinPanel, false);
    Show(energyPanel, false);
    // The bottom of the back stack: a return with nothing else saved hides all panels.
    stateQueue_.push_back(EMPTY);
}

void CurrencyState::OnEnable() {
    // Hearts that came back while the bar was away are counted before the tick restamps the clock.
    CatchUpHearts();
    if (unlimitedHeartIcon)
        StartRoutine(ReplenishEnergy());
    UpdateStatus();
    // The flag records that a subscription was really made, so OnDisable removes only what was
    // added here.
    if (auto* bus = MessageManager::Instance()) {
        bus->AddSubcriber(KivMessageType::OnDataChange, this);
        subscribed_ = true;
    }
    SetNotiShop();
}

void CurrencyState::OnDisable() {
    if (auto* bus = MessageManager::Instance(); bus && subscribed_)
        bus->RemoveSubcriber(KivMessageType::OnDataChange, this);
    subscribed_ = false;
}

void CurrencyState::OnDestroy() {
    ClearInstance();
}

// A hidden bar skips this, since OnEnable does the same catching up when it is shown again.
void CurrencyState::OnApplicationPause(bool paused) {
    if (!paused && GetObject().activeInHierarchy())
        CatchUpHearts();
}

void CurrencyState::Handle(const Message& message) {
    if (message.type == KivMessageType::OnDataChange)
        UpdateStatus();
}

// --- panel sets

void CurrencyState::ChangeState(std::string state, bool saveToStack) {
    // The slide starts at once in both cases; when saving, the panels themselves change only after
    // PUSH_DELAY.
    SlideIn();
    if (saveToStack)
        StartAsync(PushThenShow(std::move(state)));
    else
        ShowPanels(state);
}

engine::Async<> CurrencyState::PushThenShow(std::string state) {
    co_await engine::RealSeconds(PUSH_DELAY);
    // The set is read after the wait, so what gets saved is what shows at that moment, not at the
    // call. The push has to come before ShowPanels, which overwrites the flags ActiveStates reads.
    stateQueue_.push_back(ActiveStates());
    ShowPanels(state);
}

void CurrencyState::ReturnToPreviousState() {
    if (stateQueue_.empty())
        return;
    // The name is taken out before the pop destroys the entry, and shown without saving, or each
    // return would push a new entry and the stack would never shrink.
    std::string previous = std::move(stateQueue_.back());
    stateQueue_.pop_back();
    ChangeState(std::move(previous), false);
}

std::string CurrencyState::ActiveStates() const {
    // Reads the panel's own flag, the one Show sets, so a hidden parent doesn't make the set look
    // empty.
    auto shown = [](const engine::Ref<engine::Object>& o) { return o && o.Get()->activeSelf(); };
    return PanelSetName(shown(gemPanel), shown(coinPanel), shown(energyPanel));
}

void CurrencyState::ShowPanels(const std::string& state) {
    const bool gem = Contains(state, "Gem"), coin = Contains(state, "Coin"),
               energy = Contains(state, "Energy");
    Show(gemPanel, gem);
    Show(coinPanel, coin);
    Show(energyPanel, energy);
    onSidePanelsShown.Invoke(gem || coin || energy);
}

void CurrencyState::SlideIn() {
    auto* top = topPanel.Get();
    if (!top)
        return;
    top->SetActive(false);
    top->SetActive(true);
    // A slide still running would go on moving the panel, so it is stopped before the panel is put
    // back at its start.
    engine::Tween::KillAll(top);
    top->transform.localPosition = {0, TOP_SLIDE_FROM, 0};
    engine::TweenLocalPosition(*top, {0, 0, 0}, TOP_SLIDE).Ease(engine::Ease::OutBack).Realtime();
}

// --- display and buttons

void CurrencyState::UpdateStatus() {
    // Writes gems and coins only; the heart label belongs to ReplenishStep and the heart effect.
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData())
        return;
    if (auto* l = gemCount.Get())
        l->SetText(std::to_string(data->Gem()));
    if (auto* l = coinCount.Get())
        l->SetText(std::to_string(data->Coin()));
}

void CurrencyState::SetNotiShop() {
    auto* badge = shopNoti.Get();
    if (!badge)
        return;
    auto* levels = LevelDataController::Instance();
    const LevelData* level = levels ? levels->currentLevel : nullptr;
    // Level 18 of chapter 1 still hides the badge; level 19, another chapter or no current level
    // goes on to the spin check.
    if (level && level->chapter == 1 && level->id <= SHOP_BADGE_FROM_LEVEL) {
        badge->SetActive(false);
        return;
    }
    auto* spins = SpinDataController::Instance();
    // The badge shows while no spin has been counted for the day, and stays off without spin data.
    badge->SetActive(spins && spins->countSpinInDay() == 0);
}

void CurrencyState::OnClickBuyEnergy() {
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData())
        return;
    // The bar wakes before the lobby's screens in a hotel scene: the machines are looked up again.
    FindMachines();
    // There is nothing to refill when the bar is full or while unlimited hearts run, so the click
    // is ignored then.
    if (data->Heart() < DataController::MAX_ENERGY && data->UnlimitedHeartDuration() == 0)
        if (auto* machine = subStateMachine.Get())
            machine->EnterState("RefillEnergyState");
}

void CurrencyState::OnClickShop() {
    FindMachines();
    if (auto* machine = sub2StateMachine.Get())
        machine->EnterState("ShopPanel");
}

// --- hearts

void CurrencyState::CatchUpHearts() {
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData())
        return;
    GameData& d = data->gameData();
    const double now = Utils::Now();
    // Unlimited-heart time runs down while the game is away too.
    if (d.unlimitedHeartDuration > 0) {
        // Whole seconds only, and a clock set back counts as 0, so it can't add unlimited time.
        const double away = std::max(0.0, std::floor(now - d.unlimitedHeartTimeStamp));
        if (away >= 1)
            data->SetUnlimitedHeartDuration(d.unlimitedHeartDuration -
                                            static_cast<long long>(std::min(away, 1e12)));
    }
    const HeartsBack back =
        CountHeartsBack(d.heart, d.heartTimeStamp, now, HEART_TIME, DataController::MAX_ENERGY);
    // Returning when nothing changed spares a save at each enable and resume.
    if (back.hearts == d.heart && back.stamp == d.heartTimeStamp)
        return;
    // The stamp is written after SetHeart so that the one computed here is what remains, and both
    // are in place before the save.
    data->SetHeart(back.hearts);
    d.heartTimeStamp = back.stamp;
    data->SaveData();
}

engine::Routine CurrencyState::ReplenishEnergy() {
    co_await engine::NextFrame();
    while (true) {
        // Without game data a step does nothing, but the loop goes on and tries again a second
        // later.
        ReplenishStep();
        co_await engine::RealSeconds(REPLENISH_STEP);
    }
}

// Credits at most one heart per step; longer gaps are left to CatchUpHearts. Unlike there, a clock
// set back by more than one interval restarts the wait without costing a heart.
void CurrencyState::ReplenishStep() {
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData())
        return;
    GameData& d = data->gameData();
    const double now = Utils::Now();
    double elapsed = now - d.heartTimeStamp;
    if (elapsed < -HEART_TIME) {
        // The device clock went back: the heart clock starts again rather than wait for a future stamp.
        d.heartTimeStamp = now;
        elapsed = 0;
    } else if (elapsed > HEART_TIME) {
        data->SetHeart(data->Heart() + 1);
    }
    if (auto* l = heartCount.Get())
        l->SetText(std::to_string(data->Heart()));
    // Read once, before the subtraction, so the icon stays for the step in which the last second
    // is used up.
    const int unlimited = data->UnlimitedHeartDuration();
    Show(unlimitedHeartIcon, unlimited > 0);
    // Unlimited time comes first: while it runs, the label shows its remainder instead of the wait
    // for the next heart. 60 left shows as "00:59".
    if (unlimited >= 1) {
        data->SetUnlimitedHeartDuration(unlimited - 1);
        if (auto* l = heartCountDown.Get())
            l->SetText(FormatBarCountdown(data->UnlimitedHeartDuration()));
        Show(buyEnergyBtn, false);
    } else if (data->Heart() < DataController::MAX_ENERGY) {
        // `elapsed` still holds the old wait in the step that credits a heart, so HEART_TIME -
        // elapsed is negative then and the limit shows "00:00". An ordinary wait of 300 s leaves
        // 1500 s, "25:00".
        const int secs = std::max(0, static_cast<int>(HEART_TIME - elapsed));
        if (auto* l = heartCountDown.Get())
            l->SetText(FormatBarCountdown(secs));
        bool refillOpen = false;
        // The buy button hides while the screen it opens is already up.
        if (auto* machine = subStateMachine.Get())
            if (auto* refill = machine->GetObject().Child("RefillEnergyState"))
                refillOpen = refill->activeInHierarchy();
        Show(buyEnergyBtn, !refillOpen);
    } else {
        if (auto* l = heartCountDown.Get()) {
            auto* texts = engine::Localization::Current();
            l->SetText(texts ? texts->Get("MAX", "MAX") : "MAX");
        }
        Show(buyEnergyBtn, false);
    }
}

// --- rewards flying in

glm::vec3 CurrencyState::IconPoint(const engine::Ref<engine::Object>& icon, float z) const {
    // Takes x and y from the icon and depth from the caller, so a prop stays at its own depth all
    // the way. A missing icon sends it to the world's origin.
    if (auto* o = icon.Get())
        return glm::vec3(engine::ui::UiToWorld(*o), z);
    return {0, 0, z};
}

glm::vec3 CurrencyState::BurstPoint(glm::vec3 from) {
    auto& random = engine::Engine::Get().random();
    // Each axis is drawn separately, so the targets fill a square around the spawn, at the same
    // depth.
    return from +
           glm::vec3(random.Range(-BURST_SPREAD, BURST_SPREAD), random.Range(-BURST_SPREAD, BURST_SPREAD), 0);
}

void CurrencyState::PlaySound(const std::string& clip) const {
    if (auto* audio = AudioController::Instance(); audio && !clip.empty())
        audio->PlaySfx(clip, false, 0);
}

void CurrencyState::Land(glm::vec3 at, float sparkleLife, bool landingSound) {
    // The sound comes before the template check, so a bar without a sparkle is still heard.
    if (landingSound)
        PlaySound(increaseResourceClip);
    auto* templ = coinAddEffect.Get();
    if (!templ)
        return;
    engine::Object* sparkle = engine::Engine::Get().Instantiate(*templ);
    sparkle->SetActive(true);
    sparkle->SetPosition(at - glm::vec3(0, 0, SPARKLE_NEARER));
    // The timer holds a reference and not the raw pointer, because the sparkle may be gone before
    // its time is up.
    engine::Ref<engine::Object> held(sparkle);
    engine::Tween::Timer(sparkle, sparkleLife).Realtime().OnComplete([held] {
        if (held)
            engine::Engine::Get().Destroy(held.Get());
    });
}

// Two tweens in a row, the second started by the first one's completion; each has its own choice
// of real or game time. A missing template skips the prop without holding up the caller's counter.
void CurrencyState::FlyProp(const engine::Ref<engine::Object>& prop, glm::vec3 from, glm::vec3 burstTo,
                            float burst, engine::Ease burstEase, bool burstRealtime, float flight,
                            float flightDelay, engine::Ease flightEase, bool flightRealtime,
                            const engine::Ref<engine::Object>& icon, float sparkleLife, bool landingSound) {
    auto* templ = prop.Get();
    if (!templ)
        return;
    engine::Object* p = engine::Engine::Get().Instantiate(*templ);
    p->SetActive(true);
    p->SetPosition(from);
    engine::Ref<engine::Object> flying(p);
    engine::Ref<CurrencyState> self(this);
    // The target is fixed at launch; the prop doesn't follow an icon that moves afterwards.
    const glm::vec3 to = IconPoint(icon, from.z);
    auto flyIn = [flying, self, to, flight, flightDelay, flightEase, flightRealtime, sparkleLife,
                  landingSound] {
        if (!flying)
            return;
        engine::TweenPosition(*flying.Get(), to, flight)
            .Delay(flightDelay)
            .Ease(flightEase)
            .Realtime(flightRealtime)
            .OnComplete([flying, self, to, sparkleLife, landingSound] {
                engine::Engine::Get().Destroy(flying.Get());
                // The prop is removed even if the bar has gone meanwhile; only the landing needs
                // the bar.
                if (self)
                    self.Get()->Land(to, sparkleLife, landingSound);
            });
    };
    if (burst <= 0) {
        flyIn();
        return;
    }
    engine::TweenPosition(*p, burstTo, burst).Ease(burstEase).Realtime(burstRealtime).OnComplete(flyIn);
}

void CurrencyState::Count(const engine::Ref<engine::ui::Label>& label, int from, int to, float delay) {
    auto* l = label.Get();
    if (!l)
        return;
    engine::Ref<engine::ui::Label> target(l);
    // The old figure shows at once and stays through the delay, until the tween begins to write.
    l->SetText(std::to_string(from));
    engine::Tween::To<float>(l, float(from), float(to), COUNTER_TIME, [target](const float& v) {
        target.Get()->SetText(std::to_string(static_cast<long long>(std::lround(v))));
    }).Delay(delay);
}

void CurrencyState::IncreaseCoinEffect(glm::vec3 spawnPos, int totalCoin) {
    PlaySound(rewardClip);
    const glm::vec3 from = spawnPos - glm::vec3(0, 0, SPAWN_NEARER);
    for (int i = 0; i < COIN_PROPS; ++i) {
        const float t = COIN_BURST + PROP_STAGGER * i;
        FlyProp(coinProp, from, BurstPoint(from), t, engine::Ease::OutCubic, true, t, 0,
                engine::Ease::InOutCubic, true, coinIcon, SPARKLE_LIFE, true);
    }
    // Coin() must still be the balance without the reward: 100 coins and a reward of 50 count from
    // 100 to 150, but crediting first would show 150 to 200. The count starts after 1 s, when the
    // first coin lands at normal game speed.
    if (auto* data = DataController::Instance(); data && data->HasGameData())
        Count(coinCount, data->Coin(), data->Coin() + totalCoin, COUNTER_DELAY);
}

void CurrencyState::IncreaseCoinCurveEffect(glm::vec3 spawnPos, int totalCoin, int splitNumber,
                                            const engine::Spline& curve) {
    std::vector<glm::vec2> points = curve.points();
    // back() needs at least one point to replace.
    if (points.empty())
        points.push_back(glm::vec2(spawnPos));
    // The curve's own end is replaced by the coin icon's place, so the coins arrive there wherever
    // the curve was drawn to end.
    points.back() = glm::vec2(IconPoint(coinIcon, 0));
    const engine::Spline path(points);
    const glm::vec3 from = spawnPos - glm::vec3(0, 0, SPAWN_NEARER);
    const glm::vec3 landing = IconPoint(coinIcon, from.z);
    engine::Ref<CurrencyState> self(this);
    for (int i = 0; i < splitNumber; ++i) {
        auto* templ = coinProp.Get();
        if (!templ)
            break;
        engine::Object* p = engine::Engine::Get().Instantiate(*templ);
        p->SetActive(true);
        p->SetPosition(from);
        engine::Ref<engine::Object> flying(p);
        engine::Tween::Path(*p, path, CURVE_FLIGHT)
            .Delay(float(i) / float(splitNumber))
            .Ease(engine::Ease::InOutCubic)
            .Realtime()
            .OnComplete([flying, self, landing] {
                engine::Engine::Get().Destroy(flying.Get());
                if (self)
                    self.Get()->Land(landing, CURVE_SPARKLE_LIFE, true);
            });
    }
    if (auto* data = DataController::Instance(); data && data->HasGameData())
        Count(coinCount, data->Coin(), data->Coin() + totalCoin, COUNTER_DELAY);
}

void CurrencyState::IncreaseGemEffect(glm::vec3 spawnPos, int amount) {
    const glm::vec3 from = spawnPos - glm::vec3(0, 0, SPAWN_NEARER);
    // The props are capped but the figure isn't: 12 gems send 5 props and count up by 12.
    for (int i = 0; i < std::min(amount, MAX_GEM_PROPS); ++i) {
        const float t = COIN_BURST + PROP_STAGGER * i;
        FlyProp(gemProp, from, BurstPoint(from), t, engine::Ease::OutCubic, false, t, 0,
                engine::Ease::InOutCubic, true, gemIcon, SPARKLE_LIFE, false);
    }
    if (auto* data = DataController::Instance(); data && data->HasGameData())
        Count(gemCount, data->Gem(), data->Gem() + amount, COUNTER_DELAY);
}

void CurrencyState::IncreaseHeartEffect(glm::vec3 spawnPos, int amount) {
    const glm::vec3 from = spawnPos - glm::vec3(0, 0, SPAWN_NEARER);
    // One prop for each heart, with no cap; here burst and flight both run on game time.
    for (int i = 0; i < amount; ++i) {
        const float t = COIN_BURST + PROP_STAGGER * i;
        FlyProp(heartProp, from, BurstPoint(from), t, engine::Ease::OutCubic, false, t, 0,
                engine::Ease::InOutCubic, false, heartIcon, SPARKLE_LIFE, false);
    }
    if (auto* data = DataController::Instance(); data && data->HasGameData())
        Count(heartCount, data->Heart(), data->Heart() + amount, COUNTER_DELAY);
}

void CurrencyState::UnlimitedHeartEffect(glm::vec3 spawnPos) {
    const glm::vec3 from = spawnPos - glm::vec3(0, 0, SPAWN_NEARER);
    // All props burst for 0.25 s and only the flights differ, so they land from 0.5 s to 1.04 s.
    // No counter runs, since the number of hearts doesn't change.
    for (int i = 0; i < UNLIMITED_PROPS; ++i)
        FlyProp(heartUnlimitedProp, from, BurstPoint(from), UNLIMITED_BURST, engine::Ease::EaseIn, false,
                UNLIMITED_BURST + PROP_STAGGER * i, 0, engine::Ease::EaseIn, false, heartIcon, SPARKLE_LIFE,
                false);
}

void CurrencyState::DecreaseCoinWithEffect(int amount) {
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData())
        return;
    // Read before SetCoin, so the label counts down from the balance before the purchase.
    const int balance = data->Coin();
    Count(coinCount, balance, balance - amount, 0);
    data->SetCoin(static_cast<long long>(balance) - amount);
}

void CurrencyState::DecreaseGemWithEffect(int amount) {
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData())
        return;
    const int balance = data->Gem();
    Count(gemCount, balance, balance - amount, 0);
    data->SetGem(static_cast<long long>(balance) - amount);
}

// Each call pushes a set while GiveBack pops just one, so a turn calls Take once. Without a bar
// the turn stays untaken, and GiveBack then leaves the stack alone.
void TopBarTurn::Take(std::string state) {
    if (auto* bar = CurrencyState::Instance()) {
        bar->ChangeState(std::move(state), true);
        taken_ = true;
    }
}

void TopBarTurn::GiveBack() {
    if (taken_)
        if (auto* bar = CurrencyState::Instance())
            bar->ReturnToPreviousState();
    taken_ = false;
}

} // namespace brellow

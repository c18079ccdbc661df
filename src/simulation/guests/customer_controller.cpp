/*
 * Runs a guest's side of a visit: its ring of commands, its waits with clock and request prop, the
 * likes, tips and payment it yields, and its exit when the level ends. DoWait starts the Wait
 * routine, which takes the clock through green, yellow and red. A wait ends in that routine's own
 * time-out or in StopWaiting when the guest is served, and both endings call onWaitTimeOut first
 * and onCompletedAnimTimeOut later. OnEnable resets the visit's state, and bus messages bring the
 * level's start and end.
 */
#include "simulation/guests/customer_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/text/world_text.h"
#include "engine/tween/tween.h"
#include "foundation/bus/message_manager.h"
#include "foundation/tables/hotel_data_controller.h"
#include "simulation/floor/floor_links.h"
#include "simulation/floor/floor_state.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/follower_controller.h"
#include "simulation/level/floor_services.h"
#include "simulation/stations/machine_base.h"

#include <fmt/format.h>

namespace brellow {
namespace {

constexpr KivMessageType kSubscribed[] = {KivMessageType::OnGameEnd, KivMessageType::OnGamePlay};

constexpr std::array<float, 3> kNoWait{0, 0, 0};
constexpr float kFacingDistance = 0.2f; // nearer to its corner than this, the figure keeps its facing
constexpr float kFaceRight = 180, kFaceLeft = 0;
// Standing or seated, a guest is drawn among the staff and the stations by depth, so that whoever stands
// nearer covers it.
constexpr int kStandingOrder = 0, kSeatedOrder = 0;

// The tip item of a hotel: chapter x 1000 + 2000999.
constexpr int kTipItemPerChapter = 1000, kTipItemBase = 2000999;

// Mission progress kinds (OnProgressingMission [kind, amount]).
constexpr int kMissionCoins = 1, kMissionHappy = 3, kMissionLike = 5, kMissionRedServe = 6;

// The request prop sits this much below and nearer than the clock's centre.
constexpr glm::vec3 kRequestBelowClock{0, 0.25f, 0.1f};

// The floating coin number: where it starts, how far it rises and how long it shows.
constexpr glm::vec3 kCoinNumberOffset{0.5f, 1, -0.1f};
constexpr float kCoinNumberRise = 1, kCoinNumberRiseSeconds = 1, kCoinNumberShownSeconds = 0.5f;

// The objective prop starts this far above the guest.
constexpr glm::vec3 kPropOrigin{0.5f, 2.25f, 0};

// The happy icon's pop in and pop out (scale factors, seconds).
constexpr float kHappyUp = 1.25f, kHappyDown = 0.93f;
constexpr float kHappyUpSeconds = 0.15f, kHappyDownAt = 0.15f, kHappyDownSeconds = 0.2f;
constexpr float kHappyBackAt = 0.3f, kHappyBackSeconds = 0.15f;
constexpr float kHappyOutUp = 1.15f, kHappyOutUpSeconds = 0.1f, kHappyOutAt = 0.1f, kHappyOutSeconds = 0.15f;

float Total(const std::array<float, 3>& times) {
    return times[0] + times[1] + times[2];
}

// The tip phase of a wait served after `elapsed` seconds: 0 (green tip) below green, 1 (yellow tip) from
// green up to and including green + yellow, 2 (no tip) beyond.
int TipPhase(float elapsed, const std::array<float, 3>& times) {
    // With times 10, 5 and 5, a guest served at 9.9 gives 0, at 10 or 15 gives 1, and at 15.1
    // gives 2.
    if (elapsed < times[0])
        return 0;
    return elapsed > times[0] + times[1] ? 2 : 1;
}

int Chapter() {
    const LevelData* level = CurrentLevel();
    return level ? level->chapter : 0;
}

bool IsObjective(int kind) {
    const LevelData* level = CurrentLevel();
    return level && level->objectiveId == kind;
}

void Send(const Message& message) {
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(message);
}

void SendMission(int kind, int amount) {
    Send(Message(KivMessageType::OnProgressingMission, {std::any(kind), std::any(amount)}));
}

void SetYaw(engine::Object* o, float yaw) {
    if (o)
        o->transform.localYaw = yaw;
}

glm::vec3 Scale(float s) {
    return {s, s, 1};
}

} // namespace

// Chains two hooks on the same object, the older one first. The old hook is moved into the new
// one, so repeated calls build a longer chain in the order of appending. `then` must be callable,
// since the chain runs it without a test.
void AppendHook(GuestHook& hook, GuestHook then) {
    if (!hook) {
        hook = std::move(then);
        return;
    }
    hook = [first = std::move(hook), then = std::move(then)](engine::Object& o) {
        first(o);
        then(o);
    };
}

// --- reading

FollowerController* CustomerController::Follower() const {
    return follower.Get();
}

// The figure cached by OnEnable, or the animator's object while nothing is cached. It can be
// nullptr, so callers have to test the result.
engine::Object* CustomerController::SpineTransform() const {
    if (spine_)
        return spine_.Get();
    return characterAnimator ? characterAnimator->object() : nullptr;
}

// --- the ring: commandLength slots

bool CustomerController::CanAddCommand() {
    return SlotFree(lastIndex);
}

void CustomerController::AddCommand(std::shared_ptr<Command> command) {
    // The end of the ring moves on only when the command was really stored; otherwise the command
    // is dropped and the ring stays as it was.
    if (StoreCommand(command))
        AdvanceLast();
}

bool CustomerController::CanPopCommand() {
    return Oldest() != nullptr;
}

std::shared_ptr<Command> CustomerController::PopCommand() {
    return TakeOldest();
}

void CustomerController::ClearCommands() {
    EmptyRing();
}

void CustomerController::PlayAnimation(const std::string& animName, bool) {
    currentAnim = animName;
    if (characterAnimator)
        characterAnimator->Play(animName);
}

// A seated guest keeps the animation it is playing; only a standing one falls back to IDLE.
void CustomerController::RestWhenIdle() {
    if (isSitting) {
        SetFigureOrder(kSeatedOrder);
        return;
    }
    PlayAnimation(IDLE, false);
    SetFigureOrder(kStandingOrder);
}

void CustomerController::SetFigureOrder(int order) {
    if (auto* figure = SpineTransform())
        if (auto* r = figure->GetComponent<engine::Renderer>())
            r->sortingOrder = order;
}

// --- the wait commands

void CustomerController::StartWait(engine::Object* t, const std::array<float, 3>& times) {
    // Set before DoWait, which turns the figure towards the target.
    target = t;
    DoWait(times);
}

void CustomerController::FollowCompanion() {
    if (auto* f = follower.Get())
        f->ChangeState(FollowerState::Follow);
}

// --- figure and display

void CustomerController::SetCustomerActive(bool active) {
    if (navAgent)
        navAgent->SetEnabled(active);
    if (auto* collider = GetComponent<engine::Collider2D>())
        collider->SetEnabled(active);
}

// Only the back clock is hidden by a switch. A front clock in use has to be hidden beforehand, as
// both endings of a wait do by calling HideClockInUse first. The test for a null clock matters
// because a missing clock would otherwise equal a missing back clock and be dereferenced.
void CustomerController::ChangeClockType(bool isFront) {
    if (clock && clock == clockBack)
        Links().HideClock(clock->GetObject());
    clock = isFront ? clockFront : clockBack;
}

void CustomerController::StandUp(bool up) {
    isSitting = !up;
    SetFigureOrder(up ? kStandingOrder : kSeatedOrder);
}

glm::vec3 CustomerController::ClockPosition() const {
    return clock ? clock->GetObject().Position() : GetObject().Position();
}

void CustomerController::SpawnProductById(int productId) {
    // One request prop at a time: until DisposeRequestProp has run, a further call changes
    // nothing, even for another product.
    if (propObject_)
        return;
    engine::Object* prop = Links().SpawnProductById(productId, GetObject());
    if (!prop)
        return;
    propObject_ = prop;
    activeProp = prop->GetComponent<HotelProduct>();
    prop->SetPosition(ClockPosition() - kRequestBelowClock);
}

void CustomerController::Nudge() {
    engine::Object* figure = SpineTransform();
    // A second nudge started during the first would take the half-grown scale as its base and
    // leave the figure larger for good.
    if (!figure || nudge_.IsAlive())
        return;
    // Up and back: the tween ends on the scale it started from.
    const glm::vec3 base = figure->transform.localScale;
    nudge_ = engine::TweenScale(*figure, base * NUDGE_SCALE, NUDGE_SECONDS)
                 .Ease(engine::Ease::EaseOut)
                 .Loop(2, true);
}

void CustomerController::DisposeRequestProp() {
    if (engine::Object* prop = propObject_.Get())
        Links().DisposeProduct(*prop);
    propObject_ = nullptr;
    activeProp = nullptr;
}

void CustomerController::HideClockInUse() {
    if (clock)
        Links().HideClock(clock->GetObject());
}

// Pops the happy icon in or out. happyShown_ lets only a real change start an animation, so the
// wait can call this repeatedly. On levels without the happy-guest objective a true status is
// treated as false, and an icon still up is popped out.
void CustomerController::UpdateHappyStatus(bool status) {
    engine::Object* icon = happyStatus.Get();
    if (!icon)
        return;
    auto* raw = icon;
    auto set = [raw](const float& s) { raw->transform.localScale = Scale(s); };
    if (status && IsObjective(static_cast<int>(ObjectiveKind::HappyGuests))) {
        if (happyShown_)
            return;
        happyShown_ = true;
        engine::Tween::KillAll(icon);
        icon->SetActive(true);
        const float from = icon->transform.localScale.x;
        // Up, down, and back; the step back starts before the step down has ended and takes over from
        // where that has got to.
        const float downShare = (kHappyBackAt - kHappyDownAt) / kHappyDownSeconds;
        // The step down is planned for 0.2 s but cut after 0.15 s, so downShare is 0.15 / 0.2 =
        // 0.75. handOver is the eased scale at that share, and the last step starts from it
        // without a jump.
        const float handOver =
            engine::Tween::Mix(kHappyUp, kHappyDown, engine::ApplyEase(engine::Ease::EaseInOut, downShare));
        engine::Tween::To<float>(icon, from, kHappyUp, kHappyUpSeconds, set).Ease(engine::Ease::EaseOut);
        engine::Tween::Timer(icon, kHappyBackAt - kHappyDownAt)
            .Delay(kHappyDownAt)
            .OnUpdate([raw, downShare](float p) {
                // p runs from 0 to 1 over the shortened step, so p * downShare stops at 0.75 and
                // the scale stops at handOver.
                raw->transform.localScale = Scale(engine::Tween::Mix(
                    kHappyUp, kHappyDown, engine::ApplyEase(engine::Ease::EaseInOut, p * downShare)));
            });
        engine::Tween::To<float>(icon, handOver, 1, kHappyBackSeconds, set)
            .Delay(kHappyBackAt)
            .Ease(engine::Ease::EaseIn);
        return;
    }
    if (!happyShown_)
        return;
    happyShown_ = false;
    // This also ends a pop-in still under way, and the pop-out then starts from whatever scale the
    // icon had reached.
    engine::Tween::KillAll(icon);
    const float from = icon->transform.localScale.x;
    engine::Tween::To<float>(icon, from, kHappyOutUp, kHappyOutUpSeconds, set).Ease(engine::Ease::EaseOut);
    engine::Tween::To<float>(icon, kHappyOutUp, 0, kHappyOutSeconds, set)
        .Delay(kHappyOutAt)
        .Ease(engine::Ease::EaseIn)
        .OnComplete([raw] { raw->SetActive(false); });
}

void CustomerController::AssignFollower(FollowerController& f) {
    follower = &f;
    f.SetMainCharacter(this);
    if (auto* own = f.GetObject().GetComponent<CustomerController>(); own && own != this) {
        // Marked before it is destroyed, because OnDisable would otherwise report this spare
        // controller to DisposeCustomer as a guest that has left.
        own->isFollower = true;
        engine::Engine::Get().Destroy(own);
    }
}

void CustomerController::ShowCoinBoost() {
    const bool doubled = MachineBase::CoinMultiplier() > 1;
    if (coinBoost)
        coinBoost->SetActive(doubled);
    auto* text = coinTextObj ? coinTextObj->GetComponent<engine::WorldText>() : nullptr;
    // The style is a colour in text form. An empty one leaves the number's colour as it is, and
    // one that cannot be parsed is logged.
    const std::string& style = doubled ? coinTextMatBoost : coinTextMatNormal;
    if (!text || style.empty())
        return;
    engine::Color colour;
    if (engine::Color::Parse(style, colour))
        text->color = colour;
    else
        engine::LogErrorF("{}: the coin number's style \"{}\" is no colour", GetObject().Path(), style);
}

// --- tallies and callbacks

void CustomerController::Count(int GameController::*tally, int amount) const {
    // Passes the ticket the guest took when it was enabled or when its level began, not whichever
    // ticket is current at the time of the call.
    GameController::CountOn(tally, amount, ticket);
}

void CustomerController::CallOnce(std::function<void(engine::Object&)>& callback) {
    // The callback is emptied before it runs. It can therefore set a new one for the next wait
    // without losing it, and a second ending finds nothing left to call.
    if (auto call = std::exchange(callback, nullptr))
        call(GetObject());
}

// --- patience

void CustomerController::DoWait(const std::array<float, 3>& times) {
    waitTimes = times;
    const SkinModel* skin = CurrentSkin();
    // Bonuses lengthen the green phase alone: times 10, 5 and 5 with bonuses of 2 and 1 become 13,
    // 5 and 5, and the whole wait grows from 20 to 23 seconds.
    waitTimes[0] += static_cast<float>(CurrentHelp().greenTimePlus + (skin ? skin->greenTimeBonus : 0));
    if (target)
        SetYaw(SpineTransform(), GetObject().Position().x < target->Position().x ? kFaceRight : kFaceLeft);
    UpdateHappyStatus(isHappy);
    // An earlier wait is stopped first, or two routines would both advance timeEslapse and the
    // clock would run at double speed.
    if (waitRoutine)
        StopRoutine(waitRoutine);
    waitCutByLevelEnd_ = false;
    waitRoutine = StartRoutine(Wait());
}

bool CustomerController::IsWaitDone() {
    // A running wait is never done, also in the frame its time passes the total and before its
    // time-out has run: the route goes on only after the angry moment.
    return !isWaiting && timeEslapse >= Total(waitTimes);
}

// Makes one pass per frame until the time exceeds the total, then plays out the time-out. The
// total is read again on each pass, which is how EndLevel ends a running wait: it sets the times
// to zero. When the guest is served, StopWaiting stops this routine and does its own closing
// steps.
engine::Routine CustomerController::Wait() {
    Links().AddCustomerToWaiting(*this);
    timeEslapse = 0;
    isWaiting = true;
    PlayFloorSound(bubbleUpClip);
    bool angryShown = false;
    // Starts out different from isLike, so a first pass still in green updates the icon once;
    // after that only the loss of the like does.
    bool likeSeen = false;
    isLike = true;
    const bool neverRunsOut = WaitsNeverRunOut(CurrentLevel());
    while (timeEslapse <= Total(waitTimes)) {
        timeEslapse += static_cast<float>(engine::GameTime().deltaTime);
        const float green = waitTimes[0], yellow = waitTimes[1], red = waitTimes[2];
        const float total = Total(waitTimes);
        // The strict comparisons skip a phase of length 0, so no fill is divided by zero. With
        // times 10, 5 and 5, second 12 falls in yellow and fills face 1 to (12 - 10) / 5 = 0.4.
        if (timeEslapse < green) {
            if (clock)
                Links().SetClockFill(clock->GetObject(), timeEslapse / green, 0);
        } else if (timeEslapse < green + yellow) {
            isLike = false;
            if (clock)
                Links().SetClockFill(clock->GetObject(), (timeEslapse - green) / yellow, 1);
        } else if (timeEslapse < total) {
            isLike = false;
            if (!angryShown) {
                angryShown = true;
                PlayAnimation(BORED, false);
                PlayFloorSound(customerAngry);
            }
            // A pass that lands in the last GENTLE_MARGIN seconds is put back to where that margin
            // starts, so the clock stands almost full and the guest can still be served. The
            // level's end still gets through, because zeroed times fail the loop's test.
            if (neverRunsOut && timeEslapse > total - GENTLE_MARGIN)
                timeEslapse = total - GENTLE_MARGIN;
            if (clock)
                Links().SetClockFill(clock->GetObject(), (timeEslapse - green - yellow) / red, 2);
        }
        if (isLike != likeSeen) {
            likeSeen = isLike;
            UpdateHappyStatus(isHappy && isLike);
        }
        co_await engine::NextFrame();
    }

    // Out of patience. A wait that the level's end cut short is no guest lost or unserved, and the
    // guest walks out without a scene.
    const bool cut = waitCutByLevelEnd_;
    if (!cut) {
        PlayFloorSound(bubbleDownClip);
        // The test compares enum values, so the order of CustomerState matters: a state added
        // ahead of PreOrder would count as guestOut here.
        const bool beforeRoute = state < CustomerState::PreOrder || state == CustomerState::PreCheckOut;
        Count(beforeRoute ? &GameController::guestOut : &GameController::noServeCount, 1);
    }
    // This can only take happiness away: a single wait that left green costs the guest its happy
    // count at checkout, however quickly later waits are served.
    isHappy = isHappy && isLike;
    UpdateHappyStatus(false);
    HideClockInUse();
    DisposeRequestProp();
    CallOnce(onWaitTimeOut);
    if (!cut)
        PlayAnimation(MAD, false);
    isWaiting = false;
    // With the time at 0 and waitTimes still set, IsWaitDone stays false through the angry moment.
    // Clearing waitTimes after the pause makes the test 0 >= 0, and the route can go on. After
    // EndLevel the times are already zero, so nothing holds the guest back.
    timeEslapse = 0;

    co_await engine::GameSeconds(MAD_SECONDS);
    waitTimes = kNoWait;
    CallOnce(onCompletedAnimTimeOut);
    ChangeClockType(false);
    isLike = true;
}

// Ends the wait of a served guest: settles like and tip, clears the clock and prop, then releases
// the route at once or after `delay` milliseconds of real time. onWaitTimeOut is called here as
// well as on a time-out, so a listener cannot take it to mean that patience ran out.
void CustomerController::StopWaiting(int delay) {
    // Served in the angry moment after its patience ran out (a station's lists keep the guest until it
    // has passed): nothing is left of the wait to tip by.
    const bool ranOut = !isWaiting && Total(waitTimes) > 0;
    // This also stops a routine that is in its angry pause, so its closing steps do not follow
    // those of FinishServed.
    if (waitRoutine)
        StopRoutine(waitRoutine);
    waitRoutine = {};
    isWaiting = false;
    PlayFloorSound(customerHappy);

    isHappy = isHappy && isLike;
    UpdateHappyStatus(false);
    if (isLike) {
        SpawnThankEffect();
        Count(&GameController::likeGain, 1);
        SpawnLikeEffect();
    }
    // A wait that ran out has already set timeEslapse back to 0, which TipPhase would read as a
    // green tip, so phase 2 is forced. Otherwise times of 10, 5 and 5 served at second 12 give
    // phase 1, the yellow tip.
    if (const int phase = ranOut ? 2 : TipPhase(timeEslapse, waitTimes); phase <= 1) {
        const int tip = GetTip(phase);
        Count(&GameController::coinGain, tip);
        SpawnCoinEffect(tip);
    } else {
        SendMission(kMissionRedServe, 1);
    }

    Send(Message(KivMessageType::OnCompleteOrder, {std::any(ClockPosition()), std::any(true)}));
    HideClockInUse();
    DisposeRequestProp();

    // The ring is emptied before the callback runs, so commands the callback adds are kept.
    EmptyRing();
    PlayFloorSound(successOrderClip);
    CallOnce(onWaitTimeOut);
    timeEslapse = 0;

    if (delay <= 0)
        FinishServed(activeCommand);
    else
        StartAsync(FinishServedLater(delay, activeCommand));
}

// Holds the served command weakly, since it may be replaced and freed during the delay. lock()
// then gives null, which does not match a newer activeCommand, and that one is left alone.
engine::Async<> CustomerController::FinishServedLater(int delay, std::weak_ptr<Command> served) {
    // A delay of 500 waits 0.5 s; dividing by 1000 as a whole number would cut it to 0.
    co_await engine::RealSeconds(delay / 1000.0);
    FinishServed(served.lock());
}

void CustomerController::FinishServed(const std::shared_ptr<Command>& served) {
    // The served wait's command lets the ring go on; one the level's end has put in its place stays.
    if (activeCommand == served)
        activeCommand.reset();
    // Cleared times are what turn IsWaitDone true, so this comes before the callback, which then
    // sees a finished wait.
    waitTimes = kNoWait;
    CallOnce(onCompletedAnimTimeOut);
    ChangeClockType(false);
    isLike = true;
}

int CustomerController::GetTip(int index) const {
    if (index != 0 && index != 1)
        return 0;
    const int chapter = Chapter();
    auto* hotels = HotelDataController::Instance();
    const TipData* tips = hotels ? hotels->GetTipDataByHotelId(chapter) : nullptr;
    if (!tips) {
        engine::LogErrorF("{}: hotel {} has no tips", GetObject().Path(), chapter);
        return 0;
    }
    // Chapter 3 gives item 3 x 1000 + 2000999 = 2003999. That item's level picks the entry of the
    // row, with level 1 at index 0.
    const int level = ItemLevel(chapter * kTipItemPerChapter + kTipItemBase);
    const std::vector<int>& row = index == 0 ? tips->greenTips : tips->yellowTips;
    if (level < 1 || level > static_cast<int>(row.size())) {
        engine::LogErrorF("{}: hotel {} has no {} tip for tip level {}", GetObject().Path(), chapter,
                          index == 0 ? "green" : "yellow", level);
        return 0;
    }
    return row[level - 1];
}

// Prices the orders at the moment of the call, so an upgrade or coin boost gained since they were
// served counts. An order listed twice is paid twice, and one without a template adds 0.
int CustomerController::CheckoutPayment() const {
    auto* foods = FoodFactory::Instance();
    int bill = 0;
    if (foods)
        for (int orderId : completedOrderIds)
            bill += foods->GetFoodValue(orderId);
    return bill;
}

void CustomerController::PayOnCheckout() {
    if (isHappy) {
        // isLike has a last say here, so the guest counts as happy only if both flags still hold.
        isHappy = isLike;
        if (isHappy) {
            Count(&GameController::happyGain, 1);
            SpawnHappyEffect();
            Send(Message(KivMessageType::OnReceiveHappy));
        }
    }
    // The bill goes straight to the tally. The floating number and the coin mission progress
    // belong to ShowCoinNumber, which is not called here.
    Count(&GameController::coinGain, CheckoutPayment());
    SpawnTargetProp(static_cast<int>(TargetPropKind::Coins));
}

// --- effects

engine::Object* CustomerController::MakeEffect(const engine::Ref<engine::Object>& prefab, glm::vec3 at,
                                               double seconds) {
    if (!prefab)
        return nullptr;
    engine::Object* effect = engine::Engine::Get().Instantiate(*prefab, &GetObject());
    if (!effect)
        return nullptr;
    // A root of the guest's own scene: it stays where it was made when the guest walks on.
    effect->SetParent(nullptr);
    // Drops any turn kept from the guest or the prefab before the effect is shown.
    effect->transform.localRotation = 0;
    effect->transform.localYaw = 0;
    effect->SetActive(true);
    effect->SetPosition(at);
    // With 0 seconds no timer is set, and the caller has to destroy the effect itself.
    if (seconds > 0)
        engine::Tween::Timer(effect, static_cast<float>(seconds)).OnComplete([effect] {
            engine::Engine::Get().Destroy(effect);
        });
    return effect;
}

void CustomerController::SpawnCoinEffect(int amount) {
    // GetTip answers 0 when it finds no tip, and then neither a number nor mission progress
    // appears.
    if (amount <= 0)
        return;
    MakeEffect(coinEffectPrefab, GetObject().Position(), EFFECT_SECONDS);
    ShowCoinNumber(amount);
    SpawnTargetProp(static_cast<int>(TargetPropKind::Coins));
}

void CustomerController::ShowCoinNumber(int amount) {
    SendMission(kMissionCoins, amount);
    if (!coinTextObj)
        return;
    if (auto* text = coinTextObj->GetComponent<engine::WorldText>())
        text->SetText(fmt::format("+{}", amount));
    engine::Object* holder = coinTextObj->parent() ? coinTextObj->parent() : coinTextObj.Get();
    // Ends a number still on show. Its old timer would otherwise hide the new number too early.
    engine::Tween::KillAll(holder);
    holder->SetPosition(GetObject().Position() + kCoinNumberOffset);
    holder->SetActive(true);
    TweenLocalPosition(*holder, holder->transform.localPosition + glm::vec3(0, kCoinNumberRise, 0),
                       kCoinNumberRiseSeconds);
    // The rise is set for 1 s but the holder is hidden after 0.5 s, so only the first half second
    // of it is seen.
    engine::Tween::Timer(holder, kCoinNumberShownSeconds).OnComplete([holder] { holder->SetActive(false); });
}

void CustomerController::SpawnLikeEffect() {
    SendMission(kMissionLike, 1);
    MakeEffect(likeEffectPrefab, GetObject().Position(), EFFECT_SECONDS);
    // Every wait served in time earns a like; the player hears them where likes are the level's goal.
    if (IsObjective(static_cast<int>(ObjectiveKind::Likes)))
        PlayFloorSound(likeClip);
    SpawnTargetProp(static_cast<int>(TargetPropKind::Likes));
}

void CustomerController::SpawnThankEffect() {
    MakeEffect(thankEffectPrefab, GetObject().Position(), EFFECT_SECONDS);
}

void CustomerController::SpawnHappyEffect() {
    SendMission(kMissionHappy, 1);
    MakeEffect(happyEffectPrefab, GetObject().Position(), EFFECT_SECONDS);
    PlayFloorSound(happyClip);
    SpawnTargetProp(static_cast<int>(TargetPropKind::HappyGuests));
}

void CustomerController::SpawnTargetProp(int index) {
    // The index serves both as the objective's id and as the position in targetProps, so that list
    // has to follow the values of TargetPropKind.
    if (!IsObjective(index) || index < 0 || index >= static_cast<int>(targetProps.size()))
        return;
    const glm::vec3 origin = GetObject().Position() + kPropOrigin;
    const std::optional<glm::vec3> icon = Links().TargetIconPosition(origin.z);
    if (!icon)
        return;
    // The flight below ends it.
    engine::Object* prop = MakeEffect(targetProps[index], origin, 0);
    if (!prop)
        return;
    // x speeds up from rest and y goes at an even pace; both reach the icon as the flight ends.
    const glm::vec3 p = *icon;
    const glm::vec2 d(p.x - origin.x, p.y - origin.y);
    const float t = static_cast<float>(PROP_FLIGHT_SECONDS);
    // Chosen so that a * t * t / 2 equals d.x. For a distance of 4 and a flight of 2 s, a is 2:
    // after 1 s the prop has gone 1 across but half of its way in y, and after 2 s the full 4.
    const float a = 2 * d.x / (t * t);
    engine::Ref<engine::Object> click = clickEffectPrefab;
    auto* self = this;
    // The guest may be gone before the prop lands, so this reference is tested before `self` is
    // used. The prop is destroyed and the icon shaken either way.
    engine::Ref<CustomerController> guest = this;
    // The prop has no parent, so its local position is its world position. It takes the icon's
    // depth from the start and flies in x and y only.
    prop->transform.localPosition = {origin.x, origin.y, p.z};
    engine::Tween::Timer(prop, t)
        .OnUpdate([prop, origin, p, d, t, a](float progress) {
            const float tau = progress * t;
            prop->transform.localPosition = {origin.x + a * tau * tau / 2, origin.y + d.y / t * tau, p.z};
        })
        .OnComplete([prop, click, p, guest, self] {
            engine::Engine::Get().Destroy(prop);
            if (guest && click)
                self->MakeEffect(click, p, CLICK_SECONDS);
            Links().ShakeTargetIcon();
        });
}

// --- the bus

void CustomerController::Handle(const Message& message) {
    switch (message.type) {
    case KivMessageType::OnGamePlay:
        // A guest placed before its level began (a tutorial's set-up) belongs to the level now playing.
        if (!ticket)
            ticket = GameController::CurrentTicket();
        ShowCoinBoost();
        break;
    case KivMessageType::OnGameEnd: EndLevel(); break;
    default: break;
    }
}

// Replaces the guest's plans with the way out. The ring is emptied first, so the move-out command,
// if there is one, and the DisposeCommand are all it holds, in that order. The cut flag is set for
// a running wait so that Wait, which ends on the zeroed times, counts no lost guest.
void CustomerController::EndLevel() {
    EmptyRing();
    activeCommand.reset();
    if (isWaiting)
        waitCutByLevelEnd_ = true;
    waitTimes = kNoWait;
    // Navigation and collider may have been switched off earlier in the visit, and the walk out
    // needs them.
    SetCustomerActive(true);
    if (auto out = Links().GetMoveOutCommand())
        AddCommand(std::move(out));
    AddCommand(std::make_shared<DisposeCommand>());
}

void CustomerController::Subscribe(bool on) {
    auto* bus = MessageManager::Instance();
    if (!bus)
        return;
    for (auto kind : kSubscribed)
        on ? bus->AddSubcriber(kind, this) : bus->RemoveSubcriber(kind, this);
}

// --- life

void CustomerController::Awake() {
    if (happyStatus)
        happyStatus->SetActive(false);
    happyShown_ = false;
}

void CustomerController::OnEnable() {
    navAgent = GetComponent<engine::NavAgent>();
    state = CustomerState::Start;
    isHappy = true;
    isLike = true;
    conditionWait = false;
    preCheckInCompleted = 0;
    completedOrderIds = {};
    MakeRing(commandLength);
    SetCustomerActive(true);
    ChangeClockType(false);
    if (coinTextObj) {
        engine::Object* holder = coinTextObj->parent() ? coinTextObj->parent() : coinTextObj.Get();
        holder->SetActive(false);
    }
    ShowCoinBoost();
    spine_ = characterAnimator ? characterAnimator->object() : nullptr;
    // Can be empty when the guest is placed before a level runs; the OnGamePlay message then fills
    // it in.
    ticket = GameController::CurrentTicket();
    reportedGone_ = false;
    StartRoutine(PlayerLoop());
    Subscribe(true);
    SetFigureOrder(kStandingOrder);
}

void CustomerController::OnDisable() {
    Subscribe(false);
    waitRoutine = {};
    if (!isFollower && !reportedGone_) {
        // Set before the call, so that a disposal leading back into OnDisable does not report the
        // guest twice. OnEnable clears it for the next use.
        reportedGone_ = true;
        Links().DisposeCustomer(*this);
    }
    // The companion does not outlast the guest's visit: its object is destroyed whenever the guest
    // is disabled.
    if (auto* f = follower.Get())
        engine::Engine::Get().Destroy(&f->GetObject());
}

void CustomerController::OnDestroy() {
    Subscribe(false);
}

void CustomerController::Update() {
    // While the guest waits, the facing that DoWait gave it towards its target must hold, so the
    // walking direction is ignored.
    if (isWaiting || !navAgent)
        return;
    engine::Object* figure = SpineTransform();
    const glm::vec2 at(GetObject().Position());
    if (!figure || glm::distance(at, navAgent->steeringTarget()) < kFacingDistance)
        return;
    // A sideways speed of exactly 0, as when walking straight up or down, keeps the last facing.
    const float vx = navAgent->velocity().x;
    if (vx > 0)
        SetYaw(figure, kFaceRight);
    else if (vx < 0)
        SetYaw(figure, kFaceLeft);
}

void CustomerController::OnTriggerEnter(engine::Object& other) {
    const bool inLine = (other.tag == CHECKIN_TAG && state == CustomerState::PreCheckIn) ||
                        (other.tag == CHECKOUT_TAG && state == CustomerState::PreCheckOut);
    if (!inLine)
        return;
    // A guest with no wait set counts as done (0 >= 0) and is announced only at the head of the
    // queue, index 0. One whose wait is running or still settling is announced at any index.
    if (!IsWaitDone() || Links().GetQueueIndex(*this) == 0)
        Send(Message(KivMessageType::OnCustomerBecameFirst, {std::any(GetObject().Position())}));
}

} // namespace brellow

#pragma once
// One hotel guest: a character with its own command ring, a route stage, a patience clock over each
// wait, a like and a happy status, a floating request prop, effects and sounds. The guest never
// chooses where to go: the spawner and the front desk, the rooms and the route stations queue its
// commands and set its stage. Everything a guest adds to the level's tallies carries the ticket of
// the level it was spawned in, so a guest cut short by the level's end counts nowhere.
#include "engine/anim/animator.h"
#include "engine/nav/navigation.h"
#include "engine/tween/tween.h"
#include "foundation/bus/message.h"
#include "foundation/tables/level_data.h"
#include "simulation/characters/character_base.h"
#include "simulation/clocks/round_clock_controller.h"
#include "simulation/foods/food.h"
#include "simulation/level/game_controller.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brellow {

class FollowerController;

// What runs when one of a guest's waits ends (onWaitTimeOut, onCompletedAnimTimeOut).
using GuestHook = std::function<void(engine::Object& customer)>;
// `then` runs after whatever `hook` already does.
void AppendHook(GuestHook& hook, GuestHook then);

// The guest's route stage; it decides which tally a wait that runs out counts against.
enum class CustomerState : int {
    Start = 0,         // just spawned; in a pre-check-in station's queue
    PreCheckIn = 1,    // on the check-in line
    PreOrder = 2,      // at the pre-order station
    Ordering = 3,      // walking to its room and ordering there
    AfterOrder = 4,    // at the after-order station
    PreCheckOut = 5,   // on the check-out line
    AfterCheckOut = 6, // paid; going to the after-check-out station or out
    Done = 7,          // leaving after the last station
};

// Objective kinds of the props that fly to the HUD's objective icon.
enum class TargetPropKind : int { Coins = 0, Likes = 1, HappyGuests = 2, RoomMatched = 3 };

class CustomerController : public CharacterBase, public ICommandCustomer {
    COMPONENT(CustomerController, CharacterBase)
public:
    static constexpr const char* TALK = "Talk";
    static constexpr const char* CALL = "Call";
    static constexpr const char* LEAVE = "Leave";
    static constexpr const char* BORED = "Bored";
    static constexpr const char* MAD = "Mad";
    static constexpr const char* LIKE = "Like";
    static constexpr const char* READ = "Read";
    static constexpr const char* EAT = "Eat";
    static constexpr const char* DRINK = "Drink";
    static constexpr const char* CHECKIN_TAG = "WaitPointIn";
    static constexpr const char* CHECKOUT_TAG = "WaitPointOut";

    // --- patience
    static constexpr double MAD_SECONDS = 1.34; // game time from a wait running out to the route going on
    static constexpr double EFFECT_SECONDS = 2; // each effect object lives this long
    static constexpr double CLICK_SECONDS = 1;  // the click effect at the objective icon
    static constexpr double PROP_FLIGHT_SECONDS = 0.5;

    // --- template data (set in the guest's template)
    engine::Ref<engine::Animator> characterAnimator; // its object is the figure
    engine::Ref<RoundClockController> clockFront;    // used while heading a station or desk line
    engine::Ref<RoundClockController> clockBack;
    engine::Ref<engine::Object> happyStatus;         // icon over a happy guest (happy-guest levels)
    engine::Ref<engine::Object> coinTextObj;         // floating coin number; its parent is what moves
    engine::Ref<engine::Object> coinBoost;           // shown while coins are doubled
    std::string coinTextMatNormal, coinTextMatBoost; // text styles of the coin number
    engine::Ref<engine::Object> likeEffectPrefab, happyEffectPrefab, coinEffectPrefab, thankEffectPrefab,
        clickEffectPrefab;
    std::vector<engine::Ref<engine::Object>> targetProps; // by TargetPropKind
    std::string bubbleUpClip, bubbleDownClip, successOrderClip, customerHappy, customerAngry, coinGainClip;
    // A like earned on a level whose goal is likes; a happy guest paying at check-out.
    std::string likeClip, happyClip;
    FIELDS(characterAnimator, clockFront, clockBack, happyStatus, coinTextObj, coinBoost, coinTextMatNormal,
           coinTextMatBoost, likeEffectPrefab, happyEffectPrefab, coinEffectPrefab, thankEffectPrefab,
           clickEffectPrefab, targetProps, bubbleUpClip, bubbleDownClip, successOrderClip, customerHappy,
           customerAngry, coinGainClip, likeClip, happyClip)

    // --- route
    CustomerData customerData;
    CustomerState state = CustomerState::Start;
    std::vector<int> completedOrderIds; // served orders and bought items: the bill at check-out
    int preCheckInCompleted = 0;
    engine::Ref<FollowerController> follower;
    bool isFollower = false; // true on the companion's own copy, which is removed at once
    bool conditionWait = false;
    LevelTicket ticket; // the level this guest was spawned in

    // --- patience
    std::array<float, 3> waitTimes{0, 0, 0}; // green, yellow, red seconds; zeros between waits
    float timeEslapse = 0;
    engine::Ref<engine::Object> target; // what the guest faces while waiting
    bool isWaiting = false;
    bool isLike = true;
    bool isHappy = true;
    engine::RoutineId waitRoutine;
    engine::Ref<RoundClockController> clock; // the clock in use
    // Set by whoever queued the wait; each runs at most once and is then cleared.
    GuestHook onWaitTimeOut, onCompletedAnimTimeOut;

    // --- figure
    engine::Ref<engine::NavAgent> navAgent;
    bool isSitting = false;
    engine::Ref<HotelProduct> activeProp; // the request prop over the head

    FollowerController* Follower() const;
    bool IsFollower() const { return isFollower; }
    bool IsWaiting() const { return isWaiting; }
    engine::Object* SpineTransform() const;

    // --- the ring
    bool CanAddCommand() override;
    void AddCommand(std::shared_ptr<Command> command) override;
    bool CanPopCommand() override;
    std::shared_ptr<Command> PopCommand() override;
    void PlayAnimation(const std::string& animName, bool isFlip) override;
    void Handle(const Message& message) override;
    // Both indices 0, every slot freed; activeCommand stays.
    void ClearCommands();

    // --- what the wait commands ask (ICommandCustomer)
    void StartWait(engine::Object* target, const std::array<float, 3>& waitTimes) override;
    bool ConditionWait() const override { return conditionWait; }
    void SetConditionWait(bool value) override { conditionWait = value; }
    void FollowCompanion() override;

    // --- figure and display
    // The navigation agent and the collider together (a seated guest has neither).
    void SetCustomerActive(bool active);
    void ChangeClockType(bool isFront);
    void StandUp(bool up);
    // The request prop of `id` over the head, unless one is shown.
    void SpawnProductById(int id);
    // A short hop of the figure, to catch the eye (a tap that needed this guest first); one at a time.
    void Nudge();
    static constexpr float NUDGE_SCALE = 1.15f, NUDGE_SECONDS = 0.12f;
    void UpdateHappyStatus(bool status);
    // Makes `f` this guest's companion and removes the companion's own guest component.
    void AssignFollower(FollowerController& f);

    // --- patience, tips and payment
    void DoWait(const std::array<float, 3>& waitTimes);
    bool IsWaitDone() override;
    // Ends the wait as served; the rest runs `delay` real milliseconds later (0: before returning).
    void StopWaiting(int delay);
    int GetTip(int index) const;
    int CheckoutPayment() const;
    void PayOnCheckout();
    void SpawnCoinEffect(int amount);
    void SpawnLikeEffect();
    void SpawnThankEffect();
    void SpawnHappyEffect();
    // The objective prop of kind `index` flies to the HUD's objective icon (nothing for another kind).
    void SpawnTargetProp(int index);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void OnTriggerEnter(engine::Object& other) override;

protected:
    void RestWhenIdle() override;

private:
    engine::Routine Wait();
    // The end of a served wait, `delay` real milliseconds after StopWaiting; nothing once the guest
    // has gone (the coroutine goes with it).
    engine::Async<> FinishServedLater(int delay, std::weak_ptr<Command> served);
    void FinishServed(const std::shared_ptr<Command>& served);
    void Subscribe(bool on);
    void EndLevel();
    void ShowCoinBoost();
    void SetFigureOrder(int order);
    void HideClockInUse();
    void DisposeRequestProp();
    glm::vec3 ClockPosition() const;
    // Calls a wait's callback once and clears it.
    void CallOnce(std::function<void(engine::Object&)>& callback);
    // Adds to a tally of the level this guest was spawned in.
    void Count(int GameController::*tally, int amount) const;
    // A copy of an effect template at `at`, with no rotation, destroyed `seconds` of game time later.
    engine::Object* MakeEffect(const engine::Ref<engine::Object>& prefab, glm::vec3 at, double seconds);
    void ShowCoinNumber(int amount);

    engine::Ref<engine::Object> spine_;      // the figure
    engine::Ref<engine::Object> propObject_; // the request prop's object (activeProp's, or a plain one)
    engine::Tween nudge_;                    // the hop under way, if any
    bool happyShown_ = false;                // the happy icon is up (or on its way up)
    bool waitCutByLevelEnd_ = false;         // the level ended while this wait ran
    bool reportedGone_ = false;
};

} // namespace brellow

ENUM_NAMES(brellow::CustomerState, Start, PreCheckIn, PreOrder, Ordering, AfterOrder, PreCheckOut,
           AfterCheckOut, Done)
ENUM_NAMES(brellow::TargetPropKind, Coins, Likes, HappyGuests, RoomMatched)

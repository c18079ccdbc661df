#pragma once
// The worker the player drives by tapping stations: a character whose ring holds the queued tasks
// (two commands each: the walk and the work), with two hands for carried items, feedback bubbles, a
// walking speed built from the pass helper, the skin, the speed boost and the energy buff, and the win,
// lose and return-home behaviour around a level. On an object tagged "Clerk" the same class is the
// front-desk clerk, who greets guests and checks them out.
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/nav/navigation.h"
#include "simulation/characters/character_base.h"
#include "simulation/characters/command_index_tag.h"
#include "simulation/level/level_parts.h"

#include <array>
#include <string>
#include <vector>

namespace brellow {

// The assistant's feedback bubbles.
enum class BubbleType : int { FULLHAND = 0, WORKING = 1, MISSING = 2, NOROOM = 3 };

// Walking speed: the buff or the boost doubles it, the skin adds its percent, and it never exceeds
// twice the base.
float AssistantSpeed(float moveSpeedBase, float energyBuff, int boostMultiplier, int movementBonus);

class AssistantCharacter : public CharacterBase, public ILevelStaff {
    COMPONENT(AssistantCharacter, CharacterBase)
public:
    static constexpr const char* WIN = "Win";
    static constexpr const char* LOSE = "Lose";
    static constexpr const char* WORK = "Work";
    static constexpr const char* FAIL = "Fail";
    static constexpr const char* CHECKOUT = "Checkout";
    static constexpr const char* GREET = "Greet";
    static constexpr const char* CLERK_TAG = "Clerk";
    static constexpr int HANDS = 2;
    static constexpr float BUBBLE_SECONDS = 0.8f; // real time
    static constexpr float BUBBLE_DEPTH = 0.1f;   // bubbles sit this much nearer than their anchor
    static constexpr float FACING_DISTANCE =
        0.2f; // nearer to the corner than this, the figure keeps its facing
    static constexpr float WARP_DISTANCE = 0.24f; // nearer to the corner than this, the agent lands on it
    static constexpr float HOME_SPEED = 14;       // running home to the lobby
    static constexpr float MOVE_SPEED_AT_CREATION = 4;
    static constexpr int NO_THROW_CONDITION = 1; // the level condition that no item may be thrown away

    std::string workClip, errorHandClip, cleanClip;           // sounds the stations play
    std::array<engine::Ref<engine::Object>, HANDS> handItems; // the carried item per hand, or nothing
    engine::Event OnTakeFood, OnRemoveFood;
    std::vector<engine::Ref<engine::Object>> hands; // 0 left, 1 right; a carried item is a child of its hand
    engine::Ref<engine::Animator> characterAnimator;
    std::vector<engine::Ref<engine::Object>> bubbleObject; // 0 full hands, 1 busy, 2 and 3 no room
    engine::Ref<engine::Object> bubble; // anchor over the head, shown only while a bubble is up
    engine::Ref<engine::Object> FxBoostSpeed, fxEnergySpeed, fxWarp;
    std::string greetAnimation = GREET; // its length is the clerk's greeting lock
    std::vector<std::string> skins;     // a skin of the figure per selected staff skin
    float originNavSpeed = 3.5f;
    engine::Ref<engine::Object> spineTransform; // the figure
    FIELDS(workClip, errorHandClip, cleanClip, OnTakeFood, OnRemoveFood, hands, characterAnimator,
           bubbleObject, bubble, FxBoostSpeed, fxEnergySpeed, fxWarp, greetAnimation, skins, originNavSpeed,
           spineTransform)

    engine::Ref<engine::NavAgent> navAgent;
    float moveSpeedBase = MOVE_SPEED_AT_CREATION;
    float greetTimeStamp = -1e9f;
    bool shouldWarp = true;
    glm::vec3 originPosition{0, 0, 0};

    engine::NavAgent* NavAgent() const { return navAgent.Get(); }
    bool IsClerk() const;

    // --- the ring: N = commandLength x commandRatio slots
    // Two free slots: a tap queues two commands.
    bool CanAddCommand() override;
    void AddCommand(std::shared_ptr<Command> command) override;
    bool CanPopCommand() override;
    std::shared_ptr<Command> PopCommand() override;
    void PlayAnimation(const std::string& animName, bool isFlip) override;
    void Handle(const Message& message) override;

    // --- hands
    bool CanHoldItem() const;
    void TakeItem(engine::Object& item);
    bool HaveItem(int item) const;
    void RemoveItem(int item);
    void RemoveAllItem();
    // Throws the item of hand `index` away: it counts against the no-throw condition.
    void ThrowItem(int index);
    void ShowItems();
    void HideItems();
    void ResetHandsAnimation();
    // The item in hand `index`, or nullptr.
    engine::Object* HandItem(int index) const;

    // --- feedback
    void ThrowBubble(BubbleType type, int itemId);
    // The error sound, "Fail" and a bubble: what a station shows for a job that can't be done.
    void FailFeedback(BubbleType type, int itemId);

    // --- level life
    void ResetState() override;
    void InitStat();
    // 2 while the level's boosts hold the speed boost, else 1.
    static int BoostMultiplier();
    engine::Routine GoToOriginPos();
    // Walking speed from the base, the buff, the boost and the skin.
    void ApplySpeed();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

protected:
    void RestWhenIdle() override;
    // The task number of a command that ends the ring goes with it, as a pop takes it down otherwise: a
    // walk whose work found the ring full would keep its number over the station with no task behind it.
    void FinishedLastCommand() override;

private:
    void RenumberTags(bool adding);
    void ShowTrails(bool energy, bool boost);
    void StopLoop();
    void EndLevel();
    void Subscribe(bool on);
    void LeaveHand(int hand);
    engine::Async<> BubbleLifetime(engine::Ref<engine::Object> shown, bool isProduct,
                                   std::vector<std::pair<engine::Ref<engine::Renderer>, int>> orders);
    engine::RoutineId loop_;
    engine::RoutineId homeRun_;
};

} // namespace brellow

ENUM_NAMES(brellow::BubbleType, FULLHAND, WORKING, MISSING, NOROOM)

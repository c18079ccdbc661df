/*
 * Runs a character through a level: queued commands and their number tags, animation, walking,
 * carried items, bubbles and level messages. OnEnable subscribes to the message bus, and Handle
 * then starts the command loop, sets the speed, ends the level or sends the character home. The
 * ring itself is kept by the base class, while this code numbers the tags around each add and pop.
 * A carried item is recorded twice, in handItems and as a child of its hand object, and both must
 * change together. ResetState makes the character ready again after EndLevel has stopped it.
 */
#include "simulation/characters/assistant_character.h"

#include "engine/core/engine.h"
#include "engine/render/sprite_renderer.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/bus/message_manager.h"
#include "simulation/floor/floor_state.h"
#include "simulation/foods/food.h"

#include <algorithm>

namespace brellow {
namespace {

// Subscribe uses this list for both adding and removing, so a type handled in Handle has to be
// listed here too.
constexpr KivMessageType kSubscribed[] = {
    KivMessageType::OnGameStart,     KivMessageType::OnGamePlay, KivMessageType::OnGameEnd,
    KivMessageType::OnWinGame,       KivMessageType::OnLoseGame, KivMessageType::OnActivateEnergyBuff,
    KivMessageType::OnGoToHomeScreen};

// Children already queued for destruction are left out, so a hand reads as free before the engine
// has really removed its old item.
int HeldCount(const engine::Object* hand) {
    if (!hand)
        return 0;
    return static_cast<int>(std::count_if(hand->children().begin(), hand->children().end(),
                                          [](auto& c) { return !c->destroyQueued(); }));
}

// Leaves out z, which serves as drawing depth and would distort walking distances.
float Flat(glm::vec3 a, glm::vec3 b) {
    return glm::distance(glm::vec2(a), glm::vec2(b));
}

// The buff's state in OnActivateEnergyBuff: 1 as it begins, 0 as it ends.
int BuffState(const Message& m) {
    // The payload may be an int, a float or a bool, tried in that order. A float is cut to its
    // whole part, and a payload of another type counts as the buff having ended.
    if (auto* i = m.Get<int>(0))
        return *i;
    if (auto* f = m.Get<float>(0))
        return static_cast<int>(*f);
    if (auto* b = m.Get<bool>(0))
        return *b ? 1 : 0;
    return 0;
}

void SetActive(const engine::Ref<engine::Object>& o, bool on) {
    if (o)
        o->SetActive(on);
}

} // namespace

float AssistantSpeed(float moveSpeedBase, float energyBuff, int boostMultiplier, int movementBonus) {
    // Buff and boost don't stack, as the larger one wins. With base 4, energyBuff 1, no boost and
    // a bonus of 10 the factor is 1.1 and the speed 4.4; with energyBuff 0 the factor is 2.1 and
    // the clamp holds the speed at 8.
    const float factor = std::max(2.0f - energyBuff, static_cast<float>(boostMultiplier)) +
                         static_cast<float>(movementBonus) / 100.0f;
    return std::clamp(moveSpeedBase * factor, 0.0f, 2.0f * moveSpeedBase);
}

bool AssistantCharacter::IsClerk() const {
    return GetObject().tag == CLERK_TAG;
}

// --- the ring

bool AssistantCharacter::CanAddCommand() {
    // lastIndex is the slot the next command goes into. With 4 slots and lastIndex 3, slots 3 and
    // 0 must be free. The test for n comes first because the remainder by zero is undefined.
    const int n = RingLength();
    return n > 0 && SlotFree(lastIndex) && SlotFree((lastIndex + 1) % n);
}

void AssistantCharacter::AddCommand(std::shared_ptr<Command> command) {
    // A command that can't be stored leaves the tags and lastIndex as they were.
    if (!StoreCommand(command))
        return;
    RenumberTags(true);
    AdvanceLast();
}

bool AssistantCharacter::CanPopCommand() {
    return Oldest() != nullptr;
}

std::shared_ptr<Command> AssistantCharacter::PopCommand() {
    if (!Oldest())
        return nullptr;
    // The outgoing command's number comes down before the queue is renumbered, so that a tag
    // shared with a queued command would keep its new number.
    if (activeCommand && activeCommand->tag)
        activeCommand->tag->HideTag();
    // Done while the oldest command is still in the ring, so the command about to be returned gets
    // number 1 if it has a tag.
    RenumberTags(false);
    return TakeOldest();
}

// Clears the queued tags and then counts up from the oldest. When adding, the running command
// keeps number 1 and the queue starts at 2; on a pop the running command is finished and the queue
// starts at 1. Commands without a tag use up no number.
void AssistantCharacter::RenumberTags(bool adding) {
    ForEachQueued([](Command& c) {
        if (c.tag)
            c.tag->ResetTag();
    });
    int counter = 0;
    if (adding && activeCommand && activeCommand->tag) {
        activeCommand->tag->ShowTag(1);
        counter = 1;
    }
    ForEachQueued([&counter](Command& c) {
        if (c.tag)
            c.tag->ShowTag(++counter);
    });
}

void AssistantCharacter::FinishedLastCommand() {
    if (!activeCommand || !activeCommand->tag)
        return;
    activeCommand->tag->HideTag();
    activeCommand->tag = {}; // done: no later renumbering shows it again
}

void AssistantCharacter::RestWhenIdle() {
    // Running out of commands doesn't cut a greeting short.
    if (currentAnim != GREET)
        PlayAnimation(IDLE, false);
}

// --- animation

void AssistantCharacter::PlayAnimation(const std::string& animName, bool isFlip) {
    // Win and lose poses hold against later requests. GoToOriginPos clears currentAnim to release
    // them.
    if (currentAnim == WIN || currentAnim == LOSE)
        return;
    if (IsClerk()) {
        const double now = engine::Engine::Get().time().time;
        const float lock = characterAnimator ? characterAnimator->StateLength(greetAnimation) : 0;
        // While the greeting lasts, the clerk accepts only running and checking out; even a second
        // greeting is refused, so it can't extend the lock. With a 1.5 second greeting begun at
        // 10.0, IDLE is dropped at 11.0 and plays at 11.5.
        if (now - greetTimeStamp < lock && animName != RUN && animName != CHECKOUT)
            return;
        if (animName == GREET)
            greetTimeStamp = static_cast<float>(now);
    }
    if (spineTransform)
        spineTransform->transform.localYaw = isFlip ? 180.0f : 0.0f;
    currentAnim = animName;
    if (characterAnimator)
        characterAnimator->Play(animName);
}

void AssistantCharacter::Update() {
    if (!navAgent || !spineTransform)
        return;
    if (Flat(GetObject().Position(), glm::vec3(navAgent->steeringTarget(), 0)) < FACING_DISTANCE)
        return;
    // A velocity of exactly zero leaves the facing as it was last set, for example by
    // PlayAnimation.
    const float vx = navAgent->velocity().x;
    if (vx > 0)
        spineTransform->transform.localYaw = 180;
    else if (vx < 0)
        spineTransform->transform.localYaw = 0;
}

// Snaps the agent onto each path corner once. Being 0.24 or more away arms shouldWarp, and the
// first step inside that range warps and disarms it. Without the flag the agent would be warped
// again on every step it spends near the corner.
void AssistantCharacter::FixedUpdate() {
    if (!navAgent)
        return;
    const glm::vec2 corner = navAgent->steeringTarget();
    if (Flat(GetObject().Position(), glm::vec3(corner, 0)) >= WARP_DISTANCE) {
        shouldWarp = true;
        return;
    }
    if (!shouldWarp)
        return;
    // Read before the warp and set again after it, so the walk goes on even if warping drops the
    // path. An agent without a path is given its own position.
    const glm::vec2 destination =
        navAgent->hasPath() ? navAgent->destination() : glm::vec2(GetObject().Position());
    navAgent->Warp(corner);
    navAgent->SetDestination(destination);
    shouldWarp = false;
}

// --- hands

engine::Object* AssistantCharacter::HandItem(int index) const {
    return index >= 0 && index < HANDS ? handItems[index].Get() : nullptr;
}

bool AssistantCharacter::CanHoldItem() const {
    for (auto& hand : hands)
        if (hand && HeldCount(hand.Get()) == 0)
            return true;
    return false;
}

// Expects a free hand, which CanHoldItem reports. If none is free the index stays 0 and the new
// item takes over the first hand's entry.
void AssistantCharacter::TakeItem(engine::Object& item) {
    int chosen = 0;
    for (int i = 0; i < std::min<int>(HANDS, static_cast<int>(hands.size())); ++i)
        if (hands[i] && HeldCount(hands[i].Get()) == 0) {
            chosen = i;
            break;
        }
    if (chosen < static_cast<int>(hands.size()) && hands[chosen])
        item.SetParent(hands[chosen].Get());
    // Zeroed after SetParent, so that these values are relative to the hand and the item sits
    // right on it.
    item.transform.localPosition = {0, 0, 0};
    item.transform.localRotation = 0;
    item.transform.localYaw = 0;
    handItems[chosen] = &item;
    OnTakeFood.Invoke();
    ResetHandsAnimation();
}

bool AssistantCharacter::HaveItem(int item) const {
    for (auto& held : handItems)
        if (held && Links().FoodId(*held) == item)
            return true;
    return false;
}

void AssistantCharacter::LeaveHand(int hand) {
    engine::Object* held = handItems[hand].Get();
    // The entry is emptied before the item is disposed of, so code reached from DisposeFood
    // already finds the hand free. The index isn't checked here; callers pass one within HANDS.
    handItems[hand] = nullptr;
    if (held)
        Links().DisposeFood(*held);
}

// Removes one item at most: with the same food in both hands, only hand 0 is emptied.
void AssistantCharacter::RemoveItem(int item) {
    for (int i = 0; i < HANDS; ++i)
        if (handItems[i] && Links().FoodId(*handItems[i]) == item) {
            LeaveHand(i);
            ResetHandsAnimation();
            OnRemoveFood.Invoke();
            return;
        }
}

void AssistantCharacter::RemoveAllItem() {
    for (int i = 0; i < HANDS; ++i)
        if (handItems[i]) {
            LeaveHand(i);
            ResetHandsAnimation();
            // Raised once per item, so listeners hear two events when both hands were full.
            OnRemoveFood.Invoke();
        }
}

void AssistantCharacter::ThrowItem(int index) {
    // An empty hand or an index out of range ends here, before the throw is counted.
    if (!HandItem(index))
        return;
    Links().CountThrownItem();
    LeaveHand(index);
    OnRemoveFood.Invoke();
    ResetHandsAnimation();
}

void AssistantCharacter::ShowItems() {
    for (auto& held : handItems)
        SetActive(held, true);
}

// Hidden items are still carried: HeldCount ignores whether a child is active, so their hands stay
// occupied.
void AssistantCharacter::HideItems() {
    for (auto& held : handItems)
        SetActive(held, false);
}

void AssistantCharacter::ResetHandsAnimation() {
    if (!characterAnimator)
        return;
    // Reads the children of the hand and not handItems, so it has to run after an item was
    // attached or disposed of.
    auto holdsOne = [this](int i) {
        return i < static_cast<int>(hands.size()) && HeldCount(hands[i].Get()) == 1;
    };
    characterAnimator->SetBool("RightHand", holdsOne(1));
    characterAnimator->SetBool("LeftHand", holdsOne(0));
}

// --- bubbles

void AssistantCharacter::ThrowBubble(BubbleType type, int itemId) {
    if (!bubble)
        return;
    if (auto* audio = AudioController::Instance())
        audio->Vibrate();
    const glm::vec3 place = bubble->Position() - glm::vec3(0, 0, BUBBLE_DEPTH);
    // The entries of bubbleObject are templates. Each bubble gets its own copy under this
    // character, and a missing template gives no bubble.
    auto make = [&](size_t index) -> engine::Object* {
        if (index >= bubbleObject.size() || !bubbleObject[index])
            return nullptr;
        engine::Object* shown = engine::Engine::Get().Instantiate(*bubbleObject[index], &GetObject());
        shown->SetActive(true);
        shown->SetPosition(place);
        return shown;
    };
    engine::Object* shown = nullptr;
    bool isProduct = false;
    std::vector<std::pair<engine::Ref<engine::Renderer>, int>> orders;
    switch (type) {
    case BubbleType::FULLHAND:
        shown = make(0);
        // The full-hands message is held back on levels where items may not be thrown away.
        if (!LevelHasCondition(NO_THROW_CONDITION))
            if (auto* bus = MessageManager::Instance())
                bus->SendMessage(Message(KivMessageType::OnFullHand));
        break;
    case BubbleType::WORKING: shown = make(1); break;
    case BubbleType::MISSING:
        if (itemId > 0)
            shown = Links().SpawnProductById(itemId, GetObject());
        if (shown) {
            isProduct = true;
            CentrePictureOn(*shown, place);
            // The prop is drawn over the bubble it sits in, and given back its own order afterwards.
            auto* back = bubble->GetComponent<engine::Renderer>();
            std::vector<engine::Renderer*> renderers;
            shown->GetComponentsInChildren<engine::Renderer>(renderers, true);
            for (auto* r : renderers) {
                // The order is saved before it is raised. With the bubble at 10, a part at 3 goes
                // to 11 and a part at 14 stays at 14.
                orders.emplace_back(r, r->sortingOrder);
                if (back)
                    r->sortingOrder = std::max(r->sortingOrder, back->sortingOrder + 1);
            }
        }
        break;
    // The item id picks one of two pictures: 5 gives entry 3, 4 gives entry 2. abs is needed
    // because the remainder of a negative odd id is -1.
    case BubbleType::NOROOM: shown = make(2 + static_cast<size_t>(std::abs(itemId) % 2)); break;
    }
    if (!shown)
        return; // nothing to say (an item with no request picture): no empty bubble
    bubble->SetActive(true);
    StartAsync(BubbleLifetime(shown, isProduct, std::move(orders)));
}

// Holds references instead of plain pointers, since the picture or its renderers may be destroyed
// during the wait.
engine::Async<>
AssistantCharacter::BubbleLifetime(engine::Ref<engine::Object> shown, bool isProduct,
                                   std::vector<std::pair<engine::Ref<engine::Renderer>, int>> orders) {
    co_await engine::RealSeconds(BUBBLE_SECONDS);
    if (auto* o = shown.Get()) {
        if (isProduct) {
            // Orders go back before the product is disposed of, so a prop that is used again
            // wouldn't keep the raised ones.
            for (auto& [r, order] : orders)
                if (r)
                    r->sortingOrder = order;
            Links().DisposeProduct(*o);
        } else {
            engine::Engine::Get().Destroy(o);
        }
    }
    SetActive(bubble, false);
}

void AssistantCharacter::FailFeedback(BubbleType type, int itemId) {
    if (auto* audio = AudioController::Instance())
        audio->PlaySfx(errorHandClip, false, 0);
    // May be refused, for example during the clerk's greeting; the sound and the bubble come
    // regardless.
    PlayAnimation(FAIL, false);
    ThrowBubble(type, itemId);
}

// --- level life

int AssistantCharacter::BoostMultiplier() {
    return LevelHasBoost(BoostType::MoveSpeed) ? 2 : 1;
}

// Runs on enabling and on every reset, so the ring is made anew and the base speed follows the
// current helper. An originNavSpeed of 3.5 with a speedMult of 20 gives 4.2. The agent itself gets
// no new speed until ApplySpeed runs.
void AssistantCharacter::InitStat() {
    MakeRing(commandLength * commandRatio);
    navAgent = GetComponent<engine::NavAgent>();
    if (!spineTransform && characterAnimator)
        spineTransform = characterAnimator->object();
    moveSpeedBase = originNavSpeed * (1.0f + static_cast<float>(CurrentHelp().speedMult) / 100.0f);
    ResetHandsAnimation();
    const int skin = SelectedSkin();
    engine::SkeletonAnimation* figure = characterAnimator ? characterAnimator->skeleton() : nullptr;
    if (!figure && spineTransform)
        figure = spineTransform->GetComponent<engine::SkeletonAnimation>();
    // An index outside the list leaves the figure in the skin it has.
    if (figure && skin >= 0 && skin < static_cast<int>(skins.size()))
        figure->SetSkin(skins[skin]);
}

void AssistantCharacter::ApplySpeed() {
    if (!navAgent)
        return;
    const SkinModel* skin = CurrentSkin();
    navAgent->speed = AssistantSpeed(moveSpeedBase, Links().EnergyBuff(), BoostMultiplier(),
                                     skin ? skin->movementBonus : 0);
}

void AssistantCharacter::ShowTrails(bool energy, bool boost) {
    SetActive(fxEnergySpeed, energy);
    SetActive(FxBoostSpeed, boost);
}

void AssistantCharacter::ResetState() {
    RemoveAllItem();
    handItems = {};
    // Undoes the stop made by EndLevel; without it the agent would stay halted in the next level.
    if (navAgent)
        navAgent->isStopped = false;
    InitStat();
    PlayAnimation(IDLE, false);
    ShowTrails(false, false);
}

void AssistantCharacter::StopLoop() {
    if (loop_)
        StopRoutine(loop_);
    loop_ = {};
}

void AssistantCharacter::EndLevel() {
    // Tags are hidden while the commands can still be visited; once the ring is empty there is
    // nothing left to reach them through.
    ForEachQueued([](Command& c) {
        if (c.tag)
            c.tag->HideTag();
    });
    EmptyRing();
    activeCommand.reset();
    StopLoop();
    if (navAgent) {
        // Heading for its own position drops the old target, so the agent doesn't resume that walk
        // when it is released. The speed returns to the base, without buff, boost or skin bonus.
        navAgent->SetDestination(glm::vec2(GetObject().Position()));
        navAgent->isStopped = true;
        navAgent->speed = moveSpeedBase;
    }
}

engine::Routine AssistantCharacter::GoToOriginPos() {
    // Lifts the hold of a win or lose pose, which would otherwise swallow both RUN and IDLE below.
    currentAnim.clear();
    // A reference tested again after every frame, because the agent may be gone by the time the
    // routine resumes.
    auto agent = navAgent;
    if (!agent)
        co_return;
    agent->speed = HOME_SPEED;
    if (Flat(GetObject().Position(), originPosition) > ARRIVE_DISTANCE)
        PlayAnimation(RUN, false);
    agent->SetDestination(glm::vec2(originPosition));
    // Home, or as near as the floor lets it get.
    while (agent && Flat(GetObject().Position(), originPosition) > ARRIVE_DISTANCE &&
           (agent->hasPath() || agent->isStopped))
        co_await engine::NextFrame();
    if (agent)
        agent->speed = originNavSpeed;
    PlayAnimation(IDLE, false);
}

void AssistantCharacter::Handle(const Message& message) {
    switch (message.type) {
    case KivMessageType::OnGameStart:
        // Ends an earlier loop first, so that two loops never take commands from the same ring.
        StopLoop();
        loop_ = StartRoutine(PlayerLoop());
        break;
    case KivMessageType::OnGamePlay:
        ApplySpeed();
        SetActive(FxBoostSpeed, BoostMultiplier() >= 2);
        break;
    case KivMessageType::OnActivateEnergyBuff: {
        ApplySpeed();
        const bool begun = BuffState(message) == 1;
        // During the buff only the energy trail shows. When the buff ends, the boost trail returns
        // if the level still has the speed boost.
        ShowTrails(begun, !begun && BoostMultiplier() == 2);
        break;
    }
    case KivMessageType::OnGameEnd: EndLevel(); break;
    case KivMessageType::OnWinGame: PlayAnimation(WIN, false); break;
    case KivMessageType::OnLoseGame: PlayAnimation(LOSE, false); break;
    case KivMessageType::OnGoToHomeScreen:
        if (homeRun_)
            StopRoutine(homeRun_);
        homeRun_ = StartRoutine(GoToOriginPos());
        break;
    default: break;
    }
}

void AssistantCharacter::Subscribe(bool on) {
    auto* bus = MessageManager::Instance();
    if (!bus)
        return;
    for (auto kind : kSubscribed)
        on ? bus->AddSubcriber(kind, this) : bus->RemoveSubcriber(kind, this);
}

void AssistantCharacter::OnEnable() {
    Subscribe(true);
    InitStat();
    SetActive(FxBoostSpeed, false);
    SetActive(fxEnergySpeed, false);
    SetActive(fxWarp, false);
    // Where the object stands when enabled becomes the home that GoToOriginPos runs back to.
    originPosition = GetObject().Position();
}

void AssistantCharacter::OnDisable() {
    Subscribe(false);
    // The ids are forgotten, so a later start doesn't try to stop a routine from before the
    // disabling.
    loop_ = {};
    homeRun_ = {};
}

} // namespace brellow

/*
 * Drives the level HUD and the two kinds of boost button from state held by the game's
 * controllers. Enabling PlayState runs HudStart, which starts the level loop unless it is already
 * running and flags a redraw; Update then calls Refresh about once per game second. The hat and
 * candy handlers change rooms, stations and guests directly and leave the owned count alone, which
 * BoostInGameScript::OnClick spends. BoostScript edits the shared pick list in
 * LevelDataController. Both button classes read owned counts from DataController and redraw on
 * OnDataChange, and they hand purchases to the hook kept in LevelScreenServices.
 */
#include "screens/level/play_state.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/text/localization.h"
#include "engine/tween/tween.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/boost_data.h"
#include "foundation/tables/level_data_controller.h"
#include "simulation/energy/energy_buff_controller.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/customer_factory.h"
#include "simulation/level/game_controller.h"
#include "simulation/rooms/rest_room.h"
#include "simulation/stations/machine_base.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace brellow {

namespace {
// The function-local static is built on first use, so code that runs during start-up can fill the
// hooks without depending on the initialization order of other files.
LevelScreenServices& Links() {
    static LevelScreenServices services;
    return services;
}

void SetShown(const engine::Ref<engine::Object>& object, bool shown) {
    if (auto* o = object.Get())
        o->SetActive(shown);
}

bool Has(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The picks live in LevelDataController rather than in the toggles, so toggles on different
// screens for the same boost agree.
bool Picked(BoostType type) {
    auto* levels = LevelDataController::Instance();
    return levels && std::find(levels->boosts.begin(), levels->boosts.end(), type) != levels->boosts.end();
}

// Missing save data counts as owning none, so callers need no check of their own before comparing
// or printing the number.
int Owned(BoostType type) {
    auto* data = DataController::Instance();
    return data && data->HasGameData() ? data->GetBoostQuantity(type) : 0;
}

bool BoostUnlocked(BoostType type) {
    auto* boosts = BoostDataController::Instance();
    return boosts && boosts->IsBoostUnlocked(static_cast<int>(type));
}

void Sfx(const std::string& clip) {
    if (auto* audio = AudioController::Instance(); audio && !clip.empty())
        audio->PlaySfx(clip, false, 0);
}
} // namespace

LevelScreenServices& LevelScreens() {
    return Links();
}

// Assigns empty hooks into the same object, so references obtained earlier from LevelScreens()
// stay valid and see the cleared hooks.
void ResetLevelScreenServices() {
    Links() = {};
}

std::string FormatRemainTime(float seconds) {
    // NaN, infinity and negative times become 0 before the cast, because converting a non-finite
    // float to int is undefined. 65.9 truncates to 65, giving 1 minute and a rest of 5, which the
    // padding turns into "1:05".
    const int whole = std::isfinite(seconds) && seconds > 0 ? static_cast<int>(seconds) : 0;
    const int minutes = whole / 60, rest = whole % 60;
    return std::to_string(minutes) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

std::string BoostCountText(int count) {
    if (count <= 0)
        return "+";
    if (count > 100)
        return "99+";
    return std::to_string(count);
}

// --- the HUD

engine::Object* PlayState::targetIcon() const {
    auto* icon = objectiveIcon.Get();
    return icon ? &icon->GetObject() : nullptr;
}

void PlayState::OnEnable() {
    // Paired with the removal in OnDisable, so a hidden HUD gets no tutorial messages.
    if (auto* bus = MessageManager::Instance())
        bus->AddSubcriber(KivMessageType::OnCompleteTutorial, this);
    HudStart();
}

void PlayState::OnDisable() {
    if (auto* bus = MessageManager::Instance())
        bus->RemoveSubcriber(KivMessageType::OnCompleteTutorial, this);
    // Pausing sets isPause before the state changes, so isPlaying survives that exit and HudStart
    // will not start the loop again. Leaving in another way clears it, and the next activation
    // starts a new loop.
    if (!isPause)
        isPlaying = false;
    SetShown(handSlots, false);
}

// Records the mask's full size, which Refresh scales from. OnEnable may have run HudStart before
// this, hence started_, which tells HudStart that the stored size can be restored.
void PlayState::Start() {
    if (auto* rect = mask.Get()) {
        originMaskWidth = rect->sizeDelta.x;
        originMaskHeight = rect->sizeDelta.y;
    }
    started_ = true;
    // Makes the next Update redraw with the size just captured, since an earlier Refresh would
    // have skipped the bar while the width was still 0.
    timeStamp_ = engine::Engine::Get().time().time - 1;
    refreshDue_ = true;
}

void PlayState::Handle(const Message& message) {
    if (message.type == KivMessageType::OnCompleteTutorial)
        SetShown(pauseBtn, true);
}

void PlayState::HudStart() {
    auto* levels = LevelDataController::Instance();
    const LevelData* level = levels ? levels->currentLevel : nullptr;
    SetShown(pauseBtn, true);
    if (level) {
        // The icon is changed for an objective id inside the sprite list; with another id it keeps
        // its present picture.
        if (auto* icon = objectiveIcon.Get();
            icon && level->objectiveId >= 0 && level->objectiveId < static_cast<int>(objectiveSprites.size()))
            icon->SetSprite(objectiveSprites[static_cast<size_t>(level->objectiveId)]);
        if (auto* label = objective.Get())
            label->SetText(std::to_string(level->objective));
        // The index in the list is the condition id, so the order of the objects in the scene must
        // match the ids in the level data.
        for (size_t i = 0; i < conditions.size(); ++i)
            SetShown(conditions[i], Has(level->conditions, static_cast<int>(i)));
    }
    // Hidden on each activation; Refresh shows it again if the goal is already met.
    SetShown(progressFull, false);

    // First activation for a level. Coming back from pause skips this block, which keeps both the
    // running loop and the energy buff's progress.
    if (!isPlaying) {
        if (auto* game = GameController::Instance())
            game->StartGameLoop();
        isPlaying = true;
        auto& engine = engine::Engine::Get();
        const int passed = levels ? levels->GetCurrentTotalPassedLevel() : 0;
        // The instance check keeps a second bar from being made when one is already present from
        // an earlier level.
        if (passed >= ENERGY_BUFF_FROM && !EnergyBuffController::Instance())
            if (auto* bar = energyBuffCanvas.Get()) {
                auto* copy = engine.Instantiate(*bar, nullptr);
                copy->SetActive(true);
                if (auto* buff = copy->GetComponentInChildren<EnergyBuffController>())
                    buff->PlayState = &GetObject();
            }
        // Looked up again after the creation above, so that a bar registered there and one left
        // from before go through the same reset.
        if (auto* buff = EnergyBuffController::Instance())
            buff->ResetEnergyBuff();
    }

    for (auto* button : {hatIcon.Get(), candyIcon.Get()})
        if (button)
            button->InitButton();
    SetShown(handSlots, true);
    // Brings the bar back to full size before Refresh scales it again. On the very first
    // activation nothing has been captured yet, so the size from the scene must stay.
    if (started_ && originMaskWidth != 0)
        if (auto* rect = mask.Get())
            rect->sizeDelta = {originMaskWidth, originMaskHeight};
    isPause = false;
    // The first frame refreshes.
    timeStamp_ = engine::Engine::Get().time().time - 1;
    // The stamp alone is not enough: it lies exactly 1 second back, and Update asks for more than
    // 1, so with game time standing still the redraw would never come.
    refreshDue_ = true;
}

void PlayState::Update() {
    if (refreshDue_ || engine::Engine::Get().time().time - timeStamp_ > 1)
        Refresh();
}

void PlayState::Refresh() {
    // Stamped before the checks below, while refreshDue_ is cleared after them: if no level is
    // loaded yet, the flag stays up and Update tries again on the next frame.
    timeStamp_ = engine::Engine::Get().time().time;
    auto* game = GameController::Instance();
    if (!game || !game->currentLevel)
        return;
    refreshDue_ = false;
    const float remain = game->RemainTime();
    if (auto* label = timeCountDown.Get())
        label->SetText(FormatRemainTime(remain));
    if (auto* label = customerCountDown.Get()) {
        auto* factory = CustomerFactory::Instance();
        const int spawned = factory ? factory->totalSpawnedCustomer : 0;
        // Counts guests who have not been spawned yet, not those still inside: with 20 in total
        // and 8 spawned it shows 12. The floor at 0 covers more spawns than the total.
        label->SetText(std::to_string(std::max(0, game->TotalCustomers() - spawned)));
    }
    const int gain = game->GetObjectiveGain();
    if (auto* label = objectiveProgress.Get())
        label->SetText(std::to_string(gain));
    const int target = game->currentLevel->objective;
    // Width is proportional to progress: a 200-wide bar at 3 of 12 becomes 50 wide. A target of 0
    // or less shows a full bar instead of dividing by it, and a width of 0 means Start has not
    // captured the size.
    if (auto* rect = mask.Get(); rect && originMaskWidth != 0)
        rect->sizeDelta = {target > 0 ? originMaskWidth * float(gain) / float(target) : originMaskWidth,
                           originMaskHeight};
    const float total = game->TotalTime();
    // Share of the time already used, clamped because time can be added or run over. With 120
    // seconds in total and 90 left it is 0.25, so the clock is a quarter filled and the hand is
    // turned by -90 degrees.
    const float spent = total > 0 ? std::clamp(1 - remain / total, 0.0f, 1.0f) : 0;
    if (auto* fill = clockForeground.Get())
        fill->SetFillAmount(spent);
    if (auto* hand = clockHand.Get())
        hand->transform.localRotation = -360 * spent;
    // The activeSelf check makes the sound and the pop happen once when the goal is reached, not
    // on each redraw that follows.
    if (auto* full = progressFull.Get(); full && gain >= target && !full->activeSelf()) {
        PlaySound(objtiveCompletedClip);
        full->SetActive(true);
        engine::TweenScale(*full, 1.0f, 0.35f).Ease(engine::Ease::OutBack);
    }
}

void PlayState::PlaySound(const std::string& clip) const {
    Sfx(clip);
}

void PlayState::OnClickPause() {
    // Must be set before EnterState: the switch can disable this HUD at once, and OnDisable reads
    // the flag to decide whether the level is still being played.
    isPause = true;
    auto* game = GameController::Instance();
    if (auto* machine = game ? game->mainStateMachine.Get() : nullptr)
        machine->EnterState("PauseState");
}

void PlayState::OnClickMagicBtn(int requireAmount) {
    // With requireAmount 0 a player needs at least one. With -1 an owned count of 0 still passes,
    // which is how the second-chance screen fires the effect as a gift.
    if (Owned(BoostType::Magic) <= requireAmount)
        return;
    auto& engine = engine::Engine::Get();
    std::set<int> roomIds;
    for (auto* room : engine.FindObjectsOfType<RestRoom>()) {
        // Ids of rest rooms are collected whether dirty or not, so the station loop below skips a
        // station sharing such an id and leaves clean rooms untouched.
        roomIds.insert(room->id);
        if (room->state == RoomState::Dirt) {
            room->CompleteWork();
            SpawnItemProp(hatProp, room->GetObject().Position() + glm::vec3(0, 1, -1));
        }
    }
    for (auto* station : engine.FindObjectsOfType<MachineBase>()) {
        if (roomIds.count(station->id) || !station->isMachineUnlocked)
            continue;
        station->CompleteWork();
        SpawnItemProp(hatProp, station->GetObject().Position() + glm::vec3(0, 1, -1));
    }
    PlaySound(useItemClip);
}

void PlayState::OnClickCandyBtn(int requireAmount) {
    if (Owned(BoostType::Candy) <= requireAmount)
        return;
    auto& engine = engine::Engine::Get();
    // Guests who have barely begun to wait are left out, so they get neither the icon nor the
    // animation change.
    for (auto* guest : engine.FindObjectsOfType<CustomerController>()) {
        if (guest->timeEslapse <= CANDY_MIN_WAIT)
            continue;
        guest->PlayAnimation("Idle", false);
        SpawnItemProp(candyProp, guest->GetObject().Position() + glm::vec3(0, 1.25f, -1));
        guest->timeEslapse = 0;
        guest->isLike = true;
    }
    // A seated guest's waiting time is kept by the room, not by the guest, so it takes a second
    // pass over the rooms to reset it.
    for (auto* room : engine.FindObjectsOfType<RestRoom>()) {
        auto* seated = room->currentCustomer.Get();
        auto* guest = seated ? seated->GetComponent<CustomerController>() : nullptr;
        if (!guest)
            continue;
        guest->isLike = true;
        // The idle animation is restored just when the room was counting a wait; the like mark and
        // the icon go to a seated guest in either case.
        if (room->timeWaitEslapse > 0) {
            guest->PlayAnimation("Idle", false);
            room->timeWaitEslapse = 0;
        }
        SpawnItemProp(candyProp, seated->Position() + glm::vec3(0, 1.25f, -1));
    }
    PlaySound(useItemClip);
}

void PlayState::SpawnItemProp(const engine::Ref<engine::Object>& prop, glm::vec3 position) {
    auto* original = prop.Get();
    if (!original)
        return;
    auto& engine = engine::Engine::Get();
    auto* copy = engine.Instantiate(*original, nullptr);
    copy->SetActive(true);
    copy->SetPosition(position);
    copy->transform.localRotation = 0;
    // Starts at no size so that the scale tween makes it grow out of the spot.
    copy->transform.localScale = {0, 0, 1};
    engine::TweenScale(*copy, 1.0f, PROP_RISE).Ease(engine::Ease::EaseOut);
    engine::TweenPosition(*copy, position + glm::vec3(0, 1, 0), PROP_RISE).Ease(engine::Ease::EaseOut);
    // Colours are set on the copy's own sprites, including those in inactive children, so the
    // template keeps its look.
    std::vector<engine::SpriteRenderer*> sprites;
    copy->GetComponentsInChildren<engine::SpriteRenderer>(sprites, true);
    for (auto* sprite : sprites) {
        sprite->color = engine::Color::White();
        engine::TweenAlpha(*sprite, 0.75f, PROP_RISE).Ease(engine::Ease::EaseOut);
    }
    // The timer ends before the tweens do (0.55 against 0.75 seconds), so the icon vanishes while
    // still moving. The reference is checked again then, because the copy may already have been
    // destroyed, for instance with its level.
    engine::Ref<engine::Object> alive = copy;
    engine::Tween::Timer(copy, PROP_LIFE).OnComplete([alive] {
        if (auto* o = alive.Get())
            engine::Engine::Get().Destroy(o);
    });
}

// --- the in-level boost button

void BoostInGameScript::OnEnable() {
    // Drawn before subscribing because the count may have changed while the button was hidden and
    // heard no messages.
    ShowBoostQuantity();
    if (auto* bus = MessageManager::Instance())
        bus->AddSubcriber(KivMessageType::OnDataChange, this);
}

void BoostInGameScript::OnDisable() {
    if (auto* bus = MessageManager::Instance())
        bus->RemoveSubcriber(KivMessageType::OnDataChange, this);
}

void BoostInGameScript::Handle(const Message& message) {
    if (message.type == KivMessageType::OnDataChange)
        ShowBoostQuantity();
}

void BoostInGameScript::InitButton() {
    // Called from PlayState::HudStart, not from this button's own OnEnable: a button that was
    // switched off could not switch itself on again.
    GetObject().SetActive(BoostUnlocked(type));
}

void BoostInGameScript::ShowBoostQuantity() {
    auto* label = count.Get();
    if (!label)
        return;
    const int owned = Owned(type);
    // The lone "+" is drawn at double size, 60 with the default of 30, and the digits go back to
    // the plain size.
    label->fontSize = owned <= 0 ? size * 2 : size;
    label->SetText(BoostCountText(owned));
}

void BoostInGameScript::OnClick() {
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData())
        return;
    if (data->GetBoostQuantity(type) <= 0) {
        if (Links().buyBoost) {
            // The level freezes while the purchase popup is open; the close callback sets it going
            // again, so whoever fills the hook must call it on closing.
            engine::Engine::Get().time().timeScale = 0;
            Links().buyBoost(type, [] { engine::Engine::Get().time().timeScale = 1; });
        } else {
            engine::LogInfo("hud: boosts can't be bought in this hotel yet");
        }
    } else {
        data->UseBoost(type);
        ShowBoostQuantity();
        Sfx(audioClip);
        // Runs on real time, so the tap is answered visibly even if the game's time scale is 0.
        engine::TweenScale(GetObject(), 1.15f, 0.1f).Realtime().Loop(2, true);
    }
    data->SaveData();
}

// --- the boost toggle

std::string BoostUnlockLevelText(const std::string& unlock) {
    // "hotel_level": the player reads levels by their number in the hotel, as the level ribbon does.
    const auto cut = unlock.find('_');
    // "1_4" gives "4"; a text without an underscore is returned whole.
    return cut == std::string::npos ? unlock : unlock.substr(cut + 1);
}

bool BoostScript::Unlocked() const {
    return BoostUnlocked(type);
}

void BoostScript::OnEnable() {
    if (auto* bus = MessageManager::Instance())
        bus->AddSubcriber(KivMessageType::OnDataChange, this);
    // Remembers what was picked when the screen opened. On the pause screen OnClick refuses to
    // unpick such a boost, whereas one added during that visit can still be taken back.
    isLocked = Picked(type);
    if (auto* b = button.Get())
        b->SetInteractable(Unlocked());
    // Set before the first draw so that merely opening the screen does not look like a change and
    // play the pop.
    wasSelected_ = Picked(type);
    SetDisplayState();
}

void BoostScript::OnDisable() {
    if (auto* bus = MessageManager::Instance())
        bus->RemoveSubcriber(KivMessageType::OnDataChange, this);
}

void BoostScript::Handle(const Message& message) {
    if (message.type == KivMessageType::OnDataChange)
        SetDisplayState();
}

void BoostScript::SetDisplayState() {
    const bool unlocked = Unlocked();
    const bool selected = Picked(type);
    SetShown(content, unlocked);
    SetShown(effect, unlocked && selected);
    const int owned = Owned(type);
    if (auto* label = txtAmount.Get())
        label->SetText(owned <= 0 ? "+" : std::to_string(owned));
    if (auto* label = unlockText.Get())
        label->GetObject().SetActive(!unlocked);
    auto* picture = image.Get();
    if (!unlocked) {
        if (picture && !boostDisableSprite.empty())
            picture->SetSprite(boostDisableSprite);
        // With the fallback words and an unlock of "1_4" the label reads "Level 4 Unlock".
        if (auto* label = unlockText.Get()) {
            auto* loc = engine::Localization::Current();
            auto* boosts = BoostDataController::Instance();
            const BoostData* record = boosts ? boosts->GetBoostData(static_cast<int>(type)) : nullptr;
            label->SetText((loc ? loc->Get("level", "Level") : "Level") + " " +
                           BoostUnlockLevelText(record ? record->unlock : "") + " " +
                           (loc ? loc->Get("unlock", "Unlock") : "Unlock"));
        }
        // A locked boost shows neither tick nor amount, and returning here keeps the code below
        // from putting them back.
        SetShown(tickItem, false);
        SetShown(amountItem, false);
        return;
    }
    if (picture) {
        const std::string& sprite = selected ? boostSelectSprite : boostDefaultSprite;
        if (!sprite.empty())
            picture->SetSprite(sprite);
    }
    SetShown(tickItem, selected);
    SetShown(amountItem, !selected);
    // Redraws also come from OnDataChange, so the pop is tied to a real change of the pick.
    // Picking swells from 0.85 to 1, unpicking settles from 1.1, in real time because the game may
    // be paused.
    if (selected != wasSelected_) {
        // "on" and "off": the toggle pops as it changes.
        GetObject().transform.localScale = {selected ? 0.85f : 1.1f, selected ? 0.85f : 1.1f, 1};
        engine::TweenScale(GetObject(), 1.0f, 0.25f).Ease(engine::Ease::OutBack).Realtime();
    }
    wasSelected_ = selected;
}

void BoostScript::OnClick() {
    if (!Unlocked())
        return;
    if (boostState && isLocked)
        return;
    auto* levels = LevelDataController::Instance();
    if (!levels)
        return;
    Sfx(clickClip);
    auto& picked = levels->boosts;
    // Unpicking is tried before the owned count is looked at, so a picked boost can be dropped
    // even when none is left. Picking merely adds to the list; nothing is spent here.
    if (auto at = std::find(picked.begin(), picked.end(), type); at != picked.end()) {
        picked.erase(at);
    } else if (Owned(type) <= 0) {
        // The close callback is empty because this toggle does not stop time; a changed count
        // arrives through OnDataChange.
        if (Links().buyBoost)
            Links().buyBoost(type, {});
        else
            engine::LogInfo("boosts can't be bought in this hotel yet");
    } else {
        picked.push_back(type);
    }
    SetDisplayState();
}

} // namespace brellow

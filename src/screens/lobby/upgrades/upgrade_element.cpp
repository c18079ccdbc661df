/*
 * Runs one row's delivery from purchase to arrival. Upgrade stamps the start in the save and
 * starts UpgradeCoroutine, which counts the wait down frame by frame, then writes the new level
 * and tells the parent screen. The saved stamp is the lasting record and waitTime_ only the
 * working countdown: OnDisable may drop the countdown because OnEnable reads the stamp and works
 * out the wait again. A purchase, a watched video or the screen shortens a delivery by lowering
 * waitTime_, and the coroutine's loop notices that.
 */
#include "screens/lobby/upgrades/upgrade_element.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "engine/tween/tween.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/services.h"
#include "foundation/util/utils.h"
#include "monetization/ads/ads_controller.h"
#include "screens/lobby/upgrades/upgrade_panel_state.h"
#include "screens/lobby/upgrades/upgrade_rules.h"

#include <algorithm>

namespace brellow {

namespace {
constexpr const char* ARRIVAL_CLIP = "sound/effects/upgrade";

void SetShown(const engine::Ref<engine::Object>& object, bool shown) {
    if (auto* o = object.Get())
        o->SetActive(shown);
}

// Null also when the controller exists but holds no game data, so one check covers every use of
// gameData().
DataController* Data() {
    auto* data = DataController::Instance();
    return data && data->HasGameData() ? data : nullptr;
}

bool InstantUpgrade() {
    auto* data = Data();
    return data && data->HaveUnlockInstantUpgrade();
}
} // namespace

ItemData* UpgradeElement::Item() const {
    auto* hotels = HotelDataController::Instance();
    return hotels ? hotels->GetItemDataById(id) : nullptr;
}

std::string UpgradeElement::ElementName() const {
    return elementName ? elementName.Get()->text : std::string();
}

UpgradePanelState* UpgradeElement::Screen() const {
    return GetObject().GetComponentInParent<UpgradePanelState>();
}

// --- lifetime

void UpgradeElement::Awake() {
    // The screen finds rows by this number and not by their position in its own list; the two may
    // differ when it leaves out inactive rows.
    elementID = GetObject().SiblingIndex();
}

void UpgradeElement::OnEnable() {
    if (auto* bus = MessageManager::Instance())
        bus->AddSubcriber(KivMessageType::OnBuyIAP, this);
    // Read before the coroutine starts, since the coroutine's first test is on this stamp.
    timeStamp = LargestStamp();
    StartRoutine(UpgradeCoroutine());
    InitiateElement();
}

void UpgradeElement::OnDisable() {
    if (auto* bus = MessageManager::Instance())
        bus->RemoveSubcriber(KivMessageType::OnBuyIAP, this);
    SetShown(selection, false);
    // Stopping the countdown loses nothing: the start stays in the save, and the next OnEnable
    // counts the hidden time as well.
    StopAllRoutines();
}

// The latest saved start among this item and its additional items, 0 without game data. An own
// stamp of 0 beside an additional item's 5000 gives 5000.
double UpgradeElement::LargestStamp() const {
    auto* data = Data();
    if (!data)
        return 0;
    double largest = 0;
    auto take = [&](int itemId) {
        if (const ItemState* state = data->gameData().GetItem(itemId))
            largest = std::max(largest, state->timeStamp);
    };
    take(id);
    for (int other : additionalIds)
        take(other);
    return largest;
}

// The message may concern another purchase, so the unlock itself is checked. A wait of 0 ends the
// coroutine's loop, which then hands the level over as usual.
void UpgradeElement::Handle(const Message& message) {
    if (message.type == KivMessageType::OnBuyIAP && InstantUpgrade())
        waitTime_ = 0;
}

// On return to the game the wait is taken anew from the saved start, because the per-frame
// countdown need not have covered the time away. A hidden row is skipped: OnEnable does this for
// it.
void UpgradeElement::OnApplicationPause(bool paused) {
    if (paused || !GetObject().activeInHierarchy())
        return;
    auto* data = Data();
    ItemData* item = Item();
    if (!data || !item)
        return;
    if (const ItemState* state = data->gameData().GetItem(id))
        timeStamp = state->timeStamp;
    const int level = data->GetItemLevel(id);
    if (level < item->HighestLevel())
        waitTime_ = static_cast<float>(DeliveryWaitSeconds(*item, level, timeStamp, Utils::Now()));
}

// --- what the row shows

void UpgradeElement::InitiateElement() {
    ItemData* item = Item();
    auto* data = Data();
    if (!item) {
        engine::LogErrorF("{}: item {} is in no hotel table", GetObject().Path(), id);
        return;
    }
    if (auto* name = elementName.Get())
        name->SetText(ItemName(*item));
    const int level = data ? data->GetItemLevel(id) : 1;
    auto* levels = LevelDataController::Instance();
    const LevelData* current = levels ? levels->currentLevel : nullptr;
    const int hotel = current ? current->chapter : 1;
    const int levelId = current ? current->id : 1;
    // Items of earlier hotels are open; in the current hotel the level id must be past `unlock`.
    // With unlock 4 the row is locked at level 4 and opens at level 5, the number the label below
    // prints.
    isUnlocked = item->hotelId < hotel || (item->hotelId == hotel && item->unlock < levelId);
    // The shorter list sets the limit: 4 prices and 3 pictures give 3. The screen relies on this
    // when it reads the price at index `level` for any level below maxLevel.
    maxLevel =
        std::min(static_cast<int>(item->upgradePrices.size()), static_cast<int>(elementSprites.size()));
    if (auto* text = unlockText.Get()) {
        auto* words = engine::Localization::Current();
        const std::string unlockAt =
            words ? words->Get("unlock_at_level", "Unlocks at level") : "Unlocks at level";
        text->SetText(unlockAt + " " + std::to_string(item->unlock + 1));
    }
    for (size_t i = 0; i < upgradeStars.size(); ++i)
        SetShown(upgradeStars[i], static_cast<int>(i) < maxLevel);
    for (size_t i = 0; i < upgradeLevels.size(); ++i)
        SetShown(upgradeLevels[i], isUnlocked && static_cast<int>(i) < level);
    if (auto* icon = elementIcon.Get(); icon && !elementSprites.empty()) {
        // Entry L - 1 holds level L, so level 0 is lifted to 1 and a level beyond the pictures
        // keeps the last one. A locked row shows the first picture.
        const int shown = isUnlocked ? std::clamp(level, 1, static_cast<int>(elementSprites.size())) : 1;
        icon->SetSprite(elementSprites[static_cast<size_t>(shown - 1)]);
    }
    SetShown(unlockPanel, isUnlocked);
    SetShown(mask, !isUnlocked);
    if (auto* text = unlockText.Get())
        text->GetObject().SetActive(!isUnlocked);
    if (auto* b = button.Get())
        b->SetInteractable(isUnlocked);
    auto* hotels = HotelDataController::Instance();
    const int recommended = hotels ? hotels->GetItemRecommendLevel(id, hotel, levelId) : 1;
    SetShown(recommmend, isUnlocked && level < recommended);
}

// A locked row stays unmarked even when the screen selects it.
void UpgradeElement::Select(bool active) {
    SetShown(selection, active && isUnlocked);
}

void UpgradeElement::ShowDelivery(bool onItsWay) {
    SetShown(truckIcon, onItsWay);
    if (auto* icon = elementIcon.Get())
        icon->GetObject().SetActive(!onItsWay);
}

// --- the delivery

engine::Routine UpgradeElement::UpgradeCoroutine() {
    if (timeStamp < UpgradeRules::NO_DELIVERY)
        co_return;
    auto* data = Data();
    ItemData* item = Item();
    if (!data || !item)
        co_return;
    const int level = data->GetItemLevel(id);
    if (level < item->HighestLevel()) {
        // Worked out from the start time, so time spent with the row hidden counts. If nothing is
        // left, the loop below is skipped and the level is handed over at once.
        waitTime_ = static_cast<float>(DeliveryWaitSeconds(*item, level, timeStamp, Utils::Now()));
        if (InstantUpgrade())
            waitTime_ = 0;
        ShowDelivery(waitTime_ > 0);
        while (waitTime_ > 0) {
            co_await engine::NextFrame();
            // Unscaled time keeps a paused or slowed game clock from stretching the delivery.
            waitTime_ -= static_cast<float>(engine::Engine::Get().time().unscaledDeltaTime);
        }
        ShowDelivery(false);
        // The flag goes down here so that the lobby's popup does not announce a level the player
        // has just seen arrive.
        Preferences().SetInt(DeliveryFlagKey(id), 0);
        data->SetItemLevel(id, level + 1);
        // Must be cleared together with the level gain and before the save: a stamp left standing
        // would count as a running delivery at the next OnEnable and raise the level again.
        data->SetItemStamp(id, 0);
        data->SaveData();
    }
    // The arrival: a pop on the row, the items that rise with this one, and the row selected.
    timeStamp = 0;
    if (auto* prefab = upgradeEffectPrefab.Get()) {
        auto& engine = engine::Engine::Get();
        engine::Object* pop = engine.Instantiate(*prefab, &GetObject());
        pop->SetActive(true);
        // The timer holds a Ref because the pop is a child of the row and can be gone before the
        // timer ends.
        engine::Ref<engine::Object> popRef = pop;
        engine::Tween::Timer(pop, EFFECT_LIFE).Realtime().OnComplete([popRef] {
            if (auto* p = popRef.Get())
                engine::Engine::Get().Destroy(p);
        });
    }
    if (auto* audio = AudioController::Instance())
        audio->PlaySound(ARRIVAL_CLIP);
    SetAdditionalItemLevel();
    // Set before the screen is told, since its selection code reads WaitTime() to choose between
    // the buy and finish buttons.
    waitTime_ = 0;
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(Message(KivMessageType::OnDataChange));
    if (auto* screen = Screen()) {
        screen->LevelArrived();
        screen->OnClickElement(elementID);
    }
}

void UpgradeElement::SetAdditionalItemLevel() {
    auto* data = Data();
    auto* hotels = HotelDataController::Instance();
    if (!data || !hotels)
        return;
    for (int other : additionalIds) {
        const ItemData* item = hotels->GetItemDataById(other);
        const int level = data->GetItemLevel(other);
        if (!item || level >= item->HighestLevel())
            return;
        data->SetItemLevel(other, level + 1);
        // LargestStamp reads this stamp too, so one left here would restart the row's delivery.
        data->SetItemStamp(other, 0);
        data->SaveData();
    }
}

// Takes no payment; the caller settles the price first. The start and the raised delivery flag are
// saved before the countdown begins, so the delivery survives the game being closed right after.
void UpgradeElement::Upgrade() {
    auto* data = Data();
    ItemData* item = Item();
    if (!data || !item)
        return;
    const double now = Utils::Now();
    const int level = data->GetItemLevel(id);
    timeStamp = now;
    data->SetItemStamp(id, timeStamp);
    Preferences().SetInt(DeliveryFlagKey(id), 1);
    data->SaveData();
    if (auto& notice = Upgrades().scheduleNotice) {
        auto* words = engine::Localization::Current();
        const std::string title = words ? words->Get("noti_tittle_2", "Your delivery is here!") : "";
        const std::string body = engine::FormatText(
            words ? words->Get("noti_des_2", "The new {0} has arrived. Come and see!") : "{0}",
            {ItemName(*item)});
        // Holds seconds despite its name, as it is added to `now`. Entry `level` is the step to
        // level + 1: an entry of 10 puts the notice 600 seconds ahead.
        const double minutes =
            level < item->HighestLevel()
                ? item->upgradeDuration[static_cast<size_t>(level)] * UpgradeRules::SECONDS_PER_MINUTE
                : 0;
        notice(UpgradePanelState::NOTICE_ID, "news_channel2", title, body, now + minutes);
    }
    // An earlier coroutine has to end first, or two loops would both lower waitTime_ and each hand
    // over a level.
    StopAllRoutines();
    StartRoutine(UpgradeCoroutine());
}

// Moves the saved start and the running countdown by the same amount, so both agree after a
// reopening. With 2400 s left, 600 remain; with 1000 left the wait falls to -800 and the level
// arrives at the loop's next check.
void UpgradeElement::ReduceTimeUpgrade() {
    auto* data = Data();
    if (!data)
        return;
    if (ItemState* state = data->gameData().GetItem(id)) {
        state->timeStamp -= UpgradeRules::VIDEO_CUT;
        timeStamp = state->timeStamp;
    }
    waitTime_ -= static_cast<float>(UpgradeRules::VIDEO_CUT);
    if (auto* ads = AdsController::Instance())
        ads->OnWatchAdsCompleted(adsName);
    data->SaveData();
}

// --- the row's button

void UpgradeElement::OnClick() {
    if (auto* screen = Screen())
        screen->OnClickElement(elementID);
    Pulse();
}

void UpgradeElement::Pulse() {
    engine::Object& self = GetObject();
    // Removes a pulse still under way, so that a quick second press does not leave two sets of
    // tweens writing the same scale.
    engine::Tween::KillAll(&self);
    auto* raw = &self;
    const glm::vec3 rest{1, 1, 1};
    auto set = [raw](const glm::vec3& v) { raw->transform.localScale = v; };
    engine::Tween::To<glm::vec3>(raw, rest, rest * PULSE_UP, PULSE_UP_TIME, set).Realtime();
    // The delays chain the three steps: up until 0.15 s, down until 0.30 s, and back to exactly 1
    // at 0.40 s.
    engine::Tween::To<glm::vec3>(raw, rest * PULSE_UP, rest * PULSE_DOWN, PULSE_DOWN_TIME, set)
        .Delay(PULSE_UP_TIME)
        .Realtime();
    engine::Tween::To<glm::vec3>(raw, rest * PULSE_DOWN, rest, PULSE_BACK_TIME, set)
        .Delay(PULSE_UP_TIME + PULSE_DOWN_TIME)
        .Realtime();
}

const UpgradeElement* FindUpgradeRow(const std::vector<std::string>& lists, int id) {
    auto& templates = engine::Engine::Get().templates();
    for (const std::string& name : lists) {
        const engine::Object* list = templates.FindRoot(name);
        if (!list) {
            engine::LogErrorF("no upgrade list \"{}\" among the templates", name);
            // A missing list does not end the search; the remaining hotels are still looked
            // through.
            continue;
        }
        std::vector<UpgradeElement*> rows;
        list->GetComponentsInChildren<UpgradeElement>(rows, true);
        // The row belongs to a shared template, not to a list on screen, so it is handed out
        // const, for reading only.
        for (const UpgradeElement* row : rows)
            if (row->id == id)
                return row;
    }
    return nullptr;
}

} // namespace brellow

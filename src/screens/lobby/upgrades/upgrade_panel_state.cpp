/*
 * Shows the current hotel's upgrade list, keeps one row selected and sells that row's next level.
 * OnEnable prepares the list and collects its rows, then a short delay leads to the first
 * selection. Selections run through OnClickElementCoroutine, which sets currentElement and
 * maxWaitTime and redraws the details; Update draws the countdown from those two. The buy, finish
 * and video buttons act on currentElement and then select the row again to refresh the screen. The
 * delivery itself runs in the row, which reports back when the level arrives.
 */
#include "screens/lobby/upgrades/upgrade_panel_state.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/utils.h"
#include "monetization/ads/ads_controller.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popup/popup_animation.h"
#include "screens/lobby/lobby_state.h"
#include "screens/lobby/upgrades/upgrade_rules.h"
#include "services/backend/firebase_service_controller.h"

#include <algorithm>
#include <charconv>

namespace brellow {

namespace {
constexpr const char* PURCHASE_CLIP = "sound/effects/coins";
constexpr const char* PLAY_PANEL = "PlayPanelState";
constexpr const char* SOURCE_COST = "upgrade_cost";
constexpr const char* SOURCE_FINISH = "upgrade_finishtime";
constexpr int UPGRADE_MISSION = 2;

// Created on first use, so no static initialization order matters. The screen and its rows share
// this one set of hooks through Upgrades().
UpgradeServices& Links() {
    static UpgradeServices services;
    return services;
}

void SetShown(const engine::Ref<engine::Object>& object, bool shown) {
    if (auto* o = object.Get())
        o->SetActive(shown);
}

void SetText(const engine::Ref<engine::ui::Label>& label, const std::string& text) {
    if (auto* l = label.Get())
        l->SetText(text);
}

std::string Words(const std::string& key, const std::string& english) {
    auto* words = engine::Localization::Current();
    return words ? words->Get(key, english) : english;
}

// A whole number written in a label; 0 for anything else.
int ShownNumber(const engine::Ref<engine::ui::Label>& label) {
    const auto* l = label.Get();
    if (!l)
        return 0;
    // from_chars reads leading digits only and leaves the 0 in place when there are none or the
    // number does not fit an int. A label of "850" gives 850, but "1,500" would give 1, so labels
    // read back here must hold plain digits.
    int value = 0;
    const std::string& text = l->text;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

DataController* Data() {
    auto* data = DataController::Instance();
    return data && data->HasGameData() ? data : nullptr;
}

const LevelData* CurrentLevel() {
    auto* levels = LevelDataController::Instance();
    return levels ? levels->currentLevel : nullptr;
}

bool FirstLevelOfHotel() {
    const LevelData* level = CurrentLevel();
    // Without a current level the screen behaves as on a hotel's first level.
    return !level || level->id == 1;
}

// A bar that fills `share` of its track: its anchors span that part of the parent, from the left or,
// mirrored, from the right edge.
void SetBarShare(engine::ui::Image* bar, float share, bool mirrored) {
    if (!bar)
        return;
    auto* rect = bar->GetObject().GetComponent<engine::ui::RectTransform>();
    if (!rect)
        return;
    // A share of 0.25 spans 0 to 0.25 of the track, or 0.75 to 1 when mirrored. Values outside 0
    // to 1 are cut, so a bar cannot leave its track.
    share = std::clamp(share, 0.0f, 1.0f);
    rect->anchorMin = {mirrored ? 1 - share : 0, 0};
    rect->anchorMax = {mirrored ? 1 : share, 1};
    // An empty bar is hidden altogether; callers count on this to drop the bar for a next level
    // that adds nothing.
    bar->GetObject().SetActive(share > 0);
}

void PlaySound(const std::string& clip) {
    if (auto* audio = AudioController::Instance(); audio && !clip.empty())
        audio->PlaySound(clip);
}
} // namespace

UpgradeServices& Upgrades() {
    return Links();
}

// Drops all the hooks at once. Their users test a hook before calling it, so buying still works
// afterwards, without a notice or a no-coin offer.
void ResetUpgradeServices() {
    Links() = {};
}

// --- opening and closing

engine::ui::StateMachine* UpgradePanelState::Machine() const {
    // Only the direct parent is asked, so the screen has to sit immediately under the object with
    // the state machine.
    auto* parent = GetObject().parent();
    return parent ? parent->GetComponent<engine::ui::StateMachine>() : nullptr;
}

void UpgradePanelState::OnEnable() {
    // Close leaves closing_ set, so without this reset the close, buy and finish buttons would
    // stay dead when the screen is opened again.
    closing_ = false;
    arrived_ = false;
    finishing_ = false;
    if (auto* bus = MessageManager::Instance())
        bus->AddSubcriber(KivMessageType::OnBuyIAP, this);
    const LevelData* level = CurrentLevel();
    // Hotel 1 stands in when no level is current. The list is replaced only when the hotel differs
    // from the one it was made for; otherwise the rows are kept.
    const int hotel = level ? level->chapter : 1;
    if (hotel != currentWorldIndex)
        SwapListForHotel(hotel);
    // Has to follow the swap, as `elements` may still refer to rows of the list that was just
    // destroyed.
    CollectElements();
    auto* hotels = HotelDataController::Instance();
    if (const HotelData* data = hotels ? hotels->GetHotelDataById(hotel) : nullptr)
        SetText(hotelTittle, HotelName(*data));
    PlaySound(openClip);
    // A provisional choice until the delayed first selection runs; null when no active row has
    // number 0.
    currentElement = GetElement(0);
    // On a hotel's first level the hint takes the place of the background, title and picture
    // panel.
    const bool shown = !FirstLevelOfHotel();
    SetShown(upgradeBackground, shown);
    SetShown(firstLevelHint, !shown);
    if (auto* title = machineTittle.Get())
        title->GetObject().SetActive(shown);
    SetShown(itemImgPanel, shown);
    if (auto* bar = CurrencyState::Instance()) {
        bar->ChangeState("CoinGemState", true);
        // Noted only when the bar's state was really changed, so GiveBarBack undoes exactly that
        // one change.
        barOwed_ = true;
    }
    StartAsync(ClickElementOnEnable());
    RefreshVipIcon();
}

void UpgradePanelState::OnDisable() {
    if (auto* bus = MessageManager::Instance())
        bus->RemoveSubcriber(KivMessageType::OnBuyIAP, this);
    StopAllRoutines();
    GiveBarBack(); // however the screen was left
}

// Reached from both Close and OnDisable. The flag lets the first call through and turns later ones
// into nothing; a second return would undo a bar state this screen did not set.
void UpgradePanelState::GiveBarBack() {
    if (!barOwed_)
        return;
    barOwed_ = false;
    if (auto* bar = CurrencyState::Instance())
        bar->ReturnToPreviousState();
}

// Everything needed is checked before the old list is touched. On a failure the old list and
// currentWorldIndex stay, so the next opening tries again.
void UpgradePanelState::SwapListForHotel(int hotel) {
    // Hotel 1 uses entry 0; a hotel number of 0 or below falls back to entry 0 too.
    const size_t index = static_cast<size_t>(std::max(hotel - 1, 0));
    if (index >= upgradePanels.size()) {
        engine::LogWarningF("{}: no upgrade list for hotel {}", GetObject().Path(), hotel);
        return;
    }
    auto& engine = engine::Engine::Get();
    const engine::Object* list = engine.templates().FindRoot(upgradePanels[index]);
    engine::Object* holder = listHolder.Get();
    if (!list || !holder) {
        engine::LogErrorF("{}: the upgrade list \"{}\" or its holder is missing", GetObject().Path(),
                          upgradePanels[index]);
        return;
    }
    if (auto* old = activeUpgradePanel.Get()) {
        // Hidden first, so that the old rows leave the view and stop counting even if the
        // destruction itself comes later.
        old->SetActive(false);
        engine.Destroy(old);
    }
    activeUpgradePanel = engine.Instantiate(*list, holder);
    // Recorded only after success, since OnEnable compares against it to decide whether a swap is
    // due.
    currentWorldIndex = hotel;
}

void UpgradePanelState::CollectElements() {
    elements.clear();
    auto* list = activeUpgradePanel.Get();
    if (!list)
        return;
    auto* scroll = list->GetComponentInChildren<engine::ui::ScrollRect>(true);
    // Rows are direct children of the scrolled content, or of the list itself when it has no
    // scroll area. Rows nested deeper are not found, and inactive ones are left out.
    engine::Object* content = scroll && scroll->content ? &scroll->content->GetObject() : list;
    for (const auto& child : content->children())
        if (auto* row = child->GetComponent<UpgradeElement>())
            if (child->activeSelf())
                elements.emplace_back(row);
}

void UpgradePanelState::RefreshVipIcon() {
    auto* levels = LevelDataController::Instance();
    auto* data = Data();
    // The offer shows once the VIP level is completed and only while instant upgrades are not
    // owned. Without a save it stays hidden.
    SetShown(vipIcon, levels && levels->IsLevelCompleted(VIP_HOTEL, VIP_LEVEL) && data &&
                          !data->HaveUnlockInstantUpgrade() && !FirstLevelOfHotel());
}

void UpgradePanelState::Handle(const Message& message) {
    if (message.type == KivMessageType::OnBuyIAP)
        RefreshVipIcon();
}

void UpgradePanelState::OnClickClose() {
    if (closing_)
        return;
    // Further presses are ignored from here on, and OnClickUpgrade and OnClickFinish test the same
    // flag, so nothing is bought while the screen goes away.
    closing_ = true;
    StartAsync(Close());
}

engine::Async<> UpgradePanelState::Close() {
    if (auto* m = motion.Get())
        m->Disappear();
    // Real time, so the closing motion gets its moment even when the game clock stands still.
    co_await engine::RealSeconds(CLOSE_DELAY);
    // The bar goes back before the state machine moves on, so the next screen finds it as it was
    // before this one opened.
    GiveBarBack();
    // Back on the lobby's floor, the stations set themselves up again with the levels that came.
    if (arrived_)
        if (auto* bus = MessageManager::Instance())
            bus->SendMessage(Message(KivMessageType::OnGoToHomeScreen));
    arrived_ = false;
    if (auto* machine = Machine()) {
        // Either way the state machine decides what comes next; index 0 is entered when the screen
        // was not asked to lead to the play panel.
        if (shouldCloseToPlayPanel) {
            EnterScreenOrClose(*machine, PLAY_PANEL);
            // The start panel's tutorials wait for Play, as when the lobby opens the panel itself: the
            // first boosts are met on levels that also recommend an upgrade.
            if (auto* state = machine->CurrentState(); state && state->name == PLAY_PANEL)
                if (auto* bus = MessageManager::Instance())
                    bus->SendMessageWithDelay(Message(KivMessageType::OnClickPlay),
                                              LobbyState::PLAY_MESSAGE_DELAY);
        } else
            machine->EnterState(0);
    }
}

void UpgradePanelState::OnClickVIP() {
    auto* bar = CurrencyState::Instance();
    if (auto* popup = bar ? bar->popUpVipMember.Get() : nullptr)
        popup->SetActive(true);
    else
        engine::LogInfo("upgrades: the VIP offer is not in this hotel yet");
}

// --- selection

UpgradeElement* UpgradePanelState::GetElement(int elementID) const {
    // Compares the row's own number, not its index here, and skips references whose row is gone.
    for (const auto& row : elements)
        if (auto* r = row.Get(); r && r->elementID == elementID)
            return r;
    return nullptr;
}

// Also the way the screen refreshes itself after a purchase, a finish or a video: selecting the
// current row again redraws its details.
void UpgradePanelState::OnClickElement(int elementID) {
    StartRoutine(OnClickElementCoroutine(elementID));
}

void UpgradePanelState::SelectElementWithId(int id) {
    for (const auto& row : elements)
        if (auto* r = row.Get(); r && r->id == id)
            OnClickElement(r->elementID);
}

engine::Async<> UpgradePanelState::ClickElementOnEnable() {
    co_await engine::RealSeconds(FIRST_SELECTION_DELAY);
    const LevelData* level = CurrentLevel();
    // Nothing is selected on a hotel's first level, so the buttons and stat rows that a selection
    // would set are hidden by hand.
    if (FirstLevelOfHotel() || !level) {
        SetShown(upgradeBtnPanel, false);
        SetShown(upgradeBtnFinishPanel, false);
        for (auto& row : statPanels)
            SetShown(row, false);
        co_return;
    }
    auto* hotels = HotelDataController::Instance();
    // An empty result means there is no row to recommend, and the row numbered 0 is selected
    // instead.
    const auto pick = hotels ? hotels->GetUpgradeProgress(level->chapter, level->id) : std::nullopt;
    if (!pick) {
        OnClickElement(0);
        co_await engine::RealSeconds(FIRST_SELECTION_DELAY);
        OnClickElement(0);
        co_return;
    }
    if (auto* data = Data()) {
        // The sum marks the tip as seen in the save: a pick of 40 and 2 is stored as 42, and the
        // tip does not open again for that key.
        const int key = pick->first + pick->second;
        auto& seen = data->gameData().tutorialsData;
        if (std::find(seen.begin(), seen.end(), key) == seen.end()) {
            if (auto* tip = upgradeTutorialPrefab.Get()) {
                engine::Object* shown = engine::Engine::Get().Instantiate(*tip, &GetObject());
                shown->SetActive(true);
            }
            // Stored even when no tip object is set, so the key counts as seen either way.
            seen.push_back(key);
            data->SaveData();
        }
    }
    SelectElementWithId(pick->first);
}

// Redraws everything that depends on the selected row. It is a coroutine because the row may not
// be collected yet when the selection is asked for.
engine::Routine UpgradePanelState::OnClickElementCoroutine(int elementID) {
    UpgradeElement* row = GetElement(elementID);
    // Collects again each frame until a row with this number turns up; leaving the screen stops
    // the wait through StopAllRoutines.
    while (!row) {
        co_await engine::NextFrame();
        CollectElements();
        row = GetElement(elementID);
    }
    currentElement = row;
    // Comes before MaxLevel() is read below, because this call is what computes it from the price
    // and picture lists.
    row->InitiateElement();
    SetText(machineTittle, row->ElementName());
    // All stat rows go dark first; FillStats then lights just those the new item uses, so none is
    // left over from the previous selection.
    for (auto& panel : statPanels)
        SetShown(panel, false);
    auto* data = Data();
    ItemData* item = row->Item();
    if (!data || !item)
        co_return;
    const int level = data->GetItemLevel(row->id);
    const int maxLevel = row->MaxLevel();
    const bool more = level < maxLevel;
    SetShown(coinIcon, more);
    FillStats(*row, level);

    const bool instant = data->HaveUnlockInstantUpgrade();
    // Level L is picture L - 1, held within the list: with 3 pictures, level 0 gives entry 0 and
    // level 4 gives entry 2.
    auto sprite = [&](int lvl) -> std::string {
        if (row->elementSprites.empty())
            return {};
        return row
            ->elementSprites[static_cast<size_t>(std::clamp(lvl, 1, int(row->elementSprites.size())) - 1)];
    };
    if (more) {
        // Entry `level` describes the step to level + 1, so at level 1 entry 1 is for sale. The
        // price needs no bounds check, as MaxLevel() does not exceed the number of prices; the gem
        // and duration lists may be shorter and then count as 0.
        const size_t step = static_cast<size_t>(level);
        const int gems = step < item->upgradeGem.size() ? item->upgradeGem[step] : 0;
        // OnClickUpgrade reads the price back from these two labels, so they must stay plain
        // digits without separators or units.
        SetText(coinText, std::to_string(item->upgradePrices[step]));
        SetText(gemText, std::to_string(gems));
        SetShown(gemUpgradePanel, gems > 0);
        const int minutes = step < item->upgradeDuration.size() ? item->upgradeDuration[step] : 0;
        SetText(durationText, Words("duration", "Delivery time") +
                                  (instant ? " 0:00:00" : " " + Utils::FormatTime(minutes)));
        if (auto* b = upgradeBtn.Get())
            b->SetInteractable(true);
        // The full length of the step in seconds, which Update divides by: 30 minutes give 1800,
        // and with 450 s left the bar stands at 0.25.
        maxWaitTime = static_cast<float>(minutes * UpgradeRules::SECONDS_PER_MINUTE);
        SetShown(arrowUpgrade, true);
        if (auto* next = nextItemImage.Get()) {
            next->GetObject().SetActive(true);
            next->SetSprite(sprite(level + 1));
        }
    } else {
        SetShown(gemUpgradePanel, false);
        SetText(durationText, "");
        if (auto* b = upgradeBtn.Get())
            b->SetInteractable(false);
        // Zero keeps Update from drawing a countdown and from dividing by it.
        maxWaitTime = 0;
        SetShown(arrowUpgrade, false);
        if (auto* next = nextItemImage.Get())
            next->GetObject().SetActive(false);
    }
    if (auto* current = currentItemImage.Get())
        current->SetSprite(sprite(level));

    // Clears the mark on the other rows in the same pass, so one selection replaces the last.
    for (const auto& other : elements)
        if (auto* r = other.Get())
            r->Select(r->elementID == elementID);
    const bool waiting = row->WaitTime() > 0;
    if (more)
        SetText(deliverText, waiting ? Words("upgrading_des", "Item is being delivered")
                                     : Words("to_be_upgrade_des", "Item will be delivered in"));
    // The three conditions exclude one another: exactly one of buy, finish and done applies,
    // whatever the level and the wait.
    SetShown(upgradeBtnPanel, more && !waiting);
    SetShown(upgradeBtnFinishPanel, more && waiting);
    SetShown(upgradeBtnDonePanel, !more);
    SetShown(upgradeBackground, more && !FirstLevelOfHotel());
    SetText(gemTextFinish, Words("finish", "Finish") + " " + std::to_string(FinishGemPrice(row->WaitTime())));
    auto* ads = AdsController::Instance();
    // The video is offered only for a running delivery, since all it does is shorten the wait.
    const bool video = waiting && ads && ads->IsRewardVideoAdsReady() && ads->CanShowAds(adsName);
    SetShown(watchAdButton, video);
    if (video)
        AdsController::LogAdsEvent("ads_show", adsName);
}

// --- stats

std::vector<float> UpgradePanelState::IntToFloat(const std::vector<int>& values) {
    // The iterators do not convert to float, so the braces pick the range constructor and each int
    // is converted in turn.
    return {values.begin(), values.end()};
}

// The row's type decides which table is read. Each stat takes the next free row on the panel, so
// the order of the fill calls is the order on screen.
void UpgradePanelState::FillStats(UpgradeElement& row, int level) {
    auto* hotels = HotelDataController::Instance();
    if (!hotels)
        return;
    const int maxLevel = row.MaxLevel();
    // `keys` and `iconSprites` are matched by index. An unlisted type gives an empty name, and
    // ShowStatRow then leaves the present icon alone.
    auto icon = [&](StatType type) -> std::string {
        for (size_t i = 0; i < keys.size() && i < iconSprites.size(); ++i)
            if (keys[i] == type)
                return iconSprites[i];
        return {};
    };
    size_t next = 0;
    auto fill = [&](const char* key, const char* english, StatType type, const std::vector<float>& stats,
                    int picture) {
        // The position advances even when the stat list is empty and nothing is drawn, which
        // leaves that row hidden.
        ShowStatRow(next++, Words(key, english), icon(type), stats, picture, level, maxLevel);
    };
    switch (row.idType) {
    case IdType::RestRoom:
        if (RoomData* room = hotels->GetRoomDataById(row.id))
            fill("order_wait_time", "Order wait time", StatType::Patience, IntToFloat(room->ordersWaitTime),
                 2);
        break;
    case IdType::Machine:
        if (MachineData* machine = hotels->GetMachineDataById(row.id)) {
            // The value at the highest level the row can reach, so a stat that only appears later
            // is shown from the start. With maxLevel 3 and counts 1, 1, 2 it gives 2, and the slot
            // row is shown at level 1 already.
            const auto last = [&](const auto& values) {
                return values.empty() ? 0.0f
                                      : static_cast<float>(values[static_cast<size_t>(
                                            std::clamp(maxLevel - 1, 0, int(values.size()) - 1))]);
            };
            const bool slots = last(machine->count) > 1;
            if (slots)
                fill("slot", "Slot", StatType::Slot, IntToFloat(machine->count), 0);
            if (last(machine->activeTimes) > 0)
                fill("active_time", "Active Time", StatType::ProductionTime, machine->activeTimes, 2);
            if (!machine->workTimes.empty() && machine->workTimes[0] > 0) {
                // Both branches print workTimes; only the wording and the icon differ.
                if (!slots && !machine->count.empty() && machine->count[0] == -2)
                    fill("wait_time", "Bonus wait time", StatType::Patience, machine->workTimes, 2);
                else
                    fill("work_time", "Work time", StatType::ProductionTime, machine->workTimes, 2);
            }
            for (size_t i = 0; i < row.additionalIds.size() && i < row.additionalIdTypes.size(); ++i)
                if (row.additionalIdTypes[i] == IdType::Ingredient) {
                    if (IngredientData* food = hotels->GetIngredientById(row.additionalIds[i]))
                        fill("cost", "Cost", StatType::Cost, IntToFloat(food->golds), 1);
                    // Only the first ingredient among the additional items gets a cost row.
                    break;
                }
        }
        break;
    case IdType::Ingredient:
        if (IngredientData* food = hotels->GetIngredientById(row.id))
            fill("cost", "Cost", StatType::Cost, IntToFloat(food->golds), 1);
        break;
    case IdType::Tip: {
        const LevelData* current = CurrentLevel();
        // Tips belong to the hotel being played, not to the row's id.
        if (TipData* tips = hotels->GetTipDataByHotelId(current ? current->chapter : 1)) {
            fill("green_tip", "Green Tip", StatType::Cost, IntToFloat(tips->greenTips), 1);
            fill("yellow_tip", "Yellow Tip", StatType::Cost, IntToFloat(tips->yellowTips), 1);
        }
        break;
    }
    }
}

// Uses the first stat row that is still hidden and does nothing when all are taken, so rows have
// to be hidden before a new item is filled in. Without a selected row the level equals the
// maximum, and no next value is shown.
void UpgradePanelState::FillStatPanel(const std::string& statText, const std::string& icon,
                                      const std::vector<float>& stats, int statTypeIndex) {
    for (size_t i = 0; i < statPanels.size(); ++i)
        if (auto* panel = statPanels[i].Get(); panel && !panel->activeSelf()) {
            auto* row = currentElement.Get();
            auto* data = Data();
            const int level = row && data ? data->GetItemLevel(row->id) : 1;
            ShowStatRow(i, statText, icon, stats, statTypeIndex, level, row ? row->MaxLevel() : level);
            return;
        }
}

void UpgradePanelState::ShowStatRow(size_t row, const std::string& statText, const std::string& icon,
                                    const std::vector<float>& stats, int statTypeIndex, int level,
                                    int maxLevel) {
    // An item without values leaves the row hidden, as the selection set it. The label, icon and
    // bar lists are each checked against `row` below, so a shorter list merely lacks that piece.
    if (row >= statPanels.size() || stats.empty())
        return;
    SetShown(statPanels[row], true);
    if (row < statTexts.size())
        SetText(statTexts[row], statText);
    if (row < icons.size())
        if (auto* image = icons[row].Get(); image && !icon.empty())
            image->SetSprite(icon);
    // Values sit at level - 1: at level 2 the current value is entry 1 and the next is entry 2. An
    // index past the end repeats the last value.
    const auto at = [&](int i) {
        return stats[static_cast<size_t>(std::clamp(i, 0, int(stats.size()) - 1))];
    };
    const bool more = level < maxLevel;
    if (row < currentValueText.size())
        SetText(currentValueText[row], FormatStat(at(level - 1)));
    if (row < upgradeValueText.size()) {
        SetText(upgradeValueText[row], more ? FormatStat(at(level)) : "");
        if (auto* l = upgradeValueText[row].Get())
            l->GetObject().SetActive(more);
    }
    if (row < upgradeValueArrow.size())
        SetShown(upgradeValueArrow[row], more);
    const StatBars bars = StatBarShares(stats, level, maxLevel);
    // An index outside the list gives an empty name, and the bar keeps the picture it has.
    const std::string picture = statTypeIndex >= 0 && statTypeIndex < int(progressSprites.size())
                                    ? progressSprites[static_cast<size_t>(statTypeIndex)]
                                    : std::string();
    if (row < currentBar.size())
        if (auto* bar = currentBar[row].Get()) {
            if (!picture.empty())
                bar->SetSprite(picture);
            SetBarShare(bar, bars.current, false);
        }
    if (row < upgradeBar.size())
        SetBarShare(upgradeBar[row].Get(), bars.next, bars.mirrored);
}

// --- the countdown

void UpgradePanelState::Update() {
    // Only draws: the row's coroutine does the counting. It returns early when nothing is under
    // way, so the labels and bars then keep their last contents.
    auto* row = currentElement.Get();
    if (!row || row->WaitTime() <= 0 || maxWaitTime <= 0)
        return;
    // The cast drops the fraction, so 59.9 s left reads as 59.
    SetText(waitTime, Utils::FormatTimeSecond(static_cast<int>(row->WaitTime())));
    const float share = std::clamp(row->WaitTime() / maxWaitTime, 0.0f, 1.0f);
    SetBarShare(waitBar.Get(), share, false);
    SetBarShare(waitBarSkeleton.Get(), share, false);
    // Priced again each frame, so that the label follows the shrinking wait that Finish will
    // charge for.
    SetText(gemTextFinish, Words("finish", "Finish") + " " + std::to_string(FinishGemPrice(row->WaitTime())));
}

// --- buying

void UpgradePanelState::OpenShop() {
    if (auto* lobby = GetObject().GetComponentInParent<LobbyState>())
        lobby->OnClickShop();
}

void UpgradePanelState::OnClickUpgrade() {
    auto* row = currentElement.Get();
    auto* data = Data();
    if (!row || !data || closing_)
        return;
    // Once bought, the level is on its way: a second press before the buttons change buys nothing.
    if (row->WaitTime() > 0 || row->timeStamp >= UpgradeRules::NO_DELIVERY ||
        data->GetItemLevel(row->id) >= row->MaxLevel())
        return;
    // The price is what the last selection wrote on the button. The gem label counts only while
    // its panel is shown, because a hidden one may hold an older number.
    const int coins = ShownNumber(coinText);
    const int gems = gemUpgradePanel && gemUpgradePanel.Get()->activeSelf() ? ShownNumber(gemText) : 0;
    // Gems come first: a lack of them leads to the shop however many coins there are, and nothing
    // has been charged at that point.
    if (data->Gem() < gems) {
        OpenShop();
        return;
    }
    if (data->Coin() >= coins) {
        // The currency bar or the save is charged, not both; the direct change is for when there
        // is no bar.
        if (auto* bar = CurrencyState::Instance()) {
            bar->DecreaseCoinWithEffect(coins);
            if (gems > 0)
                bar->DecreaseGemWithEffect(gems);
        } else {
            data->AddCoin(-coins);
            if (gems > 0)
                data->AddGem(-gems);
        }
        FirebaseServiceController::LogGoldSpend(SOURCE_COST, coins);
        FirebaseServiceController::LogGemSpend(SOURCE_COST, gems);
        PlaySound(PURCHASE_CLIP);
        Upgrade();
        return;
    }
    if (Links().openNoCoinPanel) {
        // The offer may be answered after the screen is gone, so the callback holds a Ref and
        // checks it.
        engine::Ref<UpgradePanelState> self = this;
        // Passes on the missing coins only: a price of 500 with 320 in hand asks for 180. Upgrade
        // charges nothing itself, so the callback belongs after the price is settled.
        Links().openNoCoinPanel(coins - data->Coin(), gems, SOURCE_COST, [self] {
            if (auto* screen = self.Get())
                screen->Upgrade();
        });
    } else {
        engine::LogInfo("upgrades: not enough coins, and the no-coin offer is not in this hotel yet");
    }
}

// The common end of both ways to buy. The row starts its delivery before it is selected again, so
// the redraw meets the new state.
void UpgradePanelState::Upgrade() {
    auto* row = currentElement.Get();
    if (!row)
        return;
    row->Upgrade();
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(
            Message(KivMessageType::OnProgressingMission, {std::any(UPGRADE_MISSION), std::any(1)}));
    OnClickElement(row->elementID);
}

void UpgradePanelState::OnClickFinish() {
    auto* row = currentElement.Get();
    // finishing_ bars a second press during the settling pause, so one delivery is not paid for
    // twice.
    if (!row || row->WaitTime() <= 0 || finishing_ || closing_)
        return;
    StartAsync(Finish());
}

engine::Async<> UpgradePanelState::Finish() {
    // Held as a Ref because the row can be destroyed during the pause below, where a plain pointer
    // would dangle.
    engine::Ref<UpgradeElement> row = currentElement;
    auto* data = Data();
    if (!row || !data)
        co_return;
    // Fixed once, before the wait is set to 0, so the gems charged and the amount logged at the
    // end are the same.
    const int price = FinishGemPrice(row.Get()->WaitTime());
    if (data->Gem() < price) {
        OpenShop();
        co_return;
    }
    // Set only after the gem check, so being sent to the shop leaves the button usable.
    finishing_ = true;
    if (auto* bar = CurrencyState::Instance())
        bar->DecreaseGemWithEffect(price);
    else
        data->AddGem(-price);
    // No level is written here. The zero ends the loop in the row's coroutine, which hands the
    // level over and saves it.
    row.Get()->SetWaitTime(0);
    // Gives the row some frames to do that before the selection below reads the level and the wait
    // again.
    co_await engine::RealSeconds(FINISH_SETTLE);
    finishing_ = false;
    if (auto* r = row.Get())
        OnClickElement(r->elementID);
    FirebaseServiceController::LogGemSpend(SOURCE_FINISH, price);
}

void UpgradePanelState::OnClickWatchAd() {
    auto* row = currentElement.Get();
    auto* ads = AdsController::Instance();
    if (!row || row->WaitTime() <= 0 || !ads)
        return;
    // The row is fixed at the press, so choosing another one during the video does not move the
    // reward. Both references are checked because row and screen may be gone by the time the
    // reward comes.
    engine::Ref<UpgradeElement> rowRef = row;
    engine::Ref<UpgradePanelState> self = this;
    ads->ShowVideoReward(
        [rowRef, self] {
            auto* r = rowRef.Get();
            if (!r)
                return;
            // Shortens the wait before the selection, so the redraw shows the new time and price.
            // If only the screen is gone, the cut still counts.
            r->ReduceTimeUpgrade();
            if (auto* screen = self.Get())
                screen->OnClickElement(r->elementID);
        },
        {});
}

} // namespace brellow

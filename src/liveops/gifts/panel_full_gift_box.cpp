/*
 * Finds the gift box due on a lobby visit, queues it, shows it and pays out its contents once.
 * BoxDue picks the box, SpawnFullGiftBox queues a holder for it, and Open marks the box as shown
 * when the holder's turn comes. SetPanel then draws the popup and starts ShowReward, which ends in
 * SpawnReward. The flag rewardDue_ ties the paths together: SetPanel raises it, and either
 * SpawnReward or GrantNow lowers it before paying.
 */
#include "liveops/gifts/panel_full_gift_box.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "engine/tween/tween.h"
#include "engine/ui/state_machine.h"
#include "foundation/tables/level_data_controller.h"
#include "screens/common/reward/reward_panel.h"
#include "screens/common/reward/reward_rules.h"

namespace brellow {

namespace {
constexpr float WIGGLE_DEGREES = 7;
constexpr float WIGGLE_TIME = 0.12f; // real seconds a swing takes

// Back to the empty screen, only while this popup is still the machine's screen: another screen
// that took its place stays.
void LeaveScreen(engine::Object& popup) {
    // Without a state machine on the parent the popup is simply switched off. With one, nothing
    // happens unless this popup is its current screen.
    auto* parent = popup.parent();
    auto* machine = parent ? parent->GetComponent<engine::ui::StateMachine>() : nullptr;
    if (machine && machine->CurrentState() == &popup)
        machine->EnterState(0);
    else if (!machine)
        popup.SetActive(false);
}
} // namespace

std::optional<GiftBoxPick> PanelFullGiftBox::BoxDue(int worldIndex) {
    auto* boxes = GiftBoxData::Instance();
    auto* levels = LevelDataController::Instance();
    if (!boxes || !levels)
        return std::nullopt;
    // With no current level the next level number is passed as 0. The hotel that comes back may be
    // the one before worldIndex, so the levels done are counted for that hotel and not for
    // worldIndex.
    const int hotel = GiftBoxHotelFor(worldIndex, levels->currentLevel ? levels->currentLevel->id : 0);
    return PickGiftBox(boxes->giftBoxDatas, hotel, levels->GetLatestLevelDoneByHotel(hotel),
                       [boxes](int h, int levelBonus) { return boxes->isClaim(h, levelBonus); });
}

void PanelFullGiftBox::SpawnFullGiftBox(int worldIndex, const HolderSpawner& spawnHolder) {
    auto due = BoxDue(worldIndex);
    if (!due || !spawnHolder)
        return;
    spawnHolder(STATE,
                [hotel = due->hotel, index = due->index](engine::Object& screen, engine::Object& holder) {
                    Open(screen, holder, hotel, index);
                });
}

bool PanelFullGiftBox::Open(engine::Object& screen, engine::Object& holder, int hotel, int index) {
    auto* boxes = GiftBoxData::Instance();
    auto* panel = screen.GetComponent<PanelFullGiftBox>();
    const GiftBoxHotel* entry = nullptr;
    // Hotels count from 1 and boxes from 0: hotel 3 is entry 2 of the table, and its index 0 is
    // logged as box 1.
    if (boxes && hotel >= 1 && hotel <= static_cast<int>(boxes->giftBoxDatas.arrGiftBoxHotel.size()))
        entry = &boxes->giftBoxDatas.arrGiftBoxHotel[static_cast<size_t>(hotel - 1)];
    if (!panel || !entry || index < 0 || index >= static_cast<int>(entry->arrGiftBoxModel.size())) {
        engine::LogWarningF("the gift box {} of hotel {} can't be shown here", index + 1, hotel);
        // The holder has to go on failure too, or the popup chain would keep waiting for it.
        engine::Engine::Get().Destroy(&holder);
        LeaveScreen(screen);
        return false;
    }
    const GiftBoxModel& box = entry->arrGiftBoxModel[static_cast<size_t>(index)];
    // Marked before the popup is drawn, so BoxDue won't offer this box again. From here on the
    // popup owes the reward, which is why SetPanel raises rewardDue_.
    boxes->SetHaveClaim(hotel, box.levelBonus);
    panel->popupHolder = &holder;
    panel->SetPanel(box, index, *entry);
    return true;
}

void PanelFullGiftBox::SetPanel(const GiftBoxModel& box, int indexBoxInMap,
                                const GiftBoxHotel& giftBoxHotel) {
    indexBox = indexBoxInMap;
    latestestPassHotel = giftBoxHotel.idHotel;
    pack_ = GiftBoxPack(box);
    rewardDue_ = true;
    // The box fills at exactly levelBonus levels, so both numbers are the same: a box for 20
    // levels reads "20/20".
    if (auto* label = txtValueGiftBar.Get())
        label->SetText(std::to_string(box.levelBonus) + "/" + std::to_string(box.levelBonus));
    // For hotel 0 the subtraction wraps to a huge index, so the test for at least 1 below has to
    // stay beside the size check.
    const size_t picture = static_cast<size_t>(latestestPassHotel - 1);
    if (auto* image = imgItemHotel.Get();
        image && latestestPassHotel >= 1 && picture < spriteItemHotel.size())
        image->SetSprite(spriteItemHotel[picture]);
    auto* words = engine::Localization::Current();
    if (auto* label = txtState.Get())
        label->SetText(engine::FormatText(
            words ? words->Get("gift_state", "State {0} of {1}") : "State {0} of {1}",
            {std::to_string(indexBox + 1), std::to_string(giftBoxHotel.arrGiftBoxModel.size())}));
    if (auto* label = txtTitle.Get())
        label->SetText(engine::FormatText(words ? words->Get("gift_box_hotel", "Hotel {0}") : "Hotel {0}",
                                          {std::to_string(latestestPassHotel)}));
    StartRoutine(ShowReward());
}

void PanelFullGiftBox::FillBar() {
    auto* bar = imgValueGiftBar.Get();
    if (!bar)
        return;
    engine::Tween::KillAll(bar);
    bar->SetFillAmount(0);
    // Ends 1.2 real seconds after the start (0.3 of delay and 0.9 of filling), ahead of the reward
    // at normal game speed.
    engine::Tween::To<float>(bar, 0.0f, 1.0f, BAR_FILL_TIME, [bar](float f) { bar->SetFillAmount(f); })
        .Ease(engine::Ease::OutCubic)
        .Delay(0.3f)
        .Realtime();
    if (auto* box = giftBox.Get()) {
        engine::Tween::KillAll(box);
        // Starts at one end of the swing, so the box rocks evenly from -7 to 7 degrees.
        // SpawnReward stops the loop and sets the box upright.
        box->transform.localRotation = -WIGGLE_DEGREES;
        engine::TweenRotation(*box, WIGGLE_DEGREES, WIGGLE_TIME)
            .Ease(engine::Ease::EaseInOut)
            .Loop(-1, true)
            .Realtime();
    }
    if (auto* spin = rays.Get()) {
        engine::Tween::KillAll(spin);
        spin->transform.localRotation = 0;
        engine::TweenRotation(*spin, -360, RAYS_TURN).Loop(-1).Realtime();
    }
}

engine::Routine PanelFullGiftBox::ShowReward() {
    if (auto* a = anim.Get())
        a->Appear();
    FillBar();
    // Counted in game time while the bar and the wiggle run on real time, so slowing the game
    // delays only the reward.
    co_await engine::GameSeconds(REWARD_DELAY);
    SpawnReward();
}

void PanelFullGiftBox::SpawnReward() {
    if (!rewardDue_)
        return;
    // Lowered before the panel is made: closing the popup later runs OnDisable, which would
    // otherwise grant the same pack again.
    rewardDue_ = false;
    if (auto* box = giftBox.Get()) {
        engine::Tween::KillAll(box);
        box->transform.localRotation = 0;
    }
    // The close callback runs after the player collects, when the popup or holder may be gone. It
    // therefore keeps Refs, checked again on use, and its own copies of the hotel and the count.
    engine::Ref<PanelFullGiftBox> self = this;
    const int hotel = latestestPassHotel, count = indexBox + 1;
    engine::Ref<engine::Object> holder = popupHolder;
    auto onClose = [self, hotel, count, holder] {
        if (auto* me = self.Get())
            LeaveScreen(me->GetObject());
        // Counted even if the popup no longer exists. The count is the box's place from 1, so
        // index 1 gives 2.
        if (auto* boxes = GiftBoxData::Instance())
            boxes->updateCountClaim(hotel, count);
        // Removed last, once the screen is left and the box counted, because this lets the next
        // popup in the chain come.
        if (auto* h = holder.Get())
            engine::Engine::Get().Destroy(h);
        if (auto* me = self.Get())
            me->popupHolder = {};
    };
    auto* panel = rewardPanelPrefab.Get() ? rewardPanelPrefab.Get()->GetComponent<RewardPanel>() : nullptr;
    if (panel)
        panel->Spawn(pack_, true, std::move(onClose), true, false, "default", REWARD_SKIN);
    else
        RewardPanel::SpawnDefault(pack_, true, std::move(onClose), true, false, "default", REWARD_SKIN);
}

void PanelFullGiftBox::OnDisable() {
    if (!rewardDue_)
        return;
    // Left before its reward showed (another screen took the machine, a level started, the scene
    // goes): the box, already marked as shown, is granted now, without a panel over what came next.
    engine::LogInfoF("the gift box of hotel {} closed before its reward showed; it is granted now",
                     latestestPassHotel);
    GrantNow();
    if (auto* holder = popupHolder.Get())
        engine::Engine::Get().Destroy(holder);
    popupHolder = {};
}

void PanelFullGiftBox::OnApplicationQuit() {
    GrantNow();
}

void PanelFullGiftBox::GrantNow() {
    if (!rewardDue_)
        return;
    // Quitting may be followed by OnDisable; the lowered flag makes that second call return
    // without paying.
    rewardDue_ = false;
    GrantPack(CheckRewardPack(pack_).pack, 1);
    if (auto* boxes = GiftBoxData::Instance())
        boxes->updateCountClaim(latestestPassHotel, indexBox + 1);
}

} // namespace brellow

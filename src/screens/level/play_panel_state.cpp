/*
 * Fills the panel shown before a level starts, charges a heart when play is pressed and hands over
 * to the game. OnEnable caches the current level, draws its goal, conditions and gift progress,
 * and resets the popups; OnDisable stops the routines and gives the currency bar its earlier state
 * back. Play and close both set `leaving_`, shrink the window and end in CloseRoutine, which
 * enters the machine's state 0. The gift bar and the gift popup each work out the next box from
 * the same hotel table, and their two searches have to agree.
 */
#include "screens/level/play_panel_state.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/state_machine.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/utils.h"
#include "foundation/view/button_effect.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popups/popups.h"
#include "screens/level/play_state.h"
#include "screens/level/skin_controller.h"
#include "simulation/level/game_controller.h"

#include <algorithm>

namespace brellow {

namespace {
void SetShown(const engine::Ref<engine::Object>& object, bool shown) {
    if (auto* o = object.Get())
        o->SetActive(shown);
}

bool Shown(const engine::Ref<engine::Object>& object) {
    auto* o = object.Get();
    return o && o->activeInHierarchy();
}

std::string Text(const std::string& key, const std::string& english) {
    auto* loc = engine::Localization::Current();
    return loc ? loc->Get(key, english) : english;
}

void Sfx(const std::string& clip) {
    if (auto* audio = AudioController::Instance(); audio && !clip.empty())
        audio->PlaySfx(clip, false, 0);
}

// Hotels count from 1 and the array from 0, so hotel 3 reads entry 2. Anything outside the table
// gives null. The pointer leads into the table itself and is good only as long as that table isn't
// changed.
const std::vector<GiftBoxModel>* HotelBoxes(int hotel) {
    auto* gifts = GiftBoxData::Instance();
    if (!gifts || hotel < 1 || hotel > static_cast<int>(gifts->giftBoxDatas.arrGiftBoxHotel.size()))
        return nullptr;
    return &gifts->giftBoxDatas.arrGiftBoxHotel[static_cast<size_t>(hotel - 1)].arrGiftBoxModel;
}
} // namespace

// Measures progress towards the next gift box from the levels already finished, which is `level` -
// 1. With boxes at 5 and 12, level 8 has finished 7: box 12 is next, the text is "7/12", the bar
// holds 2 of the 7 levels between the boxes and the stage is 2 of 2. The boxes must be in
// ascending order of `levelBonus`, as each one's span starts where the previous one ends.
GiftBar GiftBarFor(int level, const std::vector<GiftBoxModel>& boxes) {
    GiftBar bar;
    size_t k = 0;
    // Reaching a box exactly moves on to the next: at level 6 with a box at 5, 5 < 5 is false, so
    // that box is passed and the bar starts again from empty.
    while (k < boxes.size() && !(level - 1 < boxes[k].levelBonus))
        ++k;
    int numerator = 0, span = 1, target = 0;
    if (k < boxes.size()) {
        bar.found = true;
        target = boxes[k].levelBonus;
        numerator = k == 0 ? level - 1 : level - 1 - boxes[k - 1].levelBonus;
        span = k == 0 ? boxes[k].levelBonus : boxes[k].levelBonus - boxes[k - 1].levelBonus;
    } else {
        // Past the last box, `found` stays false and the fill stays 0. Resetting `k` keeps the
        // stage number from running one beyond the number of boxes.
        k = 0;
    }
    bar.value = std::to_string(level - 1) + "/" + std::to_string(target);
    // The lower bound of 1 prevents a division by zero when two boxes share a level or the first
    // one sits at 0.
    bar.fill = float(numerator) / float(std::max(span, 1));
    bar.stage = engine::FormatText(Text("gift_state", "State {0} of {1}"),
                                   {std::to_string(k + 1), std::to_string(boxes.size())});
    return bar;
}

std::string GiftRewardText(const GiftBoxBonus& bonus) {
    // This reward's amount is divided by 60 as a whole number, so 1800 reads "x30m" and 90 reads
    // "x1m". Other rewards show their plain amount.
    if (bonus.idBonus == 6000000)
        return "x" + std::to_string(bonus.amount / 60) + "m";
    return "x" + std::to_string(bonus.amount);
}

engine::ui::StateMachine* PlayPanelState::Machine() const {
    auto* parent = GetObject().parent();
    return parent ? parent->GetComponent<engine::ui::StateMachine>() : nullptr;
}

// --- opening and closing

void PlayPanelState::OnEnable() {
    leaving_ = false;
    if (auto* skins = skinController.Get())
        skins->SetUp();
    auto* levels = LevelDataController::Instance();
    curLevel = levels ? levels->currentLevel : nullptr;
    if (curLevel) {
        // The difficulty is clamped to the banner list, so one beyond the end uses the last
        // banner. The objective icon below is treated differently: an id out of range leaves its
        // sprite alone.
        if (auto* banner = titleBanner.Get(); banner && !titleBanners.empty())
            banner->SetSprite(titleBanners[static_cast<size_t>(
                std::clamp(curLevel->difficulty, 0, static_cast<int>(titleBanners.size()) - 1))]);
        if (auto* label = difficultyText.Get())
            label->SetText(Text("difficulty_" + std::to_string(curLevel->difficulty), "Normal"));
        if (auto* label = levelText.Get())
            label->SetText(Text("level", "Level") + " " + std::to_string(curLevel->id));
        if (auto* icon = objectiveIcon.Get();
            icon && curLevel->objectiveId >= 0 &&
            curLevel->objectiveId < static_cast<int>(objectiveSprites.size()))
            icon->SetSprite(objectiveSprites[static_cast<size_t>(curLevel->objectiveId)]);
        if (auto* label = objectiveText.Get())
            label->SetText(std::to_string(curLevel->objective));
        for (size_t i = 0; i < conditions.size(); ++i)
            SetShown(conditions[i], std::find(curLevel->conditions.begin(), curLevel->conditions.end(),
                                              static_cast<int>(i)) != curLevel->conditions.end());
    }
    Appear();
    Sfx(openClip);
    // Paired with ReturnToPreviousState in OnDisable. An early return between the two would leave
    // the currency bar switching back from a state it never entered.
    if (auto* bar = CurrencyState::Instance())
        bar->ChangeState("", true);
    if (curLevel)
        SetStateGiftBar(*curLevel);
    // The popups are hidden at each opening because the info buttons toggle from what is currently
    // visible; one left open would close on its first press.
    SetShown(popupInfoGoald, false);
    SetShown(popupInfoBooster, false);
    SetShown(popupInfoGift, false);
    SetShown(popupInfoGiftClose, false);
    if (auto* image = imgItemHotel.Get(); image && curLevel && curLevel->chapter >= 1 &&
                                          curLevel->chapter <= static_cast<int>(spriteItemHotel.size()))
        image->SetSprite(spriteItemHotel[static_cast<size_t>(curLevel->chapter - 1)]);
}

void PlayPanelState::OnDisable() {
    StopAllRoutines();
    if (auto* bar = CurrencyState::Instance())
        bar->ReturnToPreviousState();
}

void PlayPanelState::Appear() {
    if (auto* w = window.Get()) {
        engine::Tween::KillAll(w);
        w->transform.localScale = {0.6f, 0.6f, 1};
        engine::TweenScale(*w, 1.0f, APPEAR).Ease(engine::Ease::OutBack).Realtime();
        if (auto* group = w->GetComponent<engine::ui::CanvasGroup>()) {
            group->alpha = 0;
            engine::TweenAlpha(*group, 1.0f, APPEAR * 0.6f).Realtime();
        }
    }
    if (auto* b = backdrop.Get())
        if (auto* image = b->GetComponent<engine::ui::Image>()) {
            // The backdrop's own alpha is read once, while the stored value is still negative.
            // Reading it at each opening could pick up the 0 set just below, or a half-finished
            // fade, and the backdrop would end up too faint.
            if (backdropAlpha_ < 0)
                backdropAlpha_ = image->color.a;
            image->SetAlpha(0);
            engine::TweenAlpha(*image, backdropAlpha_, APPEAR).Realtime();
        }
}

void PlayPanelState::Disappear() {
    Sfx(closeClip);
    if (auto* w = window.Get()) {
        engine::Tween::KillAll(w);
        engine::TweenScale(*w, 0.7f, DISAPPEAR).Ease(engine::Ease::InBack).Realtime();
        if (auto* group = w->GetComponent<engine::ui::CanvasGroup>())
            engine::TweenAlpha(*group, 0.0f, DISAPPEAR).Realtime();
    }
}

// --- buttons

void PlayPanelState::OnClickPlay() {
    if (leaving_)
        return;
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData())
        return;
    if (data->UnlimitedHeartDuration() <= 0) {
        if (data->Heart() <= 0) {
            if (auto* machine = Machine(); machine && machine->GetObject().Child("RefillEnergyState"))
                machine->EnterState("RefillEnergyState");
            else
                engine::LogInfo("start panel: the energy refill is not in this hotel yet");
            // Leaves before `leaving_` is set, so the panel's buttons still answer after the
            // refill.
            return;
        }
        data->SetHeart(data->Heart() - 1);
    }
    // Set once nothing can refuse the start any more; from here a second press can't take another
    // heart.
    leaving_ = true;
    Disappear();
    StartRoutine(PlayRoutine());
}

// The game starts one frame after the press, and the wait before the state switch counts from that
// start, not from the press.
engine::Routine PlayPanelState::PlayRoutine() {
    co_await engine::NextFrame();
    if (auto* game = GameController::Instance())
        game->StartGame();
    StartAsync(CloseRoutine());
}

void PlayPanelState::OnClickClose() {
    if (leaving_)
        return;
    leaving_ = true;
    Disappear();
    StartAsync(CloseRoutine());
}

engine::Async<> PlayPanelState::CloseRoutine() {
    co_await engine::RealSeconds(CLOSE_WAIT);
    if (auto* machine = Machine())
        machine->EnterState(0);
}

void PlayPanelState::OnClickUpgrade() {
    if (leaving_)
        return;
    // This path leaves `leaving_` alone and plays no closing animation: the machine simply
    // switches state. The child is looked up first so that a hotel without the screen gets a log
    // line and keeps the panel.
    auto* machine = Machine();
    if (!machine || !machine->GetObject().Child("UpgradePanelState")) {
        engine::LogInfo("start panel: the upgrade screen is not in this hotel yet");
        return;
    }
    machine->EnterState("UpgradePanelState");
    // The hook is optional and is called after the switch, when the machine has already been told
    // to enter the upgrade screen.
    if (auto& opened = LevelScreens().upgradeOpenedFromStartPanel)
        opened();
}

void PlayPanelState::OnClickObjective() {
    if (!curLevel)
        return;
    // The objective's id picks the text and its amount fills the {0}: objective 2 with a target of
    // 30 looks up "objective_2" and inserts 30. The popup is placed at the objective icon, so
    // without an icon nothing appears.
    const std::string text =
        engine::FormatText(Text("objective_" + std::to_string(curLevel->objectiveId), "{0} description"),
                           {std::to_string(curLevel->objective)});
    if (auto* icon = objectiveIcon.Get())
        MessagePopup::SpawnDefault(glm::vec3(engine::ui::UiToWorld(icon->GetObject()), 0), text);
}

void PlayPanelState::OnClickCondition(int) {}

void PlayPanelState::btnInfoGoals_Onclick() {
    SetShown(popupInfoGoald, !Shown(popupInfoGoald));
}

void PlayPanelState::btnInfoBooster_Onclick() {
    SetShown(popupInfoBooster, !Shown(popupInfoBooster));
}

void PlayPanelState::btnInfoGift_Onclick() {
    const bool show = !Shown(popupInfoGift);
    SetShown(popupInfoGift, show);
    SetShown(popupInfoGiftClose, show);
    if (!show)
        return;
    // All slots are switched off before any is filled. A box with two rewards would otherwise
    // still show the third slot of a larger box seen before. The slot is the image's parent, so
    // its frame and amount go with it.
    for (auto& image : imageItemsBonus)
        if (auto* i = image.Get(); i && i->GetObject().parent())
            i->GetObject().parent()->SetActive(false);
    auto* levels = LevelDataController::Instance();
    const LevelData* level = levels ? levels->currentLevel : nullptr;
    const auto* boxes = level ? HotelBoxes(level->chapter) : nullptr;
    if (!boxes)
        return;
    // For whole numbers `levelBonus` >= id is the same test as id - 1 < `levelBonus` in
    // GiftBarFor, so the popup shows the box the bar is counting towards. Change one and the other
    // must follow.
    auto box = std::find_if(boxes->begin(), boxes->end(),
                            [level](const GiftBoxModel& b) { return b.levelBonus >= level->id; });
    if (box == boxes->end())
        return;
    if (box->arrGiftBoxBonus.size() > imageItemsBonus.size())
        engine::LogWarningF("start panel: a gift box of {} rewards has {} slots", box->arrGiftBoxBonus.size(),
                            imageItemsBonus.size());
    // Stops at the shorter of rewards and slots; the rewards left over are not shown, only
    // mentioned in the warning above.
    for (size_t i = 0; i < box->arrGiftBoxBonus.size() && i < imageItemsBonus.size(); ++i) {
        auto* image = imageItemsBonus[i].Get();
        if (!image)
            continue;
        if (auto* slot = image->GetObject().parent())
            slot->SetActive(true);
        image->SetSprite(Utils::GetSpriteItem(box->arrGiftBoxBonus[i].idBonus));
        if (i < textAmountItemsBonus.size())
            if (auto* label = textAmountItemsBonus[i].Get())
                label->SetText(GiftRewardText(box->arrGiftBoxBonus[i]));
    }
}

void PlayPanelState::closeGift() {
    SetShown(popupInfoGift, false);
    SetShown(popupInfoGiftClose, false);
}

void PlayPanelState::CloseTip_Onclick() {
    SetShown(tipGetSkin, false);
}

// --- the outfit selector's calls

void PlayPanelState::SetPlayInSkin(StateSkin stateSkin) {
    // Only StateSkin::User makes the play button usable; any other state disables the button and
    // its effect and greys the image. The three parts are looked up separately, so a button
    // lacking one still gets the rest.
    auto* play = btnPlay.Get();
    if (!play)
        return;
    const bool on = stateSkin == StateSkin::User;
    if (auto* button = play->GetComponent<engine::ui::Button>())
        button->SetInteractable(on);
    if (auto* effect = play->GetComponent<ButtonEffect>())
        effect->SetIsEnable(on);
    if (auto* image = play->GetComponent<engine::ui::Image>())
        image->SetGreyed(!on);
}

void PlayPanelState::ShowTipGetSkin() {
    auto* tip = tipGetSkin.Get();
    if (!tip)
        return;
    tip->SetActive(true);
    // Calling this again while the tip is still growing stops that tween first, so the tip
    // restarts cleanly from 0.2 instead of having two tweens drive its scale.
    engine::Tween::KillAll(tip);
    tip->transform.localScale = {0.2f, 0.2f, 1};
    engine::TweenScale(*tip, 1.0f, 0.35f).Ease(engine::Ease::OutBack).Realtime();
}

void PlayPanelState::SetStateGiftBar(const LevelData& level) {
    // A static empty list gives the no-boxes case something to refer to, so both branches below
    // are references to existing vectors and the table isn't copied.
    static const std::vector<GiftBoxModel> none;
    const auto* boxes = HotelBoxes(level.chapter);
    const GiftBar bar = GiftBarFor(level.id, boxes ? *boxes : none);
    if (auto* label = txtValueGiftBar.Get())
        label->SetText(bar.value);
    if (auto* fill = imgValueGiftBar.Get())
        fill->SetFillAmount(bar.fill);
    if (auto* label = txtStateGift.Get())
        label->SetText(bar.stage);
    // The box sprite is set only when a next box exists; after the last one the image keeps what
    // it had.
    if (auto* image = imgItemBoxGift.Get(); image && bar.found && !spriteItemBox.empty())
        image->SetSprite(spriteItemBox[0]);
}

} // namespace brellow

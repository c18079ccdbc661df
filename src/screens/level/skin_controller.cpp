/*
 * Shows one outfit at a time and turns arrow taps into a new choice. SetUp takes the stored index
 * and hands it to SetCurSkin, which derives a lock state from level progress and ownership and
 * applies it to the picture, labels, buttons and start panel. Browse moves indexSkin, stores it
 * when that outfit is owned and redraws through SetCurSkin. The get-it button opens an offer or a
 * tip; the offer comes from the shared services behind Skins().
 */
#include "screens/level/skin_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "engine/tween/tween.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "screens/level/play_panel_state.h"

#include <algorithm>
#include <cstdio>

namespace brellow {

namespace {
SkinServices& Links() {
    static SkinServices services;
    return services;
}

std::string Text(const std::string& key, const std::string& english) {
    auto* loc = engine::Localization::Current();
    return loc ? loc->Get(key, english) : english;
}

// A float as plain text: 10 is "10", 2.5 is "2.5".
std::string Plain(float value) {
    char buffer[32];
    // %g keeps six significant digits, so the noise of a float widened to double stays hidden:
    // 0.1f prints as 0.1.
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}
} // namespace

SkinServices& Skins() {
    return Links();
}

void ResetSkinServices() {
    Links() = {};
}

// The text key counts from 1 while index counts from 0, and index 3 is in seconds: index 3 with
// value 5 gives "<color=#42BF00>+5s </color>Green time bonus" in English. Any index outside 0 to 3
// would read past both arrays, so it gives an empty text.
std::string SkinBonusLine(int index, float value) {
    static const char* const units[] = {"% </color>", "% </color>", "% </color>", "s </color>"};
    static const char* const english[] = {"Move speed", "Work time", "Coin bonus", "Green time bonus"};
    if (index < 0 || index > 3)
        return {};
    return "<color=#42BF00>+" + Plain(value) + units[index] +
           Text("info_skin_" + std::to_string(index + 1), english[index]);
}

bool SkinReached(const SkinModel& skin) {
    auto* levels = LevelDataController::Instance();
    const LevelData* next = levels ? levels->GetLatestLevel() : nullptr;
    if (!next)
        return skin.mapUplock <= 1 && skin.stageUnlock <= 1;
    // A later hotel is enough by itself; the level number matters only within the same hotel. For
    // an outfit of hotel 2, level 5: chapter 2 level 4 fails, chapter 2 level 5 passes, and so
    // does chapter 3 level 1.
    return skin.mapUplock < next->chapter ||
           (skin.mapUplock == next->chapter && next->id >= skin.stageUnlock);
}

const SkinData* SkinController::Table() const {
    auto* skins = SkinDataController::Instance();
    return skins ? &skins->skinData : nullptr;
}

int SkinController::Count() const {
    const SkinData* table = Table();
    return table ? static_cast<int>(table->arrSkin.size()) : 0;
}

bool SkinController::Owned(int index) const {
    auto* skins = SkinDataController::Instance();
    return skins && skins->CheckUnlockUseSkin(index);
}

void SkinController::SetUp() {
    auto* skins = SkinDataController::Instance();
    indexSkin = skins ? skins->SkinSelect() : 0;
    if (indexSkin < 0 || indexSkin >= Count())
        indexSkin = 0;
    // Hidden first because SetCurSkin returns before it reaches these lines when there is no
    // table.
    for (auto& line : TextInfo)
        if (auto* l = line.Get())
            l->GetObject().SetActive(false);
    SetCurSkin(indexSkin);
}

void SkinController::SetCurSkin(int index) {
    const SkinData* table = Table();
    auto* panel = playPanelState.Get();
    if (!table || index < 0 || index >= static_cast<int>(table->arrSkin.size())) {
        // With no outfit to judge, the panel gets the state of an owned one, so missing data
        // doesn't block Play.
        if (panel)
            panel->SetPlayInSkin(StateSkin::User);
        return;
    }
    const SkinModel& skin = table->arrSkin[static_cast<size_t>(index)];
    if (auto* figure = imgCharacter.Get(); figure && index < static_cast<int>(SpritesCharacter.size()))
        figure->SetSkin(SpritesCharacter[static_cast<size_t>(index)]);
    if (auto* back = btnBackSkin.Get())
        back->SetInteractable(index != 0);
    if (auto* next = btnNextSkin.Get())
        next->SetInteractable(index != Count() - 1);
    if (auto* name = txtNameSkin.Get())
        name->SetText(Text("nameSkinCharacter_" + std::to_string(index + 1), "Valentine Uniform"));

    const bool reached = SkinReached(skin);
    const bool owned = Owned(index);
    // Progress is tested before ownership, so an outfit not yet reached is Lock even when owned.
    // Unlock means reached but not owned, the one state that shows the get-it button.
    const StateSkin state = !reached ? StateSkin::Lock : owned ? StateSkin::User : StateSkin::Unlock;
    if (panel)
        panel->SetPlayInSkin(state);
    if (auto* get = btnGetIt.Get())
        get->SetActive(state == StateSkin::Unlock);
    if (auto* line = txtStateSkin.Get()) {
        line->GetObject().SetActive(state == StateSkin::Lock);
        line->SetText(engine::FormatText(Text("skin_locked", "Opens at level {1} of hotel {0}"),
                                         {std::to_string(skin.mapUplock), std::to_string(skin.stageUnlock)}));
    }
    if (auto* graphic = characterGraphic.Get())
        graphic->SetColor(state == StateSkin::Lock ? engine::Color{0.55f, 0.51f, 0.56f, 1}
                                                   : engine::Color::White());
    if (auto* lock = lockIcon.Get())
        lock->SetActive(state == StateSkin::Lock);
    if (auto* info = txtInfoSkin.Get()) {
        info->GetObject().SetActive(index == 0);
        if (index == 0)
            info->SetText(Text("info_skin_defaul", "A Default Uniform No Start Bonus"));
    }
    for (size_t i = 0; i < TextInfo.size(); ++i) {
        auto* line = TextInfo[i].Get();
        if (!line)
            continue;
        // Hiding a label without a bonus also removes what the previous outfit left there.
        // SkinBonusLine knows four bonuses, so a label past the fourth would appear with the text
        // it already has.
        const bool has = i < skin.arrStat.size() && skin.arrStat[i] > 0;
        line->GetObject().SetActive(has);
        if (has && i < 4)
            line->SetText(SkinBonusLine(static_cast<int>(i), skin.arrStat[i]));
    }
    if (auto* light = lightSkin.Get())
        light->SetActive(owned);
}

void SkinController::Browse(int step) {
    const int count = Count();
    if (count == 0)
        return;
    // At either end the clamp gives the same index and the tap ends without sound or bounce: with
    // 3 outfits, index 2 and step +1, the 3 is cut back to 2.
    const int to = std::clamp(indexSkin + step, 0, count - 1);
    if (to == indexSkin)
        return;
    indexSkin = to;
    if (Owned(indexSkin))
        if (auto* skins = SkinDataController::Instance())
            skins->SetSkinSelect(indexSkin);
    SetCurSkin(indexSkin);
    if (auto* audio = AudioController::Instance(); audio && !browseClip.empty())
        audio->PlaySfx(browseClip, false, 0);
    if (auto* figure = imgCharacter.Get()) {
        auto& object = figure->GetObject();
        engine::Tween::KillAll(&object);
        // The resting scale is read once, x == 0 meaning not read yet. Reading it on each tap
        // could catch the figure in mid-bounce, and the distortion would build up.
        if (baseScale_.x == 0)
            baseScale_ = object.transform.localScale;
        const glm::vec3 scale = baseScale_;
        object.transform.localScale = {scale.x * 0.85f, scale.y * 1.1f, 1};
        engine::TweenScale(object, scale, 0.3f).Ease(engine::Ease::OutBack).Realtime();
    }
}

void SkinController::btnNextSkin_Onclick() {
    Browse(+1);
}

void SkinController::btnBackSkin_Onclick() {
    Browse(-1);
}

void SkinController::btnGetItSkin_Onclick() {
    if (indexSkin == 2) {
        if (!Links().openVipOffer) {
            engine::LogInfo("outfits: the VIP offer is not in this hotel yet");
            return;
        }
        engine::Ref<SkinController> self = this;
        const int shown = indexSkin;
        // The purchase may end after the selector is gone, so the callback looks it up again
        // through the Ref. It works on the index the offer was opened for and asks for ownership
        // anew before the outfit is worn.
        Links().openVipOffer([self, shown] {
            auto* selector = self.Get();
            if (!selector)
                return;
            if (selector->Owned(shown))
                if (auto* skins = SkinDataController::Instance())
                    skins->SetSkinSelect(shown);
            selector->SetCurSkin(shown);
        });
    } else if (indexSkin == 1) {
        if (auto* panel = playPanelState.Get())
            panel->ShowTipGetSkin();
    }
}

} // namespace brellow

#pragma once
// The outfit selector on the level start panel: one outfit at a time with arrows to browse, its
// name, its bonuses and whether it can't be had yet, can be had or is owned. Browsing onto an owned
// outfit wears it at once (the preference "SkinSelect"); the start panel's Play works only while the
// outfit shown is owned.
#include "engine/anim/skeleton_animation.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "foundation/tables/skin_data.h"
#include "screens/level/play_panel_state.h"

#include <functional>
#include <string>
#include <vector>

namespace brellow {

// The text of one bonus line: "<color=#42BF00>+10% </color>Move speed".
std::string SkinBonusLine(int index, float value);

// Whether the next level to play has reached the outfit's unlock point.
bool SkinReached(const SkinModel& skin);

// What app/ or a later feature gives the selector. Empty: the get-it button of that outfit does nothing.
struct SkinServices {
    // Opens the VIP offer; `onBought` runs after a completed purchase.
    std::function<void(std::function<void()> onBought)> openVipOffer;
};
SkinServices& Skins();
void ResetSkinServices();

class SkinController : public engine::Component {
    COMPONENT(SkinController, engine::Component)
public:
    engine::Ref<engine::SkeletonAnimation> imgCharacter;
    std::vector<std::string> SpritesCharacter; // the staff's look per outfit
    engine::Ref<engine::ui::Graphic> characterGraphic;
    engine::Ref<engine::ui::Label> txtNameSkin, txtInfoSkin, txtStateSkin;
    engine::Ref<engine::ui::Button> btnNextSkin, btnBackSkin;
    engine::Ref<engine::Object> btnGetIt;
    std::vector<engine::Ref<engine::ui::Label>> TextInfo;
    engine::Ref<engine::Object> lightSkin, lockIcon;
    engine::Ref<PlayPanelState> playPanelState;
    std::string browseClip;
    FIELDS(imgCharacter, SpritesCharacter, characterGraphic, txtNameSkin, txtInfoSkin, txtStateSkin,
           btnNextSkin, btnBackSkin, btnGetIt, TextInfo, lightSkin, lockIcon, playPanelState, browseClip)

    int indexSkin = 0;

    void SetUp();
    void SetCurSkin(int index);
    void btnNextSkin_Onclick();
    void btnBackSkin_Onclick();
    void btnGetItSkin_Onclick();
    OPERATIONS(SetUp, btnNextSkin_Onclick, btnBackSkin_Onclick, btnGetItSkin_Onclick)

private:
    const SkinData* Table() const;
    int Count() const;
    bool Owned(int index) const;
    void Browse(int step);
    glm::vec3 baseScale_{0, 0, 0};
};

} // namespace brellow

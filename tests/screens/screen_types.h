#pragma once
// Every component that the shared screens' templates name, and the screens' template library, for
// tests that build screens from their templates.
#include "../simulation/templates.h"
#include "engine/anim/animation_library.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/register_ui.h"
#include "foundation/audio/button_click_audio.h"
#include "foundation/view/button_effect.h"
#include "foundation/view/skeleton_graphic.h"
#include "foundation/view/view_effects.h"
#include "liveops/daily_reward/register.h"
#include "liveops/events/register.h"
#include "liveops/gifts/register.h"
#include "liveops/missions/register.h"
#include "liveops/wheel/register.h"
#include "monetization/ads/register.h"
#include "monetization/market/register.h"
#include "monetization/offers/register.h"
#include "monetization/store/register.h"
#include "monetization/vip/register.h"
#include "screens/common/register.h"
#include "screens/level/register.h"
#include "screens/lobby/register.h"
#include "screens/settings/register.h"
#include "screens/shop/register.h"
#include "simulation/energy/energy_buff_controller.h"
#include "tutorial/register.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace brellow {

inline void RegisterScreenTypes(engine::TypeRegistry& types) {
    engine::RegisterEngineComponents(types);
    RegisterCommonScreenComponents(types);
    RegisterAdsComponents(types);
    RegisterStoreComponents(types);
    RegisterInhouseAdComponents(types);
    RegisterOfferComponents(types);
    RegisterShopComponents(types);
    RegisterVipComponents(types);
    RegisterMarketComponents(types);
    RegisterDailyRewardComponents(types);
    RegisterWheelComponents(types);
    RegisterMissionComponents(types);
    RegisterEventComponents(types);
    RegisterLobbyComponents(types);
    RegisterLevelScreenComponents(types);
    RegisterSettingsComponents(types);
    RegisterGiftsComponents(types);
    // The screens' own tips (the free second chance, the upgrade tip) are tutorial parts.
    RegisterTutorialComponents(types);
    // The level HUD's energy bar drives the floor's energy buff.
    types.Add<EnergyBuffController>();
}

// The foundation's view components that the screens' templates use: button feedback, skeletons on
// canvases, click sounds, the hotel map's decorations and the lobby's column laid out by the screen.
inline void RegisterViewTypes(engine::TypeRegistry& types) {
    types.Add<ButtonEffect>();
    types.Add<SkeletonGraphic>();
    types.Add<ButtonClickAudio>();
    types.Add<TweenScale>();
    types.Add<TapToDestroy>();
    types.Add<IslandFollow>();
    types.Add<BirdController>();
    types.Add<MoveObject>();
    types.Add<TrackingObject>();
    types.Add<NarrowScreenRect>();
}

// The screens' components and their folder of templates.
struct ScreenAssets {
    engine::TypeRegistry types;
    std::unique_ptr<engine::SceneLibrary> library;
    ScreenAssets() {
        RegisterScreenTypes(types);
        RegisterViewTypes(types);
        library = std::make_unique<engine::SceneLibrary>(types);
        test::AddTemplateFolders(*library, {"screens", "tutorial", "kit"});
    }
};

// The same, with the animation clips that the screens' Appear and Disappear play.
struct AnimatedScreenAssets : ScreenAssets {
    AnimatedScreenAssets() {
        std::string error;
        EXPECT_TRUE(engine::AnimationLibrary::Current().LoadFolder(
            (test::SourceDir() / "assets/animations").string(), error))
            << error;
    }
};

} // namespace brellow

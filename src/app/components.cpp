/*
 * Fills the engine's type registry with the game's component classes. One function hands the
 * registry to the engine's own registration first, then adds the foundation and service classes
 * one at a time, and last passes it to the registration function of each feature area. The
 * registry is all the steps share, and no step here reads a result from an earlier one. The long
 * include list follows from this: a class added by name needs its own header, while a feature area
 * needs just its register.h.
 */
#include "app/components.h"

#include "foundation/anim/animation_controllers.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/audio/button_click_audio.h"
#include "foundation/bus/message_manager.h"
#include "foundation/camera/camera_zoom_controller.h"
#include "foundation/save/data_controller.h"
#include "foundation/scene/load_scene_controller.h"
#include "foundation/scene/scene_controller.h"
#include "foundation/scene/scene_loader.h"
#include "foundation/tables/boost_data.h"
#include "foundation/tables/gift_box_data.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/iap_pack_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/tables/market_data.h"
#include "foundation/tables/skin_data.h"
#include "foundation/tables/spin_data.h"
#include "foundation/util/user_data.h"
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
#include "platform/desktop_sign_in.h"
#include "screens/common/register.h"
#include "screens/level/register.h"
#include "screens/lobby/register.h"
#include "screens/settings/register.h"
#include "screens/shop/register.h"
#include "services/account/account_transaction_controller.h"
#include "services/account/apple_sign_in_controller.h"
#include "services/account/facebook_controller.h"
#include "services/api/api_controller.h"
#include "services/backend/firebase_service_controller.h"
#include "services/notifications/push_notification_controller.h"
#include "simulation/register.h"
#include "tutorial/register.h"

namespace app {

// Nothing is returned or checked, so a class left out of the list goes unnoticed at build time.
// When a component is added, name it either below or in its area's register function.
void RegisterComponents(engine::TypeRegistry& types) {
    engine::RegisterEngineComponents(types);
    types.Add<brellow::MessageManager>();
    // foundation
    types.Add<brellow::HotelDataController>();
    types.Add<brellow::BoostDataController>();
    types.Add<brellow::GiftBoxData>();
    types.Add<brellow::IAPPackController>();
    types.Add<brellow::LevelDataController>();
    types.Add<brellow::SpinDataController>();
    types.Add<brellow::MarketDataController>();
    types.Add<brellow::SkinDataController>();
    // Other code in this namespace reaches DataController, and AudioController below, through
    // Instance() and handles null there: adding the type here is no promise that an object of it
    // exists.
    types.Add<brellow::DataController>();
    types.Add<brellow::UserData>();
    types.Add<brellow::SceneController>();
    types.Add<brellow::SceneLoader>();
    types.Add<brellow::WaitForGameData>();
    types.Add<brellow::AudioController>();
    types.Add<brellow::PlayMusicOnStart>();
    types.Add<brellow::HotelMusic>();
    types.Add<brellow::ButtonClickAudio>();
    types.Add<brellow::CameraZoomController>();
    types.Add<brellow::MecanimAnimationController>();
    types.Add<brellow::SpineGraphicAnimationController>();
    types.Add<brellow::LoadSceneController>();
    types.Add<brellow::ButtonEffect>();
    types.Add<brellow::SkeletonGraphic>();
    types.Add<brellow::TweenScale>();
    types.Add<brellow::CanvasDynamicAdjust>();
    types.Add<brellow::NarrowScreenRect>();
    types.Add<brellow::TapToDestroy>();
    types.Add<brellow::IslandFollow>();
    types.Add<brellow::BirdController>();
    types.Add<brellow::MoveObject>();
    types.Add<brellow::TrackingObject>();
    types.Add<brellow::InterfaceCollection>();
    // services
    types.Add<brellow::FirebaseServiceController>();
    types.Add<brellow::AccountTransactionController>();
    types.Add<brellow::FacebookController>();
    types.Add<brellow::AppleSignInController>();
    types.Add<brellow::APIController>();
    types.Add<brellow::PushNotificationController>();
    // The one class added here from the platform namespace; the other one-by-one entries are in
    // brellow.
    types.Add<platform::AccountSheet>();
    // From here on the classes aren't named: there is one call for each register.h among the
    // includes, 17 of both. A new feature area needs its include and its call, since the include
    // alone compiles and registers nothing.
    brellow::RegisterSimulationComponents(types);
    brellow::RegisterAdsComponents(types);
    brellow::RegisterStoreComponents(types);
    brellow::RegisterCommonScreenComponents(types);
    brellow::RegisterOfferComponents(types);
    brellow::RegisterShopComponents(types);
    brellow::RegisterVipComponents(types);
    brellow::RegisterMarketComponents(types);
    brellow::RegisterEventComponents(types);
    brellow::RegisterDailyRewardComponents(types);
    brellow::RegisterGiftsComponents(types);
    brellow::RegisterWheelComponents(types);
    brellow::RegisterMissionComponents(types);
    brellow::RegisterLobbyComponents(types);
    brellow::RegisterLevelScreenComponents(types);
    brellow::RegisterSettingsComponents(types);
    brellow::RegisterTutorialComponents(types);
}

} // namespace app

#pragma once
// The energy bar of the in-level screen, once the player has passed more than 13 levels: every served
// order sends a spark flying to the bar; a full bar runs the energy buff for 10 s of game time, in
// which station work, the check-out and the assistant's walk speed up. Its start is marked by a sound,
// a short zoom of the camera, a white glow over the screen, a banner and a shake; the bar drains.
#include "engine/anim/animator.h"
#include "engine/core/single_instance.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "foundation/bus/message.h"
#include "foundation/tables/level_data.h"

#include <glm/glm.hpp>
#include <string>

namespace brellow {

class EnergyBuffController : public engine::SingleInstance<EnergyBuffController>, public IMessageHandle {
    COMPONENT(EnergyBuffController, engine::SingleInstance<EnergyBuffController>)
public:
    static constexpr double BUFF_DURATION = 10;     // game seconds
    static constexpr float PROP_FLIGHT = 0.5f;      // game seconds for a spark to reach the bar
    static constexpr float EFFECT_FADE = 0.5f;      // real seconds of the zoom and of the glow's fades
    static constexpr float ZOOM = 1.025f;           // how much closer the camera comes
    static constexpr double RESET_WAIT = 0.1;       // real seconds before a reset empties the bar
    static constexpr double SHAKE_STEP = 0.05;      // real seconds between two shake offsets
    static constexpr float SHAKE_SPREAD = 0.1f;     // an offset is up to this times the magnitude
    static constexpr double ORDER_SHARE_TENTHS = 3; // tenths of a level's waits that fill the bar
    static constexpr int WAITS_BESIDE_ORDERS = 2;   // the desk's two waits of every guest
    static constexpr int PASSED_LEVELS_BEFORE_BAR = 13;

    // The buff factor: 1 normally, 0 while the buff runs. Stations multiply their work by it, the
    // check-out too, and the assistant walks at (2 - it) times its speed.
    static inline float EnergyBuff = 1;
    static inline bool IsEnergyBuffActive = false;

    engine::Ref<engine::ui::RectTransform> energyBuffProgressMask; // its width shows the fill
    engine::Ref<engine::Object> energyBuffBarHighlight;            // lit during the buff; sparks fly to it
    engine::Ref<engine::Object> energyBuffProp;                    // a spark: an inactive world template
    engine::Ref<engine::Object> energyBuffBar;
    float duration = 0.5f; // real seconds of the shake, and of the wait before the zoom returns
    float magnitude = 1;   // strength of the shake
    std::string energyBuffClip;
    engine::Ref<engine::ui::Image> fxEnergy;       // the white glow
    engine::Ref<engine::Animator> textEnergySpine; // the banner; plays "idle" once per buff
    engine::Ref<engine::Object> PlayState;         // the in-level screen, set by it
    FIELDS(energyBuffProgressMask, energyBuffBarHighlight, energyBuffProp, energyBuffBar, duration, magnitude,
           energyBuffClip, fxEnergy, textEnergySpine, PlayState)

    float originMaskWidth = 0, originMaskHeight = 0; // the full bar
    int maxEnergyBuff = 0;                           // served orders that fill it in this level
    int currentEnergyBuff = 0;
    engine::Ref<engine::Camera> mainCamera;
    engine::RoutineId energyBuffCoroutine; // while a buff runs; no spark flies then

    // The served orders that fill the bar for a level: 3 tenths of all its guests' waits, rounded to
    // the nearest whole number, halves to the even one. At least 1.
    static int MaxEnergyFor(const LevelData& level);

    // Every level start (the in-level screen): an empty bar for the level just begun. A buff still
    // running from the level before ends here.
    void ResetEnergyBuff();
    // A served order: a spark flies from `propSpawnPos` to the bar, which fills one step when it lands.
    void OnCompleteOrder(glm::vec3 propSpawnPos);

    void Handle(const Message& message) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    engine::Async<> ResetAfterWait();
    engine::Routine ActivateEnergyBuff();
    engine::Routine ActivateEffect();
    void EndBuffNow();
    void SetMaskWidth(float width);
    void SetGlowAlpha(float alpha);

    engine::RoutineId effect_;
    float cameraSize_ = 0;       // before the buff's zoom
    glm::vec3 cameraPosition_{}; // before its shake
    bool cameraMoved_ = false;
};

} // namespace brellow

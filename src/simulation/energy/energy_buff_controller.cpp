/*
 * Turns served orders into steps of a bar and a full bar into a timed buff. An order message
 * launches a spark; its landing raises the count, and the landing that fills the bar starts
 * ActivateEnergyBuff, which runs ActivateEffect beside it for the sound and the camera.
 * ResetEnergyBuff has to find a level first: until then maxEnergyBuff is 0, which the count,
 * already 1 at the first landing, never equals. The buff factor is static, so every way of cutting
 * a buff short goes through EndBuffNow.
 */
#include "simulation/energy/energy_buff_controller.h"

#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "foundation/bus/message_manager.h"
#include "foundation/tables/level_data_controller.h"
#include "simulation/level/floor_services.h"

#include <algorithm>
#include <cmath>

namespace brellow {

namespace {

// OnEnable and OnDisable walk this same list, so each subscription is matched by a removal. Handle
// lets the pause and play kinds fall through to its default.
constexpr KivMessageType kKinds[] = {KivMessageType::OnCompleteOrder, KivMessageType::OnGamePause,
                                     KivMessageType::OnGamePlay, KivMessageType::OnLoseGame,
                                     KivMessageType::OnWinGame};

void SendBuff(int started) {
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(
            Message(KivMessageType::OnActivateEnergyBuff, std::vector<std::any>{std::any(started)}));
}

void SetActive(const engine::Ref<engine::Object>& o, bool on) {
    if (auto* object = o.Get())
        object->SetActive(on);
}

} // namespace

// Three guests with three orders each and no other waits make 3 * (3 + 2) = 15 waits, a share of
// 4.5 and a bar of 4 orders; five such guests make 25 waits, 7.5 and 8 orders. Multiplying by
// whole tenths before dividing keeps such halves exact.
int EnergyBuffController::MaxEnergyFor(const LevelData& level) {
    int waits = 0;
    for (auto& c : level.customers)
        waits += c.preOrder + c.totalOrder + c.postOrder + c.preCheckIn + c.preCheckOut + WAITS_BESIDE_ORDERS;
    // Halves go to the even neighbour (the default rounding mode).
    const double share = waits * ORDER_SHARE_TENTHS / 10.0;
    return std::max(1, static_cast<int>(std::nearbyint(share)));
}

void EnergyBuffController::Awake() {
    ReplaceInstance();
    // The statics outlive this object, so shutdown puts them back to their resting values.
    engine::Engine::Get().AtShutdown([] {
        EnergyBuff = 1;
        IsEnergyBuffActive = false;
    });
    // The mask's size as laid out is the full bar, so it must be read before any SetMaskWidth
    // narrows it.
    if (auto* mask = energyBuffProgressMask.Get()) {
        originMaskWidth = mask->sizeDelta.x;
        originMaskHeight = mask->sizeDelta.y;
    }
    mainCamera = FloorCamera();
}

void EnergyBuffController::OnDestroy() {
    ClearInstance();
}

void EnergyBuffController::OnEnable() {
    if (auto* bus = MessageManager::Instance())
        for (auto kind : kKinds)
            bus->AddSubcriber(kind, this);
}

void EnergyBuffController::OnDisable() {
    if (auto* bus = MessageManager::Instance())
        for (auto kind : kKinds)
            bus->RemoveSubcriber(kind, this);
    // Stopping the routines alone would leave the factor at 0 and the camera zoomed in; this puts
    // both back.
    EndBuffNow();
    StopAllRoutines();
}

void EnergyBuffController::Update() {
    if (auto* bar = energyBuffBar.Get()) {
        // The bar follows the in-level screen, and stays hidden while PlayState is unset.
        const bool shown = PlayState && PlayState->activeInHierarchy();
        if (bar->activeSelf() != shown)
            bar->SetActive(shown);
    }
}

void EnergyBuffController::Handle(const Message& message) {
    switch (message.type) {
    case KivMessageType::OnCompleteOrder:
        // A message without a position sends no spark and adds nothing to the bar.
        if (auto* at = message.Get<glm::vec3>(0))
            OnCompleteOrder(*at);
        break;
    case KivMessageType::OnWinGame:
    case KivMessageType::OnLoseGame:
        if (auto* glow = fxEnergy.Get())
            glow->GetObject().SetActive(false);
        break;
    default: break;
    }
}

// --- the bar

void EnergyBuffController::SetMaskWidth(float width) {
    if (auto* mask = energyBuffProgressMask.Get())
        mask->sizeDelta = {width, originMaskHeight};
}

void EnergyBuffController::SetGlowAlpha(float alpha) {
    if (auto* glow = fxEnergy.Get())
        glow->SetAlpha(alpha);
}

// Each step checks whether there is something to undo, so a call with no buff running just writes
// the resting values again. The routines stop before the tweens are killed, so they can't start
// new ones afterwards.
void EnergyBuffController::EndBuffNow() {
    // The factor is class-wide: a buff cut short must not leave the floor sped up.
    if (energyBuffCoroutine) {
        StopRoutine(energyBuffCoroutine);
        energyBuffCoroutine = {};
    }
    if (effect_) {
        StopRoutine(effect_);
        effect_ = {};
    }
    // The camera's tweens are bound to this controller, so the zoom controller's own ones stay.
    engine::Tween::KillAll(this);
    // Restores only while the effect still holds the camera. Otherwise the saved values are unset
    // or stale, and writing them would throw the camera back to an old place.
    if (cameraMoved_ && mainCamera) {
        mainCamera->size = cameraSize_;
        mainCamera->GetObject().SetPosition(cameraPosition_);
    }
    cameraMoved_ = false;
    IsEnergyBuffActive = false;
    EnergyBuff = 1;
}

void EnergyBuffController::ResetEnergyBuff() {
    EndBuffNow();
    currentEnergyBuff = 0;
    SetActive(energyBuffBarHighlight, false);
    if (auto* banner = textEnergySpine.Get())
        banner->GetObject().SetActive(false);
    if (auto* glow = fxEnergy.Get())
        glow->GetObject().SetActive(false);
    // Without a current level the previous maxEnergyBuff stays.
    auto* levels = LevelDataController::Instance();
    if (levels && levels->currentLevel)
        maxEnergyBuff = MaxEnergyFor(*levels->currentLevel);
    StartAsync(ResetAfterWait());
}

engine::Async<> EnergyBuffController::ResetAfterWait() {
    co_await engine::RealSeconds(RESET_WAIT);
    SetMaskWidth(0);
}

void EnergyBuffController::OnCompleteOrder(glm::vec3 propSpawnPos) {
    // Orders served during a buff are dropped, not saved up for the next bar.
    if (energyBuffCoroutine || !energyBuffProp)
        return;
    engine::Object* spark = engine::Engine::Get().Instantiate(*energyBuffProp);
    if (!spark)
        return;
    // The template is inactive, so its copy has to be switched on to be seen.
    spark->SetActive(true);
    spark->transform.localRotation = 0;
    spark->SetPosition(propSpawnPos);
    glm::vec3 to = propSpawnPos;
    if (const engine::Object* aim = energyBuffBarHighlight.Get()) {
        // The highlight is lit only while a buff runs, when no spark flies: until then the screen has
        // no place for it, and the sparks make for the nearest of its parents that shows.
        while (!aim->activeInHierarchy() && aim->parent())
            aim = aim->parent();
        to = glm::vec3(engine::ui::UiToWorld(*aim), propSpawnPos.z);
    }
    // The callback runs half a second later, when the controller or the spark may be gone, so it
    // holds Refs and tests them. The spark is destroyed before the controller is tested, so it
    // doesn't linger without one.
    engine::Ref<EnergyBuffController> self(this);
    engine::Ref<engine::Object> flying(spark);
    engine::TweenPosition(*spark, to, PROP_FLIGHT).Ease(engine::Ease::InCubic).OnComplete([self, flying] {
        if (flying)
            engine::Engine::Get().Destroy(flying.Get());
        if (!self)
            return;
        auto& c = *self;
        c.currentEnergyBuff += 1;
        // With a full width of 200 and 8 orders to fill it, the third landing sets the width to
        // 75.
        c.SetMaskWidth(c.originMaskWidth * static_cast<float>(c.currentEnergyBuff) /
                       static_cast<float>(std::max(1, c.maxEnergyBuff)));
        // Sparks already in the air when the bar fills still land and push the count past the
        // maximum. The equality and the coroutine test keep them from starting a second buff.
        if (c.currentEnergyBuff == c.maxEnergyBuff && !c.energyBuffCoroutine)
            c.energyBuffCoroutine = c.StartRoutine(c.ActivateEnergyBuff());
    });
}

// --- the buff

engine::Routine EnergyBuffController::ActivateEnergyBuff() {
    // Kept under its own handle, so that EndBuffNow can stop the effect as well as the countdown.
    effect_ = StartRoutine(ActivateEffect());
    IsEnergyBuffActive = true;
    SetActive(energyBuffBarHighlight, true);
    EnergyBuff = 0;
    SendBuff(1);
    // Counts down in game time, so the drain slows or stops with the game's clock. At 4 s
    // remaining of 10 the mask is 40% of its full width.
    for (double remaining = BUFF_DURATION; remaining > 0;) {
        SetMaskWidth(static_cast<float>(remaining / BUFF_DURATION) * originMaskWidth);
        remaining -= engine::GameTime().deltaTime;
        co_await engine::NextFrame();
    }
    if (auto* glow = fxEnergy.Get()) {
        engine::Ref<engine::ui::Image> image(glow);
        engine::Tween::To<float>(glow, 1.0f, 0.0f, EFFECT_FADE, [image](float a) { image->SetAlpha(a); })
            .Realtime()
            .OnComplete([image] { image->GetObject().SetActive(false); });
    }
    IsEnergyBuffActive = false;
    // Clearing the handle lets OnCompleteOrder launch sparks again; the count goes to 0 with it,
    // so the next bar starts empty.
    energyBuffCoroutine = {};
    currentEnergyBuff = 0;
    EnergyBuff = 1;
    SetActive(energyBuffBarHighlight, false);
    SetMaskWidth(0);
    SendBuff(0);
}

engine::Routine EnergyBuffController::ActivateEffect() {
    PlayFloorSound(energyBuffClip);
    engine::Camera* camera = mainCamera.Get();
    if (camera) {
        // Saved before anything moves the camera: the zoom, the shake and EndBuffNow all work from
        // these values.
        cameraSize_ = camera->size;
        cameraPosition_ = camera->GetObject().Position();
        cameraMoved_ = true;
    }
    if (auto* glow = fxEnergy.Get()) {
        glow->GetObject().SetActive(true);
        SetGlowAlpha(0);
        engine::Ref<engine::ui::Image> image(glow);
        engine::Tween::To<float>(glow, 0.0f, 1.0f, EFFECT_FADE, [image](float a) {
            image->SetAlpha(a);
        }).Realtime();
    }
    engine::Ref<engine::Camera> cam(camera);
    const float size = cameraSize_;
    // Dividing the size by the zoom shrinks the view: a size of 5 ends near 4.88. The tween is
    // bound to this controller, so EndBuffNow's KillAll reaches it.
    if (camera)
        engine::Tween::To<float>(this, 1.0f, ZOOM, EFFECT_FADE, [cam, size](float v) {
            if (cam)
                cam->size = size / v;
        }).Realtime();
    // Lets the zoom finish before the banner appears and the shake begins.
    co_await engine::RealSeconds(EFFECT_FADE);
    if (auto* banner = textEnergySpine.Get()) {
        banner->GetObject().SetActive(true);
        banner->Play("idle", true);
    }
    auto& random = engine::Engine::Get().random();
    for (double elapsed = 0; elapsed < duration; elapsed += SHAKE_STEP) {
        if (cam) {
            // Each offset is added to the saved position, not the current one, so the shake
            // doesn't drift. At magnitude 1 it stays within 0.1 on either axis.
            const glm::vec3 offset(random.Range(-SHAKE_SPREAD, SHAKE_SPREAD) * magnitude,
                                   random.Range(-SHAKE_SPREAD, SHAKE_SPREAD) * magnitude, 0);
            cam->GetObject().SetPosition(cameraPosition_ + offset);
        }
        co_await engine::RealSeconds(SHAKE_STEP);
    }
    if (cam) {
        // Takes off the last shake offset, which would otherwise remain.
        cam->GetObject().SetPosition(cameraPosition_);
        engine::Tween::To<float>(this, ZOOM, 1.0f, EFFECT_FADE,
                                 [cam, size](float v) {
                                     if (cam)
                                         cam->size = size / v;
                                 })
            .Delay(duration)
            .Realtime()
            .OnComplete([self = engine::Ref<EnergyBuffController>(this)] {
                // The flag holds through the delay and the zoom back, so a reset in that time
                // still restores the camera.
                if (self)
                    self->cameraMoved_ = false;
            });
    }
    effect_ = {};
}

} // namespace brellow

/*
 * Puts motion and layout behaviour on scene objects, with each component working alone and sharing
 * nothing with the others. Start or Awake records what later steps measure against, such as
 * original scales, the first layout or the time of appearance, so those must run before anything
 * alters the object. After that some are driven by tweens or events and the rest by Update.
 * References are checked for null before use, because a target can go away first.
 */
#include "foundation/view/view_effects.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace brellow {

// --- TweenScale

void TweenScale::Start() {
    originScales.clear();
    // An empty target still gets an entry, so that originScales[i] belongs to targets[i] in
    // Bounce.
    for (auto& t : targets)
        originScales.push_back(t ? t->transform.localScale : glm::vec3(1));
    auto& events = engine::ui::PointerEvents::On(GetObject());
    events_ = &events;
    listener_ = events.onPointerClick.AddListener([this](const engine::ui::PointerData&) { Bounce(); });
}

void TweenScale::OnDestroy() {
    // The listener captures this, so it must not outlive the component.
    if (auto* e = events_.Get())
        e->onPointerClick.RemoveListener(listener_);
}

void TweenScale::Bounce() {
    // Every goal is a multiple of the recorded scale, not the current one, so repeated taps can't
    // make the target grow. A target of scale 2 goes to 2.3, then 1.86, then 2.
    constexpr float kUp = 1.15f, kDown = 0.93f;
    for (size_t i = 0; i < targets.size() && i < originScales.size(); ++i) {
        engine::Object* t = targets[i].Get();
        if (!t)
            continue;
        const glm::vec3 origin = originScales[i];
        auto set = [t](const glm::vec3& s) { t->transform.localScale = s; };
        engine::Tween::To<glm::vec3>(t, t->transform.localScale, origin * kUp, 0.15f, set)
            .Ease(engine::Ease::EaseOut);
        // The delays chain the three steps: 0 to 0.15 s, 0.15 to 0.3 s, and 0.3 to 0.4 s. Changing
        // one duration means moving the later delays too.
        engine::Tween::To<glm::vec3>(t, origin * kUp, origin * kDown, 0.15f, set)
            .Ease(engine::Ease::EaseInOut)
            .Delay(0.15f);
        engine::Tween::To<glm::vec3>(t, origin * kDown, origin, 0.1f, set)
            .Ease(engine::Ease::EaseIn)
            .Delay(0.3f);
    }
}

// --- CanvasDynamicAdjust

float CanvasMatchFor(float ratio) {
    constexpr float kWide = 1.7777778f, kNarrow = 1.3333334f, kSpan = 0.7777778f;
    if (ratio > kWide)
        return 1;
    // A ratio of 1.5 gives about 0.21, and 16:9 itself is still on the line at about 0.57.
    // Anything narrower than 4:3 gives 0.
    return std::clamp((ratio - kNarrow) / kSpan, 0.0f, 1.0f);
}

void CanvasDynamicAdjust::Start() {
    auto* scaler = GetComponent<engine::ui::CanvasScaler>();
    if (!scaler)
        throw engine::ScriptError(GetObject().Path() + ": CanvasDynamicAdjust needs a CanvasScaler");
    // Stands in for the screen when no UI system is running.
    glm::ivec2 screen{1920, 1080};
    if (auto* ui = engine::ui::UiSystem::Current())
        screen = ui->ScreenSize();
    if (screen.y > 0)
        scaler->matchWidthOrHeight = CanvasMatchFor(float(screen.x) / float(screen.y));
}

// --- NarrowScreenRect

void NarrowScreenRect::Awake() {
    rect_ = GetComponent<engine::ui::RectTransform>();
    if (!rect_)
        throw engine::ScriptError(GetObject().Path() + ": NarrowScreenRect needs a RectTransform");
    // Must be read before the first Fit, which may overwrite both values with the narrow layout.
    widePosition_ = rect_->anchoredPosition;
    wideSize_ = rect_->sizeDelta;
}

void NarrowScreenRect::Start() {
    Fit();
}

void NarrowScreenRect::Update() {
    Fit();
}

void NarrowScreenRect::Fit() {
    auto* rect = rect_.Get();
    auto* ui = engine::ui::UiSystem::Current();
    if (!rect || !ui)
        return;
    const glm::ivec2 screen = ui->ScreenSize();
    // Runs every frame but writes only when the screen size has changed. A height of zero is
    // skipped without being remembered, so the next usable size is still fitted.
    if (screen == fittedTo_ || screen.y <= 0)
        return;
    fittedTo_ = screen;
    // The comparison is strict: at the default 1.5, 1024x768 (1.33) is narrow and 1440x960
    // (exactly 1.5) is wide.
    const bool narrow = float(screen.x) / float(screen.y) < narrowBelow;
    rect->anchoredPosition = narrow ? narrowPosition : widePosition_;
    rect->sizeDelta = narrow ? narrowSize : wideSize_;
}

// --- TapToDestroy

void TapToDestroy::Start() {
    shownAt_ = engine::GameTime().time;
}

void TapToDestroy::Update() {
    auto& e = engine::Engine::Get();
    // Taps in the first half second are ignored, so one meant for whatever was there before
    // doesn't remove the object.
    if (e.input().PointerDownThisFrame() && e.time().time - shownAt_ > GRACE)
        e.Destroy(&GetObject());
}

// --- IslandFollow

void IslandFollow::OnScrollValueChanged() {
    auto* own = GetComponent<engine::ui::RectTransform>();
    auto* target = island.Get();
    if (!own || !target)
        return;
    // With a ratio of 0.5, an island at x = 250 is held to 100 and gives 50. The y is set to 0
    // each time.
    own->anchoredPosition = {std::clamp(target->anchoredPosition.x, -REACH, REACH) * followRatio, 0};
}

// --- BirdController

void BirdController::Start() {
    if (path.size() < 2) {
        engine::LogWarningF("{}: a bird needs a path of at least two points to fly", GetObject().Path());
        return;
    }
    engine::Tween::LocalPath(GetObject(), engine::Spline(path), flyTime, engine::PathFacing::Rotate)
        .Ease(engine::Ease::EaseInOut)
        .Delay(delay)
        .Loop(-1);
}

// --- MoveObject

void MoveObject::Start() {
    // Dropping the sign and whole turns makes -180 and 540 both read as 180. One degree of
    // tolerance absorbs rounding, and the result replaces any isFlip set in the scene.
    const float yaw = std::fmod(std::abs(GetObject().transform.localYaw), 360.0f);
    isFlip = std::abs(yaw - 180) <= 1 ? -1.0f : 1.0f;
}

void MoveObject::Update() {
    if (movementType == MoveType::Spin)
        GetObject().transform.localRotation += speed * isFlip * float(engine::GameTime().deltaTime);
}

// --- TrackingObject

void TrackingObject::Start() {
    // The name is looked up once, here; an object given directly wins over it.
    if (!objectForTracking && !objectForTrackingName.empty())
        objectForTracking = engine::Engine::Get().FindObject(objectForTrackingName);
}

void TrackingObject::Update() {
    engine::Object* tracked = objectForTracking.Get();
    if (!tracked) {
        // Warns once rather than every frame.
        if (!reported_)
            engine::LogWarningF("{} has nothing to track (no object named \"{}\")", GetObject().Path(),
                                objectForTrackingName);
        reported_ = true;
        return;
    }
    const glm::vec3 p = tracked->Position();
    GetObject().SetPosition(glm::vec3(p.x, p.y, GetObject().Position().z) + offset);
}

} // namespace brellow

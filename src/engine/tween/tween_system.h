#pragma once
// Hooks the tween step into the engine's animation phase. Tweens do this on first use; the animation
// system calls it first so that tweens always step before skeletons.
namespace engine {
void InstallTweens();
} // namespace engine

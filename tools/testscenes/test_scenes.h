#pragma once
// Scenes for tests and playtest that the game doesn't ship: "Showcase", the engine's demo (a figure
// runs round a kitchen counter and behind it; a panel stops time), and "PopupGallery", the common
// panels one button each. Their files stay in the source tree, in tools/testscenes/scenes/.
#include "app/game.h"

namespace testscenes {

// The folder whose scenes/ holds them.
std::filesystem::path Folder();
// The components they use beyond the game's own.
void RegisterComponents(engine::TypeRegistry& types);
// `options` with the test scenes and their components added, so that a run can start on one.
void AddTo(app::GameOptions& options);

} // namespace testscenes

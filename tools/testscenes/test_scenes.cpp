/*
 * Adds the test scenes' folder and the components they need to a game's options.
 */
#include "testscenes/test_scenes.h"

#include "engine/scene/type_registry.h"
#include "testpaths/test_paths.h"
#include "testscenes/patrol.h"
#include "testscenes/popup_gallery.h"
#include "testscenes/showcase_panel.h"

namespace testscenes {

std::filesystem::path Folder() {
    return testpaths::SourceDir() / "tools/testscenes";
}

void RegisterComponents(engine::TypeRegistry& types) {
    types.Add<app::Patrol>();
    types.Add<app::ShowcasePanel>();
    types.Add<brellow::PopupShowcase>();
}

void AddTo(app::GameOptions& options) {
    // Throws if the source tree's path can't be resolved.
    options.moreScenes = Folder();
    // Stores the function only; nothing is registered until it is called.
    options.moreComponents = RegisterComponents;
}

} // namespace testscenes

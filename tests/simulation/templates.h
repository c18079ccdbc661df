#pragma once
// Reading the floor's template folders from the sources into a scene library, for tests that build
// stations and items from their real templates.
#include "../foundation/support.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "foundation/anim/animation_controllers.h"
#include "simulation/register.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

namespace brellow::test {

inline void AddTemplateFolders(engine::SceneLibrary& library, std::initializer_list<const char*> folders) {
    // Templates may sit in sub-folders, as the game's library reads them.
    const auto root = SourceDir() / "assets" / "templates";
    for (const char* folder : folders)
        for (auto& e : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (!e.is_regular_file() || e.path().extension() != ".xml")
                continue;
            std::ifstream in(e.path());
            std::stringstream text;
            text << in.rdbuf();
            library.AddTemplate("assets/templates/" + std::filesystem::relative(e.path(), root).string(),
                                text.str());
        }
}

// The component classes and the floor's template folders (assets/templates/<folder>), read from the
// sources. A base of a test's world, so that it outlives the world's engine.
struct FloorAssets {
    engine::TypeRegistry types;
    std::unique_ptr<engine::SceneLibrary> library;
    explicit FloorAssets(std::initializer_list<const char*> folders = {"floor", "items", "staff", "fx"}) {
        engine::RegisterEngineComponents(types);
        RegisterSimulationComponents(types);
        types.Add<MecanimAnimationController>();
        library = std::make_unique<engine::SceneLibrary>(types);
        AddTemplateFolders(*library, folders);
    }
};

} // namespace brellow::test

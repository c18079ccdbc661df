#pragma once
// Reading the floor's template folders from the sources into a scene library, for tests that build
// stations and items from their real templates.
#include "../foundation/support.h"
#include "engine/scene/scene_library.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace brellow::test {

inline void AddTemplateFolders(engine::SceneLibrary& library, std::initializer_list<const char*> folders) {
    for (const char* folder : folders)
        for (auto& e : std::filesystem::directory_iterator(SourceDir() / "assets" / "templates" / folder)) {
            std::ifstream in(e.path());
            std::stringstream text;
            text << in.rdbuf();
            library.AddTemplate(
                "assets/templates/" + std::string(folder) + "/" + e.path().filename().string(), text.str());
        }
}

} // namespace brellow::test

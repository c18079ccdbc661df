#pragma once
// Scenes and templates read from XML (assets/scenes/<Name>.xml, assets/templates/<name>.xml). The
// format is described, with a complete example, in docs/scenes.md.
#include "engine/core/engine.h"
#include "engine/scene/type_registry.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One thing wrong with a file, at a line (0: the file as a whole).
struct SceneProblem {
    std::string file;
    int line = 0;
    std::string message;
    // assets/scenes/Hotel_1.xml:42: SpriteRenderer has no field "sprit"
    std::string Text() const;
};

class SceneLibrary {
public:
    // `types` must outlive the library, and the library the engines that load its scenes.
    explicit SceneLibrary(const TypeRegistry& types);
    ~SceneLibrary();
    SceneLibrary(const SceneLibrary&) = delete;
    SceneLibrary& operator=(const SceneLibrary&) = delete;

    // Adds every .xml file under `assetsFolder`/templates and `assetsFolder`/scenes. Messages name
    // files from the folder's own name down: "assets/scenes/Hotel_1.xml".
    void AddFolder(const std::filesystem::path& assetsFolder);
    // Adds one file's text. `file` names it in messages; its stem is the scene's or template's name.
    void AddScene(std::string file, std::string text);
    void AddTemplate(std::string file, std::string text);

    // Builds every template into engine.templates() and registers every scene with the engine, so
    // that LoadScene builds it (a scene with problems logs them all and is not loaded). Logs what is
    // wrong with the files and templates; returns false if anything was.
    bool Install(Engine& engine);
    // A template that Install built; nullptr if there is none of that name or it had problems.
    Object* FindTemplate(std::string_view name) const;
    std::vector<std::string> SceneNames() const;
    std::vector<std::string> TemplateNames() const;

    // Builds every template and scene on the side, waking nothing, and returns every problem found.
    std::vector<SceneProblem> CheckAll() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace engine

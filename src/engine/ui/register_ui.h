#pragma once
// Makes the UI's components nameable in scene files.
namespace engine {
class TypeRegistry;
}

namespace engine::ui {

void RegisterUiComponents(TypeRegistry& types);

} // namespace engine::ui

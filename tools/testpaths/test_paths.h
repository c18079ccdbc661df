#pragma once
// Where the tests and the development tools find the source tree, the baked assets and the bake
// program. A build writes them into tree_paths.txt beside its programs, read when first asked, so
// that no compile line holds the tree's own path and clones of the tree share their cached objects.
// An environment variable of the same name (BRELLOW_SOURCE_DIR, BRELLOW_BAKED_ASSETS,
// BRELLOW_BAKE_EXE) wins over the file. A program that finds neither throws std::runtime_error
// with what it looked for.
#include <filesystem>

namespace testpaths {

// The top of the source tree.
std::filesystem::path SourceDir();
// The build's baked assets, the folder the game reads.
std::filesystem::path BakedAssets();
// The build's bake program.
std::filesystem::path BakeProgram();

} // namespace testpaths

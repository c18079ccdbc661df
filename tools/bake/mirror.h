#pragma once
// Data that needs no baking is copied as it is, so the game reads all it needs from one folder.
#include <filesystem>
#include <string>
#include <vector>

namespace bake {

// Makes `to` hold exactly the files `relativePaths` of `from`: copies those that are new or changed
// (by size and modification time, which the copy keeps) and removes every other file in `to`.
// Returns how many files it copied.
int Mirror(const std::filesystem::path& from, const std::filesystem::path& to,
           const std::vector<std::string>& relativePaths);

} // namespace bake

#pragma once
// The built-in design tables as JSON files in a folder: "HotelsData/hotel_1" is
// <folder>/HotelsData/hotel_1.json.
#include "foundation/util/services.h"

#include <filesystem>

namespace brellow {

class FolderTextAssets final : public TextAssets {
public:
    explicit FolderTextAssets(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::optional<std::string> Load(std::string_view name) const override;
    std::vector<std::string> List(std::string_view folder) const override;
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

} // namespace brellow

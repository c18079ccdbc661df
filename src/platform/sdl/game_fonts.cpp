/*
 * Resolves a fixed table of fonts to file paths and registers them with the glyph library under
 * their table names. Loading runs the whole lookup first, so nothing is added unless every font
 * was found. The lookup walks the root folders only when the packaged path holds no regular file.
 */
#include "platform/sdl/game_fonts.h"

#include <filesystem>

namespace platform {
namespace fs = std::filesystem;

namespace {
struct Wanted {
    const char* name;
    const char* file;
    const char* folder; // where Debian's package puts it
    const char* package;
};
constexpr Wanted kFonts[] = {
    {"body", "Mplus2-Bold.otf", "/usr/share/fonts/opentype/mplus", "fonts-mplus"},
    {"body_bold", "Mplus2-ExtraBold.otf", "/usr/share/fonts/opentype/mplus", "fonts-mplus"},
    {"logo", "LeckerliOne-Regular.ttf", "/usr/share/fonts/truetype/leckerli-one", "fonts-leckerli-one"},
};

// Roots are tried in order and the first regular file with exactly this name wins; an empty string
// means no match.
std::string Search(const std::string& file, const std::vector<std::string>& roots) {
    std::error_code ec;
    for (auto& root : roots) {
        // Passing ec makes a root that doesn't exist read as false here instead of throwing.
        if (!fs::is_directory(root, ec))
            continue;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec),
             end;
             it != end; it.increment(ec)) {
            if (ec)
                break;
            if (it->path().filename() == file && it->is_regular_file(ec))
                return it->path().string();
        }
    }
    return {};
}
} // namespace

bool FindGameFonts(std::vector<FontFile>& out, std::string& error, const std::vector<std::string>& roots) {
    out.clear();
    error.clear();
    std::error_code ec;
    for (const auto& w : kFonts) {
        std::string path = (fs::path(w.folder) / w.file).string();
        if (!fs::is_regular_file(path, ec))
            path = Search(w.file, roots);
        if (path.empty()) {
            error += std::string(error.empty() ? "" : "; ") + "font " + w.file + " (for \"" + w.name +
                     "\") is missing: install " + w.package;
            // Carrying on lets one call report every missing font; those found stay in `out` even
            // when the result is false.
            continue;
        }
        out.push_back({w.name, path});
    }
    return error.empty();
}

bool LoadGameFonts(engine::GlyphFontLibrary& library, std::string& error) {
    std::vector<FontFile> files;
    if (!FindGameFonts(files, error))
        return false;
    // Stops at the first font the library refuses, without removing those already added.
    for (auto& f : files)
        if (!library.Add(f.name, f.path, error))
            return false;
    return true;
}

} // namespace platform

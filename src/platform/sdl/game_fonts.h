#pragma once
// The game's fonts as the desktop has them installed (fonts-mplus, fonts-leckerli-one).
#include "engine/text/font_library.h"

#include <string>
#include <vector>

namespace platform {

struct FontFile {
    std::string name; // "body", "body_bold", "logo"
    std::string path;
};

// Finds each font by file name, first in its package's folder, then anywhere under `roots`. False, with
// `error` naming the missing files and the package that brings them, when any is missing.
bool FindGameFonts(std::vector<FontFile>& out, std::string& error,
                   const std::vector<std::string>& roots = {"/usr/share/fonts", "/usr/local/share/fonts"});
// Finds the fonts and adds them to `library` under their names.
bool LoadGameFonts(engine::GlyphFontLibrary& library, std::string& error);

} // namespace platform

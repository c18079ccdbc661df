// bake: turns the sources under assets/ and data/ into what the game loads. The build runs it, one
// step per sprite sheet, tune and effect, so that only what changed is baked again.
#include "bake/atlas.h"
#include "bake/audio.h"
#include "bake/mirror.h"
#include "bake/process.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

// librsvg, GLib and fontconfig keep caches for the life of the process; they are not leaks of ours.
// The leak checker looks these two up by their reserved names.
extern "C" const char* __lsan_default_suppressions() { // NOLINT(bugprone-reserved-identifier)
    // Each entry is a `leak:` rule, and a leak is ignored when the rule's text occurs in a
    // function, source file or module name on its allocation stack. A rule therefore covers
    // whatever passes through that library, so a short or general name here would hide leaks of
    // this program too.
    return "leak:libglib-2.0\n"
           "leak:libgobject-2.0\n"
           "leak:libgio-2.0\n"
           "leak:libfontconfig\n"
           "leak:libfreetype\n"
           "leak:libharfbuzz\n"
           "leak:libpango\n"
           "leak:libcairo\n"
           "leak:libpixman\n"
           "leak:libgdk_pixbuf\n"
           "leak:librsvg-2\n";
}
extern "C" const char* __lsan_default_options() { // NOLINT(bugprone-reserved-identifier)
    // Without this the checker prints a table of the suppressions it matched at exit, even on a
    // good run.
    return "print_suppressions=0";
}

namespace {

// The result is the process's exit code: 0 when the step finished, 1 when it threw a
// std::exception, or CLI11's own code when parsing ends the run early.
int Run(int argc, char** argv) {
    CLI::App app{"Bakes Brellow Hotels' art, sound and data for the game"};
    // Without this a bare `bake` would parse, match no branch below and exit with 0, having done
    // nothing.
    app.require_subcommand(1);

    // The options below write into these by reference, so they must outlive the parse. `out` and
    // `source` each serve both music and effect, which works because one process carries out one
    // subcommand.
    fs::path palette, outDir, soundfont, out, from, to, list, stamp, source;
    std::string sheet;
    std::vector<fs::path> svgs;

    auto* atlas =
        app.add_subcommand("atlas", "Render a folder of SVG sprites into atlas pages and their JSON");
    atlas->add_option("--palette", palette, "SVG whose <style> and <defs> every sprite shares")->required();
    atlas->add_option("--sheet", sheet, "Sheet name, the prefix of every sprite id")->required();
    atlas->add_option("--out", outDir, "Folder for the pages and the JSON")->required();
    atlas->add_option("svgs", svgs, "The sheet's SVG files")->required();
    bool pack = false;
    atlas->add_flag("--pack", pack,
                    "Several sheets on shared pages: each sprite's id takes its sheet from its folder, and "
                    "--sheet names the pages and the JSON");

    auto* music = app.add_subcommand("music", "Render an ABC tune into a looping .ogg or .wav");
    music->add_option("--soundfont", soundfont, "General MIDI soundfont")->required();
    music->add_option("--out", out, "Output .ogg or .wav")->required();
    music->add_option("abc", source, "ABC source")->required();

    auto* effect = app.add_subcommand("effect", "Render a sox recipe into a .ogg or .wav effect");
    effect->add_option("--out", out, "Output .ogg or .wav")->required();
    effect->add_option("recipe", source, ".sox recipe")->required();

    auto* mirror = app.add_subcommand("mirror", "Copy a folder's listed files as they are, removing others");
    mirror->add_option("--from", from, "Source folder")->required();
    mirror->add_option("--to", to, "Destination folder")->required();
    mirror->add_option("--list", list, "File of paths relative to --from, one a line")->required();
    mirror->add_option("--stamp", stamp, "File to touch when done");

    // On a usage error or `--help` this macro prints the text and returns from Run, so nothing
    // below sees a half-filled set of options.
    CLI11_PARSE(app, argc, argv);

    try {
        // A dereferenced subcommand converts to true when it was named on the command line.
        if (*atlas) {
            bake::BakeAtlas(palette, sheet, svgs, outDir,
                            pack ? bake::IdsFrom::Folder : bake::IdsFrom::Sheet);
        } else if (*music) {
            fs::create_directories(out.parent_path());
            bake::BakeMusic(source, soundfont, out);
        } else if (*effect) {
            fs::create_directories(out.parent_path());
            bake::BakeEffect(source, out);
        } else if (*mirror) {
            std::ifstream in(list);
            // An unreadable list must not pass for an empty one, for which Mirror would remove
            // every file in the destination.
            if (!in)
                throw bake::Error(list.string() + ": cannot read");
            std::vector<std::string> files;
            // An empty line would name the source folder itself, which Mirror rejects as not a
            // file.
            for (std::string line; std::getline(in, line);)
                if (!line.empty())
                    files.push_back(line);
            // The stamp comes after the copy, so a Mirror that throws leaves it untouched.
            bake::Mirror(from, to, files);
            if (!stamp.empty())
                bake::WriteFileAtomically(stamp, "");
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

// Catches what gets past the handler in Run: exceptions of other types, and those thrown while the
// options are being declared.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (...) {
        std::cerr << "bake: stopped by an unknown error\n";
    }
    return 1;
}

// playtest: the whole game without a window, at a fixed step and as fast as it can go, driven only
// as a player could drive it. Standard output holds the answers alone; the game's log goes to
// standard error. The exit status is 0 only if everything asked for held and the game logged no error
// that nobody expected.
#include "playtest/answers.h"
#include "playtest/bench.h"
#include "playtest/campaign.h"
#include "playtest/check.h"
#include "playtest/gallery.h"
#include "playtest/headless_run.h"
#include "playtest/levels.h"
#include "playtest/monkey.h"
#include "playtest/options.h"
#include "playtest/script.h"
#include "playtest/seat.h"
#include "playtest/window.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>

namespace {

using namespace playtest;

// Declared ahead because RunScriptCommand calls it before its definition further down.
bool ReportErrors(const ErrorTally& errors);

// A `file` of "-" reads the script from standard input. Any other path is opened before the
// options are built, so an unreadable script is answered without starting the game.
int RunScriptCommand(const std::string& file, const CommonOptions& common, Answers& answers) {
    std::ifstream opened;
    const bool fromInput = file == "-";
    if (!fromInput) {
        opened.open(file);
        if (!opened) {
            answers.Fail("cannot read the script " + file);
            return EXIT_FAILURE;
        }
    }
    // Declared before the options and the run, so it is destroyed after both and a folder placed
    // in it outlasts the game using it.
    std::optional<TemporaryFolder> scratch;
    auto options = GameOptionsFrom(common, scratch);
    if (!options) {
        answers.Fail(options.error());
        return EXIT_FAILURE;
    }
    // Lives outside the block below, because it is read once more after the run has been
    // destroyed.
    ErrorTally errors;
    ScriptOutcome outcome;
    {
        HeadlessRun run(*options, errors);
        if (auto started = run.Start(); !started) {
            answers.Fail("the game did not start: " + started.error());
            return EXIT_FAILURE;
        }
        outcome = RunScript(run, fromInput ? std::cin : opened, !fromInput, answers);
        // A kill leaves without Quit and without reaching ReportErrors, so the exit status is
        // worked out here from the same two conditions as at the end.
        if (outcome.end == ScriptEnd::Kill) {
            // Nothing of the game runs again, as when the system ends an app.
            const bool clean = outcome.held && errors.Unexpected() == 0;
            // std::_Exit runs no destructors, so what still has to happen is done by hand first:
            // the log is flushed and the scratch folder, if there is one, is released.
            std::cerr.flush();
            scratch.reset();
            std::_Exit(clean ? EXIT_SUCCESS : EXIT_FAILURE);
        }
        // Quitting comes before the report, so errors logged while the game shuts down can still
        // count.
        run.Quit();
    }
    // Called on its own line, not inside the condition below: with `outcome.held` false, && would
    // skip the call and the logged errors would never be printed.
    const bool clean = ReportErrors(errors);
    return outcome.held && clean ? EXIT_SUCCESS : EXIT_FAILURE;
}

// No ErrorTally is kept here; the list from CheckContent alone decides both "ok" and the exit
// status, and an empty list passes.
int RunCheckCommand(const CommonOptions& common, Answers& answers) {
    std::optional<TemporaryFolder> scratch;
    auto options = GameOptionsFrom(common, scratch);
    if (!options) {
        answers.Fail(options.error());
        return EXIT_FAILURE;
    }
    const auto problems = CheckContent(*options);
    answers.Write({{"ok", problems.empty()}, {"problems", problems}});
    return problems.empty() ? EXIT_SUCCESS : EXIT_FAILURE;
}

// Prints what the run logged that nobody expected; true when nothing.
bool ReportErrors(const ErrorTally& errors) {
    const auto unexpected = errors.UnexpectedTexts();
    if (!unexpected.empty()) {
        std::cerr << "playtest: " << unexpected.size() << " unexpected error(s):\n";
        for (auto& text : unexpected)
            std::cerr << "  " << text << "\n";
    }
    return unexpected.empty();
}

// Starts the game from `common`, lets `play` drive it as a player would, and quits; what `play`
// answered, or nothing when the game did not start (the reason already answered).
std::optional<engine::Json> PlaySeated(const CommonOptions& common, ErrorTally& errors, Answers& answers,
                                       const std::function<engine::Json(HeadlessSeat&)>& play) {
    // Owned by this call, so the folder is gone by the time the caller gets the answer. The tally
    // belongs to the caller, who reads it after the run has ended.
    std::optional<TemporaryFolder> scratch;
    auto options = GameOptionsFrom(common, scratch);
    if (!options) {
        answers.Fail(options.error());
        return std::nullopt;
    }
    HeadlessRun run(*options, errors);
    if (auto started = run.Start(); !started) {
        answers.Fail("the game did not start: " + started.error());
        return std::nullopt;
    }
    // Built on the started run and destroyed before it; `play` must not keep a reference to it
    // beyond the call.
    HeadlessSeat seat(run);
    // The answer is taken before Quit, so it can't include errors logged while quitting; callers
    // add the count afterwards.
    engine::Json answer = play(seat);
    run.Quit();
    return answer;
}

int RunCampaignCommand(int levels, const CommonOptions& common, Answers& answers) {
    ErrorTally errors;
    auto played =
        PlaySeated(common, errors, answers, [&](HeadlessSeat& seat) { return PlayCampaign(seat, levels); });
    // The failure was already answered, so writing here would answer twice.
    if (!played)
        return EXIT_FAILURE;
    engine::Json& answer = *played;
    const bool clean = ReportErrors(errors);
    answer["errors"] = errors.Unexpected();
    // A missing "ok" counts as false. A campaign that answers true but logged one unexpected error
    // ends with "errors" 1, "ok" false and a failing status.
    answer["ok"] = answer.value("ok", false) && clean;
    answers.Write(answer);
    return answer["ok"].get<bool>() ? EXIT_SUCCESS : EXIT_FAILURE;
}

// RunMonkey answers no "ok" of its own; it is derived here from the logged errors, the problems
// and "stuck".
int RunMonkeyCommand(double minutes, const CommonOptions& common, Answers& answers) {
    ErrorTally errors;
    auto played = PlaySeated(common, errors, answers,
                             [&](HeadlessSeat& seat) { return RunMonkey(seat, minutes, common.seed); });
    if (!played)
        return EXIT_FAILURE;
    engine::Json& answer = *played;
    const bool clean = ReportErrors(errors);
    // Repeats the problems in the log for a reader. At most 20 arrive in words; the answer counts
    // further ones under "problemsNotListed".
    for (auto& problem : answer["problems"])
        std::cerr << "playtest: " << problem.get<std::string>() << "\n";
    answer["errors"] = errors.Unexpected();
    // RunMonkey records a problem whenever it sets "stuck", so an empty list already implies
    // false; the last test keeps the verdict right should that change.
    answer["ok"] = clean && answer["problems"].empty() && !answer["stuck"].get<bool>();
    answers.Write(answer);
    return answer["ok"].get<bool>() ? EXIT_SUCCESS : EXIT_FAILURE;
}

int Run(int argc, char** argv, Answers& answers) {

    CLI::App cli{"playtest: runs the whole game headless, driven as a player would drive it"};
    // Exactly one sub-command must be given, so the order of the parsed() tests below doesn't
    // matter.
    cli.require_subcommand(1);
    CommonOptions common;

    // The parser keeps references to these variables and fills them during parse, so they must
    // stay in scope until then. An option not given leaves its initial value.
    std::string scriptFile;
    auto* script = cli.add_subcommand("script", "runs the commands of FILE (- for standard input)");
    script->add_option("FILE", scriptFile, "the script")->required();
    auto* check = cli.add_subcommand("check", "loads everything and follows every reference");

    // Sub-commands that need the screens and the floor; they parse, and say they can't run yet.
    std::string galleryDir;
    int hotel = 0;
    bool idle = false;
    int levels = 0;
    double minutes = 0;
    auto* levelsCommand = cli.add_subcommand("levels", "the bot plays each level");
    levelsCommand->add_option("--hotel", hotel, "only this hotel (its number, 1 for Paris)");
    levelsCommand->add_flag("--idle", idle, "serve nobody");
    auto* campaign = cli.add_subcommand("campaign", "a new player to the last level, by taps alone");
    campaign->add_option("--levels", levels, "stop after this many levels");
    auto* monkey = cli.add_subcommand("monkey", "random input, then back to an idle lobby");
    // Zero and negative values are refused while parsing; with 0 the monkey's loop would end
    // before its first move. A value of 2.5 means 150 seconds of play time.
    monkey->add_option("--minutes", minutes, "simulated minutes")->required()->check(CLI::PositiveNumber);
    auto* gallery = cli.add_subcommand("gallery", "a picture of every screen and popup");
    gallery->add_option("DIR", galleryDir, "where the pictures go")->required();
    auto* bench = cli.add_subcommand("bench", "the busiest level, in a window");
    std::string stateFile, windowId;
    auto* window = cli.add_subcommand("window", "drives brellow in a real window through xdotool");
    window->add_option("STATE_FILE", stateFile, "the file brellow --state-file keeps")->required();
    window->add_option("--window-id", windowId, "the X window to click into")->required();

    // All of them fill the same `common`, which works because only one is parsed per run. `window`
    // is left out: DriveWindow takes just its own two arguments.
    for (auto* command : {script, check, levelsCommand, campaign, monkey, gallery, bench})
        AddCommonOptions(*command, common);

    // CallForHelp derives from ParseError, so it must be caught first; otherwise asking for help
    // would be answered as a failure.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        // Prints the message and gives the parser's own non-zero code, which is returned in place
        // of EXIT_FAILURE.
        const int status = cli.exit(e);
        answers.Fail(e.what());
        return status;
    }

    if (script->parsed())
        return RunScriptCommand(scriptFile, common, answers);
    if (check->parsed())
        return RunCheckCommand(common, answers);
    if (levelsCommand->parsed()) {
        // Starts false and is set through the reference parameter; the exit status follows it, not
        // a field of the answer.
        bool ok = false;
        auto answer = PlayLevels(common, hotel, idle, ok);
        answers.Write(answer);
        return ok ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    if (window->parsed()) {
        auto answer = DriveWindow(stateFile, windowId);
        answers.Write(answer);
        return answer["ok"].get<bool>() ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    if (campaign->parsed())
        return RunCampaignCommand(levels, common, answers);
    if (gallery->parsed()) {
        bool ok = false;
        auto answer = ShootGallery(galleryDir, common, ok);
        answers.Write(answer);
        return ok ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    if (bench->parsed()) {
        bool ok = false;
        auto answer = RunBench(common, ok);
        answers.Write(answer);
        return ok ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    if (monkey->parsed())
        return RunMonkeyCommand(minutes, common, answers);
    return EXIT_FAILURE;
}

} // namespace

// Standard output is taken before anything else can print to it. Catching everything here also
// guarantees that the stack unwinds, so a run and its scratch folder are destroyed when an
// exception ends the program.
int main(int argc, char** argv) {
    Answers answers = Answers::TakeStandardOutput();
    try {
        return Run(argc, argv, answers);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "playtest stopped: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "playtest stopped by an unknown error\n");
    }
    return EXIT_FAILURE;
}

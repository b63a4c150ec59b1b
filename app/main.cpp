// fendrix: the game in a window, the headless simulator, the screenshot mode, the benchmarks.
#include "app/Modes.h"

#include "platform/core/InputLimits.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <thread>

namespace {
CLI::Validator FiniteNumber();
}

namespace app {
// The untouched command line, kept for the launcher, which passes the same arguments on when it
// replaces this process. main fills both before anything reads them.
int gArgc = 0;
char** gArgv = nullptr;

namespace {
void AddServiceOptions(CLI::App& cmd, ServiceArgs& s) {
    cmd.add_option("--remote-config", s.remoteConfig,
                   "Remote config: a local JSON file, or an http or https URL (default: the built-in file; "
                   "settings.json in the data folder may set it)");
    // Checked as text: CLI11 would read "nan" as a number, which then passes for "not given".
    cmd.add_option("--ad-fill", s.adFill, "Share of the simulated ad network's loads that fill, 0..1 (default 1)")
        ->check(FiniteNumber());
    cmd.add_option("--ad-latency", s.adLatency, "Seconds from an ad load to its answer (default 0)")
        ->check(FiniteNumber());
}
} // namespace
} // namespace app

namespace {

// ---- Usage errors, in one place ----
// Every option's value is checked by one of these validators, so a bad value is reported in the
// game's own words ("--frames must be a whole number from 0 to 2147483647, not \"-1\"") instead of
// CLI11's ranges and exit codes; UsageError turns every parse error into exit code 2.

/// A whole number within [min, max] (the range of the option's type or tighter).
CLI::Validator WholeNumber(std::int64_t min, std::uint64_t max) {
    // Serves both as the tail of the error message and as the description CLI11 shows in the help.
    // The largest 64-bit limit is worded as "up" instead of being printed.
    const std::string range =
        "a whole number from " + std::to_string(min) +
        (max == std::numeric_limits<std::uint64_t>::max() ? std::string(" up")
                                                          : " to " + std::to_string(max));
    // In CLI11 an empty string from a validator means accepted; other text is the error.
    return CLI::Validator(
        [min, max, range](std::string& text) -> std::string {
            const char* b = text.data();
            const char* e = text.data() + text.size();
            bool ok = false;
            // The sign picks the type: negative text is read as signed, the rest as unsigned, so a
            // seed may use the full range up to 18446744073709551615. With a minimum of 0, "-1"
            // parses but fails the comparison.
            if (!text.empty() && text[0] == '-') {
                std::int64_t v = 0;
                auto r = std::from_chars(b, e, v);
                // Reaching the end of the text rules out leftovers such as "12a", and the error
                // code rules out numbers too large for the type.
                ok = r.ec == std::errc() && r.ptr == e && v >= min;
            } else {
                std::uint64_t v = 0;
                auto r = std::from_chars(b, e, v);
                // The minimum is converted to unsigned only when positive; a negative one would
                // turn into a huge number and refuse everything. With a minimum of 1, "0" fails
                // here.
                ok = r.ec == std::errc() && r.ptr == e && v <= max && (min <= 0 || v >= std::uint64_t(min));
            }
            return ok ? std::string() : "must be " + range + ", not \"" + text + "\"";
        },
        range);
}

/// A finite number (with or without a fraction): never "nan" or "inf". Its range is the option's
/// own check.
CLI::Validator FiniteNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
            const bool ok = !text.empty() && end == text.c_str() + text.size() && std::isfinite(v);
            return ok ? std::string() : "must be a number, not \"" + text + "\"";
        },
        "NUMBER");
}

/// A number (with or without a fraction) within [min, max]; never "nan" or "inf".
[[maybe_unused]] CLI::Validator RealNumber(double min, double max) {
    const std::string range =
        "a number from " + CLI::detail::to_string(min) + " to " + CLI::detail::to_string(max);
    return CLI::Validator(
        [min, max, range](std::string& text) -> std::string {
            char* end = nullptr;
            // strtod leaves the end pointer where it stopped, which must be the end of the text.
            // Empty text skips the call, and the test below refuses it before comparing pointers.
            // NaN fails both range comparisons.
            const double v = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
            const bool ok = !text.empty() && end == text.c_str() + text.size() && v >= min && v <= max;
            return ok ? std::string() : "must be " + range + ", not \"" + text + "\"";
        },
        range);
}

/// A window size "WxH" in pixels, each side from 180 (the window's smallest) to 8192.
CLI::Validator WindowSize() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            unsigned w = 0, h = 0;
            char rest = 0;
            const bool ok = std::sscanf(text.c_str(), "%ux%u%c", &w, &h, &rest) == 2 && w >= 180 && h >= 180 &&
                            w <= 8192 && h <= 8192 && text.find_first_not_of("0123456789x") == std::string::npos;
            return ok ? std::string() : "must be WxH in pixels, each from 180 to 8192 (e.g. 960x540), not \"" + text + "\"";
        },
        "WxH");
}

/// A regular file that exists: not a folder, a pipe or a device (which would hang the start or
/// fill the memory).
CLI::Validator RegularFile() {
    return CLI::Validator(
        [](std::string& path) -> std::string {
            std::string why;
            return fx::IsRegularFile(path, why) ? std::string() : "cannot read \"" + path + "\": " + why;
        },
        "FILE");
}

/// A folder that exists.
CLI::Validator ExistingFolder() {
    return CLI::Validator(
        [](std::string& path) -> std::string {
            std::error_code ec;
            if (std::filesystem::is_directory(path, ec)) return std::string();
            return "cannot use \"" + path + "\": " +
                   (std::filesystem::exists(path, ec) ? "not a folder" : "no such folder");
        },
        "DIR");
}

/// Help goes to standard output with exit code 0; any other parse error is a usage error: one line
/// on standard error in plain words, a hint, exit code 2.
int UsageError(const CLI::App& app, const CLI::ParseError& e) {
    // CLI11 reports requests for help as exceptions too. Its exit function prints the text and
    // returns the code for success.
    if (dynamic_cast<const CLI::CallForHelp*>(&e) || dynamic_cast<const CLI::CallForAllHelp*>(&e) ||
        dynamic_cast<const CLI::CallForVersion*>(&e))
        return app.exit(e);
    std::string what = e.what();
    // Gives the text behind the first match of the prefix, or the whole message when the prefix is
    // absent, so a differently worded CLI11 message still gets printed.
    auto after = [&](const std::string& prefix) {
        auto at = what.find(prefix);
        return at == std::string::npos ? what : what.substr(at + prefix.size());
    };
    // Each kind of error is reworded from CLI11's text. For a refused value, "--frames: must be a
    // whole number from 1 to 2147483647, not "0"" is cut at the first colon and joined as
    // "--frames must be a whole number...". Kinds not listed keep their original message.
    if (dynamic_cast<const CLI::ExtrasError*>(&e))
        what = "unknown option or argument: " + after("expected: ");
    else if (dynamic_cast<const CLI::ValidationError*>(&e))
        // "NAME: must be ..." from the validators above: the option first, then what it takes.
        what = what.substr(0, what.find(": ")) + " " + after(": ");
    else if (dynamic_cast<const CLI::ConversionError*>(&e))
        what = "a value is not of the right kind: " + after("convert: ");
    else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e))
        what = what.substr(0, what.find(": ")) + " needs a value";
    else if (dynamic_cast<const CLI::RequiredError*>(&e) && what.find("subcommand") != std::string::npos)
        what = "\"bench\" needs the name of a benchmark: physics or render";
    std::cerr << "fendrix: " << what << "\n"
              << "Run `fendrix --help-all` for every command and option.\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    app::gArgc = argc;
    app::gArgv = argv;
    // The launcher starts the window's executable before it parses anything.
    if (app::HandOffToWindow(argc, argv)) return 0;
    CLI::App app{"Fendrix: a casual 3D runner. With no command it opens the game window (or, with no "
                 "display, plays a short headless demo)."};
    app.set_help_all_flag("--help-all", "Every command's options");
    // An option given twice takes its last value, for every option of every command alike (the
    // subcommands below copy this default).
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    app::CommonOptions common;
    app::SimOptions sim;
    app::WindowRun win;
    int benchFrames = 3600;
    bool benchBehaviours = false;
    std::string benchRunner = "both";

    app.add_option("--content", common.contentDir,
                   "Folder with scene/ and templates/ (default: the built-in one)")
        ->check(ExistingFolder());
    app.add_option("--data-dir", common.dataDir, "Persistent-data folder (default: $XDG_DATA_HOME/fendrix)");
    app.add_option("--prefs", common.prefsPath,
                   "Prefs store, an SQLite file (default: prefs.sqlite in the data folder)");
    auto* seedOpt = app.add_option("--seed", common.seed,
                                   "Seed of the random source (default: the window takes one from the clock, "
                                   "written to the log; the demo uses 1)")
                        ->check(WholeNumber(0, std::numeric_limits<std::uint64_t>::max()));
    app.add_option("--screenshot", win.screenshotPath,
                   "Run --frames frames in the window and write a PNG of the last");
    app.add_option("--frames", win.frames, "Frames to run with --screenshot")
        ->check(WholeNumber(0, std::numeric_limits<int>::max()));
    app.add_option("--script", win.scriptPath, "Input script (JSON lines) for --screenshot")
        ->check(RegularFile());
    app.add_option("--shot-every", win.shotEvery, "With --screenshot: also write every Nth frame as PATH-NNNNN.png")
        ->check(WholeNumber(0, std::numeric_limits<int>::max()));
    app.add_flag("--autoplay", win.autoplay, "Let the bot play in the window");
    app.add_flag("--debug-overlay", win.debugOverlay, "Start with the F1 debug overlay shown");
    app.add_option("--record", win.recordPath,
                   "Write the seed and every input as a script that `fendrix sim` replays frame for frame");
    app.add_option("--dump", win.dumpPath, "Write the state dump to FILE when the window closes");
    app.add_option("--virtual-gamepad", win.virtualPadPath,
                   "Testing aid: a virtual gamepad that plays the button and axis steps of FILE (JSON lines)")
        ->check(RegularFile());
    app.add_option("--window", win.windowSize,
                   "Open the window (and the screenshot mode) at WxH pixels (default 540x960; a wide window shows "
                   "the portrait picture between side bars)")
        ->check(WindowSize());
    app.add_flag("--shot-masks", win.shotMasks,
                 "With --screenshot: beside each picture, PATH.mask.ppm: the runner, the world, other things and "
                 "the holes by class (for the window tests)");
    app.add_flag("--per-item-draw", win.perItemDraw, "Draw every mesh with a call of its own (the old renderer path)");
    app.add_flag("--quiet", common.quiet, "Print no log lines on standard error");
    app::AddServiceOptions(app, common.services);

    auto* simCmd = app.add_subcommand("sim", "Run the game headless at 1/60 s per frame");
    simCmd->add_option("--prefs", sim.prefsPath,
                       "Prefs store, an SQLite file (default: a fresh in-memory store)");
    simCmd->add_option("--data-dir", sim.dataDir,
                       "Persistent-data folder (default: none, nothing is written)");
    simCmd->add_option("--content", sim.contentDir, "Folder with scene/ and templates/")->check(ExistingFolder());
    simCmd->add_option("--seed", sim.seed, "Seed of the random source (default 1)")
        ->check(WholeNumber(0, std::numeric_limits<std::uint64_t>::max()));
    simCmd->add_option("--frames", sim.frames, "Frames to run (default 600)")
        ->check(WholeNumber(0, std::numeric_limits<int>::max()));
    simCmd->add_option("--screen", sim.screen, "Screen size in pixels, WxH (default 540x960)");
    // Script::Load refuses what is not a regular file, in the words of its other messages.
    simCmd->add_option("--script", sim.scriptPath, "Input script, JSON lines");
    simCmd->add_flag("--autoplay", sim.autoplay, "Let the bot play");
    simCmd->add_option("--record", sim.recordPath,
                       "Write the input of the run (the bot's too) as a script that replays it");
    simCmd->add_flag("--castles", sim.castleLog,
                     "With --autoplay: one line per castle played (eggs at the blast, kills, result) to stderr");
    simCmd->add_flag("--quiet", sim.quiet, "Print no warnings or errors on standard error");
    simCmd->add_option("--dump", sim.dumpPath,
                       "Write the state after the last frame as JSON to FILE, or - for stdout");
    simCmd->add_option("--dump-every", sim.dumpEvery, "Also dump every K frames (JSON lines, same target)")
        ->check(WholeNumber(1, std::numeric_limits<int>::max()));
    app::AddServiceOptions(*simCmd, sim.services);

    app::BalanceOptions bal;
    bal.jobs = std::max(1u, std::thread::hardware_concurrency() / 2);
    auto* balCmd = app.add_subcommand(
        "balance", "Let the bot play many seeds in parallel and write a balance report of the difficulty by level");
    balCmd->add_option("--seeds", bal.seeds, "Seeds to play (default 8)")->check(WholeNumber(1, 10000));
    balCmd->add_option("--first-seed", bal.firstSeed, "The first seed; the others follow it (default 1)")
        ->check(WholeNumber(0, std::numeric_limits<std::uint64_t>::max() - 10000));
    balCmd->add_option("--frames", bal.frames, "Frames each seed plays, at 1/60 s (default 216000, an hour)")
        ->check(WholeNumber(1, std::numeric_limits<int>::max()));
    balCmd->add_option("--jobs", bal.jobs, "Simulators at once (default: half the processor's threads)")
        ->check(WholeNumber(1, 256));
    balCmd->add_option("--out", bal.outDir, "Folder for balance.md, balance.svg and each seed's log (default balance)");
    balCmd->add_option("--binary", bal.binary,
                       "The fendrix executable that plays, for instance an older build (default: this one)");
    balCmd->add_option("--content", bal.contentDir, "Content folder for the simulators (default: their own)");
    balCmd->add_option("--prefs", bal.prefsPath,
                       "Start every seed from a copy of this prefs store, e.g. one saved at level 4 (default: an empty store)")
        ->check(RegularFile());

    auto* demoCmd = app.add_subcommand("demo", "A short headless run that prints what it played");
    auto* benchCmd = app.add_subcommand("bench", "Whole-process benchmarks");
    auto* physCmd = benchCmd->add_subcommand(
        "physics", "The reference physics scene, with a pushing runner and with a ghost runner");
    physCmd->add_flag("--behaviours", benchBehaviours,
                      "A behaviour on every object and a whole scene frame per step");
    physCmd->add_option("--runner", benchRunner, "Which case: both (default), pushing or ghost")
        ->check(CLI::IsMember({"both", "pushing", "ghost"}));
    physCmd->add_option("--frames", benchFrames, "Steps of 1/60 s to run (default 3600)")
        ->check(WholeNumber(1, std::numeric_limits<int>::max()));
    int renderFrames = 300;
    auto* renderCmd = benchCmd->add_subcommand("render", "Scene drawing, instanced and per item, in a window");
    renderCmd->add_option("--frames", renderFrames, "Game frames drawn with each path (default 300)")
        ->check(WholeNumber(1, std::numeric_limits<int>::max()));
    benchCmd->require_subcommand(1);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return UsageError(app, e);
    }
    common.seedGiven = seedOpt->count() > 0;

    std::string bad;
    if (!app::CheckServiceArgs(*simCmd ? sim.services : common.services, bad)) {
        std::cerr << "fendrix: " << bad << "\n";
        return 2;
    }
    if (*simCmd) return app::RunSim(sim);
    if (*demoCmd) return app::RunDemo(common);
    if (*balCmd) return app::RunBalance(bal);
    if (*physCmd) return app::RunPhysicsBenchCommand(benchFrames, benchBehaviours, benchRunner);
    if (*renderCmd) return app::RunRenderBenchCommand(common, renderFrames);
    if (!win.screenshotPath.empty()) return app::RunWindowMode(common, win);
    if (app::DisplayAvailable()) return app::RunWindowMode(common, win);
    std::cerr << "No display: playing the headless demo instead of opening a window.\n";
    return app::RunDemo(common);
}

// fendrix: the game in a window, the headless simulator, the screenshot mode, the benchmarks.
#include "app/Modes.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

namespace app {
int gArgc = 0;
char** gArgv = nullptr;
} // namespace app

int main(int argc, char** argv) {
    app::gArgc = argc;
    app::gArgv = argv;
    CLI::App app{"Fendrix: a casual 3D runner. With no command it opens the game window (or, with no "
                 "display, plays a short headless demo)."};
    app.set_help_all_flag("--help-all", "Every command's options");

    app::CommonOptions common;
    app::SimOptions sim;
    app::WindowRun win;
    int benchFrames = 3600;
    bool ghost = false;

    app.add_option("--content", common.contentDir, "Folder with scene/ and templates/ (default: the built-in one)");
    app.add_option("--data-dir", common.dataDir, "Persistent-data folder (default: $XDG_DATA_HOME/fendrix)");
    app.add_option("--prefs", common.prefsPath, "Prefs store, an SQLite file (default: prefs.sqlite in the data folder)");
    auto* seedOpt = app.add_option("--seed", common.seed,
                                   "Seed of the random source (default: the window takes one from the clock, "
                                   "written to the log; the demo uses 1)");
    app.add_option("--screenshot", win.screenshotPath, "Run --frames frames in the window and write a PNG of the last");
    app.add_option("--frames", win.frames, "Frames to run with --screenshot");
    app.add_option("--script", win.scriptPath, "Input script (JSON lines) for --screenshot")->check(CLI::ExistingFile);
    app.add_flag("--debug-overlay", win.debugOverlay, "Start with the F1 debug overlay shown");
    app.add_option("--record", win.recordPath,
                   "Write the seed and every input as a script that `fendrix sim` replays frame for frame");
    app.add_option("--dump", win.dumpPath, "Write the state dump to FILE when the window closes");
    app.add_option("--virtual-gamepad", win.virtualPadPath,
                   "Testing aid: a virtual gamepad that plays the button and axis steps of FILE (JSON lines)")
        ->check(CLI::ExistingFile);
    app.add_flag("--per-item-draw", win.perItemDraw, "Draw every mesh with a call of its own (the old renderer path)");

    auto* simCmd = app.add_subcommand("sim", "Run the game headless at 1/60 s per frame");
    simCmd->add_option("--prefs", sim.prefsPath, "Prefs store, an SQLite file (default: a fresh in-memory store)");
    simCmd->add_option("--data-dir", sim.dataDir, "Persistent-data folder (default: none, nothing is written)");
    simCmd->add_option("--content", sim.contentDir, "Folder with scene/ and templates/");
    simCmd->add_option("--seed", sim.seed, "Seed of the random source (default 1)");
    simCmd->add_option("--frames", sim.frames, "Frames to run (default 600)")->check(CLI::NonNegativeNumber);
    simCmd->add_option("--screen", sim.screen, "Screen size in pixels, WxH (default 540x960)");
    simCmd->add_option("--script", sim.scriptPath, "Input script, JSON lines");
    simCmd->add_flag("--autoplay", sim.autoplay, "Let the bot play");
    simCmd->add_option("--record", sim.recordPath,
                       "Write the input of the run (the bot's too) as a script that replays it");
    simCmd->add_flag("--castles", sim.castleLog,
                     "With --autoplay: one line per castle played (eggs at the blast, kills, result) to stderr");
    simCmd->add_option("--dump", sim.dumpPath, "Write the state after the last frame as JSON to FILE, or - for stdout");
    simCmd->add_option("--dump-every", sim.dumpEvery, "Also dump every K frames (JSON lines, same target)")
        ->check(CLI::PositiveNumber);

    auto* demoCmd = app.add_subcommand("demo", "A short headless run that prints what it played");
    auto* benchCmd = app.add_subcommand("bench", "Whole-process benchmarks");
    auto* physCmd = benchCmd->add_subcommand("physics", "The reference physics scene");
    physCmd->add_flag("--ghost-runner", ghost, "The runner only touches triggers");
    physCmd->add_option("--frames", benchFrames, "Frames to run (default 3600)")->check(CLI::PositiveNumber);
    int renderFrames = 300;
    auto* renderCmd = benchCmd->add_subcommand("render", "Scene drawing, instanced and per item, in a window");
    renderCmd->add_option("--frames", renderFrames, "Game frames drawn with each path (default 300)")
        ->check(CLI::PositiveNumber);
    benchCmd->require_subcommand(1);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    common.seedGiven = seedOpt->count() > 0;

    if (*simCmd) return app::RunSim(sim);
    if (*demoCmd) return app::RunDemo(common);
    if (*physCmd) return app::RunPhysicsBenchCommand(ghost, benchFrames);
    if (*renderCmd) return app::RunRenderBenchCommand(common, renderFrames);
    if (!win.screenshotPath.empty()) return app::RunWindowMode(common, win);
    if (app::DisplayAvailable()) return app::RunWindowMode(common, win);
    std::cerr << "No display: playing the headless demo instead of opening a window.\n";
    return app::RunDemo(common);
}

#pragma once
// The executable's modes; each returns the process exit code.
#include "app/ServiceSettings.h"

#include <cstdint>
#include <string>

namespace app {

struct CommonOptions {
    std::string contentDir, dataDir, prefsPath;
    std::uint64_t seed = 1;
    bool seedGiven = false; // --seed was on the command line; else the window seeds from the clock
    bool quiet = false; // no log lines on standard error
    ServiceArgs services;
};

struct SimOptions {
    std::string prefsPath, dataDir, contentDir, scriptPath, dumpPath, recordPath;
    std::string screen = "540x960";
    std::uint64_t seed = 1;
    int frames = 600;
    int dumpEvery = 0;
    bool autoplay = false;
    bool castleLog = false; // with autoplay: one line per castle played, to stderr
    bool quiet = false; // no log lines on standard error (by default warnings and errors go there)
    ServiceArgs services;
};

/// `fendrix balance`: the bot over seeds firstSeed .. firstSeed + seeds - 1.
struct BalanceOptions {
    int seeds = 8;
    std::uint64_t firstSeed = 1;
    int frames = 216000; // an hour of play
    int jobs = 4;        // simulators at once
    std::string outDir = "balance";
    std::string binary;     // the fendrix that plays (default: this one), e.g. an older build
    std::string contentDir; // passed on as --content (default: that binary's own content)
    std::string prefsPath;  // a stored start: each seed plays from its own copy of this store
};

struct WindowRun {
    std::string screenshotPath, scriptPath;
    std::string recordPath, dumpPath, virtualPadPath;
    int frames = -1;
    int shotEvery = 0;
    bool shotMasks = false;
    std::string windowSize; // "WxH" (checked by the command line), empty: 540x960
    bool debugOverlay = false;
    bool perItemDraw = false;
    bool autoplay = false;
};

int RunSim(const SimOptions& o);
int RunDemo(const CommonOptions& o);
/// Runs the seeds and writes DIR/balance.md and DIR/balance.svg; 1 when a seed's run failed.
int RunBalance(const BalanceOptions& o);
/// The window (and screenshot) mode: in `fendrix-window` it runs the window; in `fendrix` it
/// starts `fendrix-window` beside it with the same arguments.
int RunWindowMode(const CommonOptions& o, const WindowRun& w);
/// In `fendrix`: when the command line can only mean the window (no command word, no call for
/// help, a display), starts `fendrix-window` with it at once and does not return; otherwise, and
/// always in `fendrix-window`, returns false.
bool HandOffToWindow(int argc, char** argv);
/// The command line as given, for handing it on to `fendrix-window`.
extern int gArgc;
extern char** gArgv;
int RunPhysicsBenchCommand(int frames, bool behaviours, const std::string& runner);
/// `fendrix bench render`: the render benchmark in a window (in `fendrix`, it starts
/// `fendrix-window` like RunWindowMode).
int RunRenderBenchCommand(const CommonOptions& o, int frames);
bool DisplayAvailable();
/// The built-in content folder: FENDRIX_CONTENT when set, else the installed share/fendrix/content
/// beside the executable's bin/, else the source tree's content/ (a build that is not installed).
std::string DefaultContentDir();
/// share/fendrix of an installed game (found from the executable's own path), or "" in a build tree.
std::string InstalledDataDir();

} // namespace app

#include "app/Modes.h"

#include "app/Autoplay.h"
#include "game/GameModule.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/storage/DataDir.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "platform/window/RenderBench.h"
#include "platform/window/Window.h"

namespace app {

namespace {

/// Nanoseconds of the wall clock: two launches never share one.
std::uint64_t ClockSeed() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

} // namespace

bool HandOffToWindow(int, char**) {
    return false; // this is the window
}

int RunWindowMode(const CommonOptions& o, const WindowRun& w) {
    if (o.quiet) fx::SetLogEcho(fx::LogEcho::None);
    fx::HostOptions ho;
    ho.contentDir = o.contentDir.empty() ? DefaultContentDir() : o.contentDir;
    ho.dataDir = o.dataDir.empty() ? fx::DefaultDataDir() : o.dataDir;
    ho.prefsPath = o.prefsPath.empty() ? ho.dataDir + "/prefs.sqlite" : o.prefsPath;
    // Every launch builds other tracks: the seed comes from the clock unless --seed fixes it (the
    // host writes it to the log, so that the run can be replayed with --seed).
    ho.seed = o.seedGiven ? o.seed : ClockSeed();
    ho.registerGame = game::RegisterGame;
    ho.required = game::RequiredObjects();
    ho.developerActions = game::DeveloperActions(); // F9
    // A recording keeps a copy of the store as it was at the start: its replay starts from there.
    std::string prefsCopy;
    if (!w.recordPath.empty() && std::filesystem::exists(ho.prefsPath)) {
        prefsCopy = w.recordPath + ".prefs.sqlite";
        std::error_code ec;
        std::filesystem::copy_file(ho.prefsPath, prefsCopy, std::filesystem::copy_options::overwrite_existing, ec);
        // A game that was killed leaves its last commits in the store's write-ahead log, beside it.
        std::filesystem::remove(prefsCopy + "-wal", ec);
        ec.clear();
        if (std::filesystem::exists(ho.prefsPath + "-wal", ec) && !ec)
            std::filesystem::copy_file(ho.prefsPath + "-wal", prefsCopy + "-wal", ec);
        if (ec) {
            std::cerr << "fendrix: cannot copy the store for the recording: " << ec.message() << "\n";
            return 2;
        }
    }
    // Store pages open in the desktop's browser (the address is checked and passed as one
    // argument, with no shell).
    ho.browser = "xdg-open";
    fx::Host host;
    std::string err;
    if (!ApplyServiceSettings(o.services, ho.dataDir, ho, err)) {
        std::cerr << "fendrix: " << err << "\n";
        return 2;
    }
    fx::WindowOptions wo;
    wo.boot = [&host, ho](std::string& err) { return host.Start(ho, err); };
    wo.screenshotPath = w.screenshotPath;
    wo.frames = w.frames;
    wo.scriptPath = w.scriptPath;
    wo.debugOverlay = w.debugOverlay;
    wo.recordPath = w.recordPath;
    wo.recordPrefsCopy = prefsCopy;
    wo.seed = ho.seed;
    wo.dumpPath = w.dumpPath;
    wo.virtualPadPath = w.virtualPadPath;
    wo.fontPath = InstalledDataDir().empty() ? "" : InstalledDataDir() + "/fonts/DejaVuSans-Bold.ttf";
    wo.perItemDraw = w.perItemDraw;
    wo.shotEvery = w.shotEvery;
    wo.shotMasks = w.shotMasks;
    if (!w.windowSize.empty()) std::sscanf(w.windowSize.c_str(), "%dx%d", &wo.width, &wo.height);
    std::unique_ptr<Autoplay> bot;
    if (w.autoplay)
        wo.beforeFrame = [&bot, &host](std::uint64_t frame) {
            if (!bot) bot = std::make_unique<Autoplay>(host); // the game has booted by the first frame
            bot->BeforeFrame(frame);
        };
    return fx::RunWindow(host, wo);
}

int RunRenderBenchCommand(const CommonOptions& o, int frames) {
    // A fresh in-memory store and no data folder: every run draws the same first level.
    fx::HostOptions ho;
    ho.contentDir = o.contentDir.empty() ? DefaultContentDir() : o.contentDir;
    ho.seed = o.seed;
    ho.registerGame = game::RegisterGame;
    ho.required = game::RequiredObjects();
    fx::Host host;
    std::string err;
    if (!host.Start(ho, err)) {
        std::cerr << "fendrix: the content is broken:\n" << err;
        return 2;
    }
    fx::WindowOptions wo;
    wo.benchFrames = frames;
    return fx::RunRenderBench(host, wo);
}

} // namespace app

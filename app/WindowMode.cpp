#include "app/Modes.h"

#include "game/GameModule.h"
#include "platform/host/Host.h"
#include "platform/storage/DataDir.h"

#include <iostream>

#if FENDRIX_HAVE_WINDOW && __has_include("platform/window/Window.h")
#include "platform/window/Window.h"
#define FENDRIX_WINDOW_READY 1
#endif

namespace app {

int RunWindowMode(const CommonOptions& o, const WindowRun& w) {
#ifdef FENDRIX_WINDOW_READY
    fx::HostOptions ho;
    ho.contentDir = o.contentDir.empty() ? DefaultContentDir() : o.contentDir;
    ho.dataDir = o.dataDir.empty() ? fx::DefaultDataDir() : o.dataDir;
    ho.prefsPath = o.prefsPath.empty() ? ho.dataDir + "/prefs.sqlite" : o.prefsPath;
    ho.seed = o.seed;
    ho.registerGame = game::RegisterGame;
    fx::Host host;
    std::string err;
    if (!host.Start(ho, err)) {
        std::cerr << "fendrix: the content is broken:\n" << err;
        return 2;
    }
    fx::WindowOptions wo;
    wo.screenshotPath = w.screenshotPath;
    wo.frames = w.frames;
    wo.scriptPath = w.scriptPath;
    wo.debugOverlay = w.debugOverlay;
    return fx::RunWindow(host, wo);
#else
    (void)o;
    (void)w;
    std::cerr << "fendrix: this build has no window; try `fendrix demo` or `fendrix sim`.\n";
    return 2;
#endif
}

} // namespace app

#include "app/Modes.h"

#include "game/GameModule.h"
#include "platform/host/Host.h"
#include "platform/storage/DataDir.h"

#include <iostream>

#include "platform/window/Window.h"

namespace app {

int RunWindowMode(const CommonOptions& o, const WindowRun& w) {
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
}

} // namespace app

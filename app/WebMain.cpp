// The game in a web page (the browser build's executable): loads the saves from IndexedDB, boots the
// game from the packed content and hands it to the page (platform/web).
//   ?seed=N    the random seed (default: from the clock, a new game each visit)
//   ?frames=manual   frames run only when window.fendrix.step(n) asks (tests)
//   ?dpr=N     the cap on the pixel ratio the canvas draws at (default: the page's, else 2)
#include "game/GameModule.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebSave.h"

#include <emscripten/emscripten.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" {
// The value of a query parameter of the page's address (malloc'd), or null when it is absent.
char* fxjs_query_param(const char* name);
void fxjs_boot_failed(const char* message);
// The page's own cap on the pixel ratio (Module.fxMaxPixelRatio in index.html), else `fallback`.
double fxjs_page_max_pixel_ratio(double fallback);
}

namespace {

constexpr const char* kSaveDir = "/save";

std::string QueryParam(const char* name, bool& present) {
    char* v = fxjs_query_param(name);
    present = v != nullptr;
    std::string out = v ? v : "";
    std::free(v);
    return out;
}

// A seed from the address when it holds a plain decimal number.
bool ParseSeed(const std::string& s, std::uint64_t& out) {
    if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoull(s);
    return true;
}

std::unique_ptr<fx::Host> gHost;

void Boot() {
    fx::NoteStartup("saves loaded");
    fx::HostOptions ho;
    ho.contentDir = "/content";
    ho.dataDir = kSaveDir;
    ho.prefsPath = std::string(kSaveDir) + "/prefs.sqlite";
    ho.seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    bool present = false;
    const std::string seed = QueryParam("seed", present);
    if (present && !ParseSeed(seed, ho.seed)) fx::LogWarning("page: ?seed= takes a decimal number; using the clock");
    ho.registerGame = game::RegisterGame;
    ho.required = game::RequiredObjects();
    ho.prefsWritten = [] { fx::FlushSaveFolder(); };
    gHost = std::make_unique<fx::Host>();
    std::string err;
    if (!gHost->Start(ho, err)) {
        fxjs_boot_failed(("the content is broken:\n" + err).c_str());
        return;
    }
    fx::NoteStartup("game loaded");
    fx::PageOptions po;
    po.manualFrames = QueryParam("frames", present) == "manual";
    po.maxPixelRatio = fxjs_page_max_pixel_ratio(po.maxPixelRatio);
    const std::string dpr = QueryParam("dpr", present);
    if (present) {
        char* end = nullptr;
        const double v = std::strtod(dpr.c_str(), &end);
        if (end && *end == 0 && v >= 0.25 && v <= 8) po.maxPixelRatio = v;
        else fx::LogWarning("page: ?dpr= takes a number from 0.25 to 8; keeping " + std::to_string(po.maxPixelRatio));
    }
    if (!fx::RunPage(*gHost, po)) fxjs_boot_failed("this browser has no WebGL 2");
}

} // namespace

int main() {
    fx::NoteStartup("main");
    fx::MountSaveFolder(kSaveDir, [](bool) { Boot(); });
    return 0;
}

#include "app/Modes.h"

#include "app/Autoplay.h"

#include "game/GameModule.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/host/Host.h"
#include "platform/host/Script.h"
#include "platform/host/ScriptRecorder.h"
#include "platform/host/StateDump.h"
#include "bench/scene/PhysicsScene.h"
#include "platform/services/LocalAds.h"
#include "platform/storage/DataDir.h"
#include "platform/ui/UIElement.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

namespace app {

namespace {

// PREFIX/games/fendrix (or PREFIX/bin/fendrix) -> PREFIX/share/fendrix. In a build tree
// (build/PRESET/app/fendrix) that is build/PRESET/share/fendrix, where the build links the source
// tree's content (app/CMakeLists.txt): no path of the build is compiled in.
std::filesystem::path ShareDir() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return self.parent_path().parent_path() / "share" / "fendrix";
}

} // namespace

std::string InstalledDataDir() {
    const std::filesystem::path share = ShareDir();
    std::error_code ec;
    // The content folder tells an installed game (or a build tree's link to it).
    return !share.empty() && std::filesystem::is_directory(share / "content", ec) ? share.string() : "";
}

std::string DefaultContentDir() {
    if (const char* c = std::getenv("FENDRIX_CONTENT"); c && *c) return c;
    // Where the content should be even when it is not there, so that the loader's error names it.
    const std::filesystem::path share = ShareDir();
    return share.empty() ? std::string("content") : (share / "content").string();
}

// Looks only at the environment and opens no connection, so a stale variable still counts as a
// display. X11 or Wayland is enough.
bool DisplayAvailable() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

namespace {

/// One castle as `--castles` prints it: "key value" pairs (`fendrix balance` reads them by key).
void PrintCastle(const CastleRun& c) {
    char x[32];
    // Rounded to the printed digits first, so that a blast in the middle never reads "-0.00".
    std::snprintf(x, sizeof x, "%.2f", std::round(static_cast<double>(c.blastX) * 100) / 100 + 0.0);
    std::cerr << "castle " << c.baseLevel << " level " << c.level << " castleLevel " << c.castleLevel << " parts "
              << c.parts << " eggsAtBlast " << c.eggsAtBlast << " power " << c.power << " killed " << c.killed
              << " runUpLoss " << c.eggsLostInRunUp << " result "
              << (c.won ? "won" : c.died ? "died" : "notCleared") << " frames " << c.startFrame << " "
              << c.runUpFrame << " " << c.blastFrame << " " << c.screenFrame << " startEggs " << c.startEggs
              << " blastX " << x << "\n";
}

// Returns the exit code so that callers can print and leave in one statement.
int Fail(const std::string& msg) {
    std::cerr << "fendrix: " << msg << "\n";
    return 2;
}

// "WxH": each side 2 to 5 digits.
bool ParseScreen(const std::string& s, fx::Vec2& out) {
    // The text is split at the first x: in "540x960" it is at index 3, giving the sides [0, 3) and
    // [4, 7). A second x falls into the height and is refused there as a non-digit.
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    auto side = [&s](std::size_t from, std::size_t to, float& v) {
        const std::size_t n = to - from;
        // Five digits give at most 99999, which cannot overflow the int and is exact as a float. A
        // missing side has length 0 and fails here too.
        if (n < 2 || n > 5) return false;
        int value = 0;
        for (std::size_t i = from; i < to; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            value = value * 10 + (s[i] - '0');
        }
        v = static_cast<float>(value);
        return true;
    };
    float w = 0, h = 0;
    if (!side(0, x, w) || !side(x + 1, s.size(), h)) return false;
    // Written only once both sides have parsed, so a refused text leaves the caller's value alone.
    out = fx::Vec2(w, h);
    return true;
}

} // namespace

int RunSim(const SimOptions& o) {
    // Standard output is the dump's; warnings and errors (a store that cannot be saved, broken
    // content) go to standard error unless --quiet.
    fx::SetLogEcho(o.quiet ? fx::LogEcho::None : fx::LogEcho::WarningsAndErrors);
    fx::HostOptions ho;
    ho.contentDir = o.contentDir.empty() ? DefaultContentDir() : o.contentDir;
    ho.prefsPath = o.prefsPath;
    ho.dataDir = o.dataDir;
    ho.seed = o.seed;
    ho.registerGame = game::RegisterGame;
    ho.required = game::RequiredObjects();
    if (!ParseScreen(o.screen, ho.screen)) return Fail("--screen must be WxH in pixels, e.g. 540x960");
    std::string settingsError;
    if (!ApplyServiceSettings(o.services, o.dataDir, ho, settingsError)) return Fail(settingsError);

    fx::Script script;
    std::string err;
    if (!o.scriptPath.empty() && !fx::Script::Load(o.scriptPath, script, err)) return Fail(err);

    std::unique_ptr<std::ofstream> file;
    std::ostream* dump = nullptr;
    if (!o.dumpPath.empty()) {
        if (o.dumpPath == "-") {
            dump = &std::cout;
        } else {
            file = std::make_unique<std::ofstream>(o.dumpPath);
            if (!*file) return Fail("cannot write the dump to " + o.dumpPath);
            dump = file.get();
        }
    } else if (o.dumpEvery > 0) {
        return Fail("--dump-every needs --dump FILE or -");
    }

    fx::Host host;
    if (!host.Start(ho, err)) return Fail("the content is broken:\n" + err);
    fx::Scene& scene = host.scene();
    std::unique_ptr<Autoplay> bot;
    if (o.autoplay) bot = std::make_unique<Autoplay>(host);
    // A recording of the input (the bot's too), replayable in the window with the same seed.
    fx::ScriptRecorder recorder;
    std::uint64_t frameNow = 0;
    if (!o.recordPath.empty()) {
        if (!recorder.Open(o.recordPath, o.seed, "", err)) return Fail(err);
        scene.input().SetObserver(&recorder);
        host.ads().SetResolveObserver([&](fx::AdOutcome a) { recorder.OnAd(a, frameNow); });
    }
    int ran = 0;
    std::size_t castlesPrinted = 0;
    for (int f = 0; f < o.frames; ++f) {
        frameNow = static_cast<std::uint64_t>(f);
        recorder.SetFrame(frameNow);
        scene.input().BeginFrame();
        if (!script.Apply(static_cast<std::uint64_t>(f), host, err)) return Fail(err);
        if (bot) bot->BeforeFrame(static_cast<std::uint64_t>(f));
        host.Frame(1.0 / 60.0);
        ran = f + 1;
        if (dump && o.dumpEvery > 0 && ran % o.dumpEvery == 0) *dump << fx::DumpState(scene) << "\n";
        // Each castle's line as soon as its end screen is up, so a long run can be followed.
        if (bot && o.castleLog)
            for (; castlesPrinted < bot->castles().size(); ++castlesPrinted) PrintCastle(bot->castles()[castlesPrinted]);
        if (scene.quitRequested) break;
    }
    if (dump && !(o.dumpEvery > 0 && ran % o.dumpEvery == 0)) *dump << fx::DumpState(scene) << "\n";
    if (dump) dump->flush();
    if (recorder.isOpen()) {
        scene.input().SetObserver(nullptr);
        recorder.Finish(static_cast<std::uint64_t>(ran));
    }
    if (bot) {
        std::cerr << "autoplay: " << ran << " frames, castles played " << bot->castlesPlayed() << ", won "
                  << bot->castlesWon();
        if (o.castleLog) {
            // Wall-clock: how long the frames took, and the saves' part at their end (on the same
            // line: `fendrix balance` reads every other line as a castle or a message).
            const fx::FrameCosts& c = host.frameCosts();
            std::cerr << "; frames: longest " << c.maxMs << " ms, " << c.over2Ms
                      << " over 2 ms; saves at the frame's end: longest " << c.saveMaxMs << " ms, "
                      << c.saveOver1Ms << " over 1 ms, " << c.saveOver2Ms << " over 2 ms";
        }
        std::cerr << "\n";
    }
    // The process ends here: its memory goes back whole, the scene's thousands of objects with it.
    host.EndWithProcess();
    return 0;
}

int RunDemo(const CommonOptions& o) {
    fx::SetLogEcho(o.quiet ? fx::LogEcho::None : fx::LogEcho::WarningsAndErrors);
    fx::HostOptions ho;
    ho.contentDir = o.contentDir.empty() ? DefaultContentDir() : o.contentDir;
    ho.seed = o.seed;
    ho.registerGame = game::RegisterGame;
    ho.required = game::RequiredObjects();
    fx::Host host;
    std::string err;
    if (!ApplyServiceSettings(o.services, "", ho, err)) return Fail(err);
    if (!host.Start(ho, err)) return Fail("the content is broken:\n" + err);
    fx::Scene& scene = host.scene();
    // The bot plays the first four castles of level 1 (160 s of game time) from an empty store.
    Autoplay bot(host);
    const int frames = 9600;
    for (int f = 0; f < frames; ++f) {
        scene.input().BeginFrame();
        bot.BeforeFrame(static_cast<std::uint64_t>(f));
        host.Frame(1.0 / 60.0);
    }
    std::cout << "Fendrix demo: the bot played " << bot.castlesPlayed() << " castles and won "
              << bot.castlesWon() << " in " << frames / 60 << " s of game time";
    if (fx::GameObject* g = scene.Find("GameSetup"))
        if (auto* gs = g->GetBehaviour<GameSetup>())
            std::cout << "; now at level " << gs->level << ", castle " << gs->baseLevel << ", with "
                      << gs->myCoin << " coins";
    std::cout << ".\n";
    return 0;
}

int RunPhysicsBenchCommand(int frames, bool behaviours, const std::string& runner) {
    auto which = runner == "pushing" ? fx::PhysicsBenchRunners::Pushing
                 : runner == "ghost" ? fx::PhysicsBenchRunners::Ghost
                                     : fx::PhysicsBenchRunners::Both;
    return fx::RunPhysicsBench(frames, behaviours, which, std::cout);
}

} // namespace app

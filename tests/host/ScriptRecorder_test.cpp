// A recorded game replays as the same game: the recorder writes what the input got, frame by
// frame, in the script format, and the script fed to a second game gives the same state.
#include "platform/host/Script.h"
#include "platform/host/ScriptRecorder.h"
#include "platform/host/StateDump.h"
#include "platform/services/LocalAds.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(ScriptRecorder, ARecordedRunReplaysToTheSameState) {
    const fs::path dir = fs::temp_directory_path() / ("fendrix_rec_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "run.jsonl";

    // The live game: a tap that starts the run, then a drag with positions that are not whole
    // pixels (a window's points scaled to pixels), then the back key.
    fxtest::GameHarness live;
    fx::ScriptRecorder rec;
    std::string err;
    ASSERT_TRUE(rec.Open(file.string(), 1, "", err)) << err;
    fx::Input& in = live.scene().input();
    in.SetObserver(&rec);
    const int frames = 260;
    for (int f = 0; f < frames; ++f) {
        rec.SetFrame(std::uint64_t(f));
        in.BeginFrame();
        if (f == 70) in.PointerDown(fx::Vec2(270.0f, 700.0f));
        if (f == 71) in.PointerUp(fx::Vec2(270.0f, 700.0f));
        if (f == 120) in.PointerDown(fx::Vec2(300.3f, 650.7f));
        if (f > 120 && f < 160) in.PointerMove(fx::Vec2(300.3f + 3.1373f * float(f - 120), 650.7f));
        if (f == 160) in.PointerUp(fx::Vec2(425.792f, 650.7f));
        if (f == 259) in.KeyDown("Escape");
        live.host().Frame(1.0 / 60);
    }
    in.SetObserver(nullptr);
    rec.Finish(frames);
    const std::string liveDump = fx::DumpState(live.scene());

    // The replay, the way `fendrix sim --script` feeds it.
    fx::Script script;
    ASSERT_TRUE(fx::Script::Load(file.string(), script, err)) << err;
    fxtest::GameHarness replay;
    for (int f = 0; f < frames; ++f) {
        replay.scene().input().BeginFrame();
        ASSERT_TRUE(script.Apply(std::uint64_t(f), replay.host(), err)) << err;
        replay.host().Frame(1.0 / 60);
    }
    EXPECT_TRUE(live.scene().quitRequested);
    // Compared member by member: a difference names its path instead of printing two dumps. The
    // counters are the process's (the log of both games in one process), so they are left out.
    nlohmann::json a = nlohmann::json::parse(liveDump), b = nlohmann::json::parse(fx::DumpState(replay.scene()));
    a.erase("counters");
    b.erase("counters");
    const nlohmann::json diff = nlohmann::json::diff(a, b);
    EXPECT_TRUE(diff.empty()) << diff.dump().substr(0, 2000);

    const std::string text = ReadAll(file);
    EXPECT_NE(text.find("# replay: fendrix sim --seed 1 --script " + file.string()), std::string::npos) << text;
    EXPECT_NE(text.find("# frames: 260"), std::string::npos) << text;
    fs::remove_all(dir);
}

TEST(ScriptRecorder, EveryLineIsOnDiskAsSoonAsItIsWrittenAndReadsBack) {
    const fs::path dir = fs::temp_directory_path() / ("fendrix_rec2_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "partial.jsonl";
    fx::ScriptRecorder rec;
    std::string err;
    ASSERT_TRUE(rec.Open(file.string(), 42, "start.prefs.sqlite", err)) << err;
    rec.SetFrame(3);
    rec.OnPointer(fx::InputObserver::Pointer::Down, fx::Vec2(1.5f, 2.25f));
    rec.OnKey("Space"); // not a key of the script: the keys reach the game as pointer input
    rec.OnKey("Escape");
    rec.OnAd(fx::AdOutcome::Fail, 4);
    // No Finish, no close: the file as a crash would leave it.
    const std::string text = ReadAll(file);
    EXPECT_NE(text.find("--seed 42 --prefs start.prefs.sqlite --script"), std::string::npos) << text;
    EXPECT_EQ(text.find("Space"), std::string::npos) << text;
    fx::Script script;
    ASSERT_TRUE(fx::Script::Parse(text, "partial", script, err)) << err;
    EXPECT_EQ(script.lastFrame(), 4u);
    fs::remove_all(dir);
}

TEST(ScriptRecorder, AnUnwritableFileIsRefusedWithAMessage) {
    fx::ScriptRecorder rec;
    std::string err;
    EXPECT_FALSE(rec.Open("/nonexistent-dir/run.jsonl", 1, "", err));
    EXPECT_NE(err.find("/nonexistent-dir/run.jsonl"), std::string::npos) << err;
    EXPECT_FALSE(rec.isOpen());
}

} // namespace

// The ball zone on the shipped tracks: the level build places it on the later levels' tracks only,
// and in play the bot's run into it kicks its balls away.
#include "game/flow/GameSetup.h"
#include "game/obstacles/BallDontTouchController.h"
#include "game/obstacles/BallTouchedController.h"
#include "platform/storage/SqlitePrefs.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Checks ball zones in two ways: by building tracks in this process and counting the active zones,
// and by running the game's binary on a prepared preferences file and reading the states it dumps.
// In both the level has to be set before the track is built, through gs->level or through the
// stored "level". The count leaves out destroyed and inactive objects, so a replaced track adds
// nothing to it.
int BallZones(fx::Scene& scene) {
    int n = 0;
    for (fx::GameObject* o : scene.AllObjects())
        if (!o->destroyed() && o->activeInHierarchy() && o->GetBehaviour<BallDontTouchController>()) ++n;
    return n;
}

TEST(BallZone, IsOnTheTracksOfTheLaterLevelsOnly) {
    fxtest::GameHarness h;
    GameSetup* gs = h.Find("GameSetup")->GetBehaviour<GameSetup>();
    h.Frames(2);
    struct Case {
        int level;
        bool expected; // levels 7, 9 and 11 draw from level4Maps, level5Maps and level6Maps alone
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{3, false}, Case{4, false}, Case{5, false},
                         Case{7, true}, Case{9, true}, Case{11, true}}) {
        gs->level = c.level;
        int builds = 0, withZone = 0;
        // A build draws its track from a pool, so one build proves little. A level that should
        // have zones gets up to 12 tries and stops at the first hit; one that should have none
        // goes through all 12.
        for (; builds < 12 && !(c.expected && withZone > 0); ++builds) {
            gs->GenerateWorld();
            h.Frames(1); // the previous track goes at the end of the frame
            withZone += BallZones(h.scene()) > 0 ? 1 : 0;
        }
        if (c.expected)
            EXPECT_GT(withZone, 0) << "level " << c.level << ": no ball zone in " << builds << " builds";
        else
            EXPECT_EQ(withZone, 0) << "level " << c.level;
    }
}

TEST(BallZone, TheBotRunsIntoOneOnLevel7AndKicksItsBalls) {
    // The process id in the name keeps test processes running side by side from sharing files.
    const fs::path dir = fs::temp_directory_path() / ("fendrix_ballzone_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string prefs = (dir / "prefs.sqlite").string();
    {
        // The store lives only in this block, so it is closed before the child process opens the
        // same file.
        auto store = fx::SqlitePrefs::Open(prefs);
        ASSERT_NE(store, nullptr);
        store->SetInt("level", 7);
        store->SetInt("baseLevel", 19);
    }
    const std::string dump = (dir / "run.jsonl").string();
    const std::string cmd = std::string(FENDRIX_BINARY) + " sim --prefs " + prefs +
                            " --autoplay --frames 1200 --dump-every 30 --dump " + dump + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    // The exit code has a meaning only after a normal exit, so WIFEXITED is tested first.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;

    int zoneFrames = 0, kicked = 0, ticks = 0, level = 0;
    std::ifstream in(dump);
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a broken line gives a discarded value, which the next check
        // reports as a failure.
        const nlohmann::json d = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(d.is_discarded());
        level = d["GameSetup"]["level"].get<int>();
        bool balls = false;
        for (const auto& o : d["objects"])
            if (o.contains("BallTouchedController")) {
                balls = true;
                // A ball is counted again in every dumped state that shows it broken, so this is
                // no number of balls; only zero or more than zero matters.
                kicked += o["BallTouchedController"]["broken"].get<bool>() ? 1 : 0;
            }
        zoneFrames += balls ? 1 : 0;
        // Each line overwrites the last, which leaves the final count; a sound that never played
        // has no entry and reads as 0.
        ticks = d["counters"]["sounds"].value("tick", 0);
    }
    fs::remove_all(dir);
    EXPECT_EQ(level, 7);
    EXPECT_GT(zoneFrames, 0) << "the level's track holds ball zones";
    EXPECT_GT(kicked, 0) << "the bot ran into a zone and its balls flew off";
    EXPECT_GT(ticks, 0) << "the zone's tick was heard (level 7's pool has no plates)";
}

} // namespace

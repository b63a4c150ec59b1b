// Two games in one process, their frames taken in turn: each must play exactly the run it plays
// alone. Whatever one game keeps for itself (its scene, its sequences' clock, its settings such as
// the vibration switch, its log) must not leak into the other, the way a shared global would.
#include "app/Autoplay.h"
#include "game/GameModule.h"
#include "platform/host/Host.h"
#include "platform/host/StateDump.h"
#include "platform/storage/SqlitePrefs.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Frames each game runs, and how often its state is dumped: long enough for the bot to start a
// run, take pickups and hit things (haptics, sounds, adverts, log lines), short enough for a
// sanitizer build.
constexpr int kFrames = 1500;
constexpr int kDumpEvery = 300;

struct Game {
    std::uint64_t seed;
    bool vibrationOff; // the store says "Vibration" = 0 before the game starts
};

/// One game as the simulator's `--autoplay` runs it: a host on the shipped content, the bot at
/// the pointer, the state dumped every kDumpEvery frames.
class BotGame {
  public:
    BotGame(const Game& g, const std::string& name) {
        fx::HostOptions o;
        o.contentDir = std::string(FENDRIX_SOURCE_DIR) + "/content";
        o.seed = g.seed;
        o.registerGame = game::RegisterGame;
        o.required = game::RequiredObjects();
        if (g.vibrationOff) {
            // A fresh file for each run, so that a run alone and one beside another start alike.
            o.prefsPath = (fs::path(fxtest::ScratchDir("two_hosts")) / (name + ".db")).string();
            fs::remove(o.prefsPath);
            auto store = fx::SqlitePrefs::Open(o.prefsPath);
            store->SetInt("Vibration", 0);
            store->EndFrame();
            store->Flush();
        }
        std::string error;
        started_ = host_.Start(o, error);
        EXPECT_TRUE(started_) << error;
        if (started_) bot_ = std::make_unique<Autoplay>(host_);
    }

    void Frame() {
        if (!started_) return;
        host_.scene().input().BeginFrame();
        bot_->BeforeFrame(frame_);
        host_.Frame(1.0 / 60.0);
        if (++frame_ % kDumpEvery == 0) dumps_.push_back(json::parse(fx::DumpState(host_.scene())));
    }

    const std::vector<json>& dumps() const { return dumps_; }
    const fx::Host& host() const { return host_; }

  private:
    fx::Host host_;
    std::unique_ptr<Autoplay> bot_;
    bool started_ = false;
    std::uint64_t frame_ = 0;
    std::vector<json> dumps_;
};

std::vector<json> RunAlone(const Game& g, const std::string& name) {
    BotGame game(g, name);
    for (int f = 0; f < kFrames; ++f) game.Frame();
    return game.dumps();
}

/// The members of two dumps that differ, one level deep ("GameSetup.playVibration counters.log"),
/// or "" when none.
std::string Differences(const json& got, const json& want, const std::string& path = "") {
    std::string out;
    for (auto& [key, value] : want.items()) {
        if (got.contains(key) && got[key] == value) continue;
        if (path.empty() && value.is_object() && got.contains(key) && got[key].is_object())
            out += Differences(got[key], value, key + ".");
        else
            out += " " + path + key;
    }
    for (auto& [key, value] : got.items())
        if (!want.contains(key)) out += " " + path + key + "(extra)";
    return out;
}

void ExpectSameRun(const std::vector<json>& got, const std::vector<json>& want, const char* which) {
    ASSERT_EQ(got.size(), want.size()) << which;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(Differences(got[i], want[i]), "")
            << which << ": the dump at frame " << (i + 1) * kDumpEvery
            << " differs from the same game played alone in these members";
}

TEST(TwoHosts, EachGamePlaysTheRunItPlaysAlone) {
    struct Case {
        const char* name;
        Game a, b;
    };
    const Case cases[] = {
        {"two seeds", {2, false}, {5, false}},
        // The second game's player switched vibration off: the first one's presets still play.
        {"one with vibration off", {3, false}, {6, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<json> aloneA = RunAlone(c.a, std::string(c.name) + "_a");
        const std::vector<json> aloneB = RunAlone(c.b, std::string(c.name) + "_b");
        ASSERT_EQ(aloneA.size(), static_cast<std::size_t>(kFrames / kDumpEvery));
        ASSERT_EQ(aloneB.size(), aloneA.size());
        // The runs are worth comparing: the bot played (the character moved down the track and
        // something vibrated) and the two seeds play different games.
        EXPECT_GT(aloneA.back()["MyCharacterController"]["position"][2].get<double>(), 20.0);
        EXPECT_FALSE(aloneA.back()["counters"]["haptics"].empty());
        EXPECT_NE(aloneA.back()["objects"], aloneB.back()["objects"]);
        if (c.b.vibrationOff) {
            EXPECT_TRUE(aloneB.back()["counters"]["haptics"].empty());
        }

        // Side by side: both are built before either runs, then A's frame, B's frame, A's frame...
        BotGame a(c.a, std::string(c.name) + "_a");
        BotGame b(c.b, std::string(c.name) + "_b");
        for (int f = 0; f < kFrames; ++f) {
            a.Frame();
            b.Frame();
        }
        ExpectSameRun(a.dumps(), aloneA, "game A");
        ExpectSameRun(b.dumps(), aloneB, "game B");
    }
}

} // namespace

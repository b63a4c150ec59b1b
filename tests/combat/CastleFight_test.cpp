// The castle fight on the shipped content: the run-up under cannon fire, the flight, the blast and
// what it reaches and throws, and the finish walk. Each case builds a real level (end piece and
// castle from content/), starts the run, and puts the character just before the run-up.
#include "game/character/MyCharacterController.h"
#include "game/combat/CannonBall.h"
#include "game/flow/GameSetup.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/LocalAds.h"
#include "platform/ui/UIElement.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

struct Piece {
    fx::Obj obj;
    fx::Vec3 start;
    std::string what;
};

/// One castle played from the run-up on: the level, castle number and lane are chosen, the rest is
/// the game's.
class CastlePlay {
  public:
    CastlePlay(int level, int baseLevel, int castleLevel, std::uint64_t seed = 1) : h("", seed) {
        h.Frames(1);
        gs = h.Find("GameSetup")->GetBehaviour<GameSetup>();
        ch = h.Find("Character")->GetBehaviour<MyCharacterController>();
        // A fresh castle for this castle number, as after a skip (the first castle's enemies
        // removed with it do not count).
        gs->skipped = true;
        gs->level = level;
        gs->baseLevel = baseLevel;
        gs->castleLevel = castleLevel;
        ch->gameWon = true;
        gs->GenerateWorld();
        h.Frames(70); // the start tap is blocked for the first second
        castle = h.scene().FindWithTag("Castle");
        for (fx::GameObject* o : h.scene().FindGameObjectsWithTag("speedUp")) speedUpZ = o->position().z;
        for (fx::GameObject* o : h.scene().FindGameObjectsWithTag("speedDown")) speedDownZ = o->position().z;
    }

    /// Starts the run and puts the character `before` units short of the run-up, in lane `x`, with
    /// `eggs` eggs (enough by default to live through the cannon fire).
    void Start(float x, float before = 3, int eggs = 40) {
        h.Tap(270, 595); // off the interface: the run starts
        EXPECT_TRUE(gs->gameStarted);
        ch->bombCount = eggs;
        ch->go().setPosition(fx::Vec3(x, 0.2f, speedUpZ - before));
    }

    /// Runs frames until `done` holds (or the frame budget is spent); `each` runs before every frame.
    template <class Done, class Each>
    bool RunUntil(Done done, Each each, int budget = 2400) {
        for (int i = 0; i < budget; ++i) {
            if (done()) return true;
            h.scene().input().BeginFrame();
            // An advert (the interstitial after a finish) is closed at once.
            if (h.host().ads().showing()) h.host().ads().Resolve(fx::AdOutcome::Close);
            each();
            h.host().Frame(1.0 / 60);
        }
        return done();
    }
    template <class Done> bool RunUntil(Done done, int budget = 2400) {
        return RunUntil(done, [] {}, budget);
    }

    /// Taps the power bar every other frame while the power phase lasts (a full bar), or never.
    void TapPower(bool tap, int frame) {
        if (!tap || !ch->powerTap) return;
        if (frame % 2 == 0)
            h.scene().input().PointerDown(fx::Vec2(270, 480));
        else
            h.scene().input().PointerUp(fx::Vec2(270, 480));
    }

    /// Flies to the castle with `eggs` eggs at the blast and blasts it; false when no blast came.
    bool FlyAndBlast(int eggs, bool fullBar) {
        int frame = 0;
        const bool jumped = RunUntil([&] { return ch->jump; });
        if (!jumped) return false;
        // The count is frozen in the flight: the eggs at the blast are these.
        ch->bombCount = eggs;
        return RunUntil([&] { return ch->bombed; }, [&] { TapPower(fullBar, frame++); });
    }

    /// Every piece the blast may move, where it stands now.
    std::vector<Piece> Pieces() {
        std::vector<Piece> out;
        for (const char* tag : {"castleBlocks", "castleFlag", "castleEnemy", "bigCannon"})
            for (fx::GameObject* o : h.scene().FindGameObjectsWithTag(tag))
                if (o->Get<fx::Rigidbody>()) out.push_back({o->handle(), o->position(), tag});
        return out;
    }

    fxtest::GameHarness h;
    GameSetup* gs = nullptr;
    MyCharacterController* ch = nullptr;
    fx::GameObject* castle = nullptr;
    float speedUpZ = 0, speedDownZ = 0;
};

std::string ResultText(CastlePlay& p) {
    fx::GameObject* o = p.gs->resultText.get();
    auto* ui = o ? o->Get<fx::UIElement>() : nullptr;
    return ui ? ui->text.text : "<no resultText>";
}

// ---------------------------------------------------------------------------------------------
// The blast's reach and its aim decide the castle: on a 12-part castle too few eggs leave parts
// standing, the count killed grows with the eggs, a blast in the middle clears it with the eggs of
// an ordinary run, one from the edge of the track needs about twice as many, and 30 clear it from
// any lane.

TEST(CastleFight, TheEggsAtTheBlastDecideHowMuchOfATwelvePartCastleFalls) {
    struct Case {
        int eggs;
        float lane;
        bool screen; // also play on to the result screen and read it
    };
    const Case cases[] = {{0, 0, false},      {2, 0, true},       {4, 0, false},      {5, 0, false},
                          {8, 0, true},       {15, 0, false},     {30, 0, true},      {5, -2.6f, false},
                          {10, -2.6f, false}, {20, -2.6f, false}, {30, -2.6f, false}, {30, 2.6f, false}};
    std::map<float, std::vector<std::pair<int, int>>> byLane;
    for (const Case& c : cases) {
        CastlePlay p(4, 13, 0);
        ASSERT_EQ(p.gs->castleEnemyCount, 12) << "castle 13 has all twelve parts";
        p.Start(c.lane);
        ASSERT_TRUE(p.FlyAndBlast(c.eggs, true))
            << c.eggs << " eggs, lane " << c.lane << ": at z " << p.ch->go().position().z << ", eggs "
            << p.ch->bombCount << ", jump " << p.ch->jump << ", died " << p.gs->gameDied << ", started "
            << p.gs->gameStarted << ", run-up from " << p.speedUpZ << " to " << p.speedDownZ;
        EXPECT_NEAR(p.ch->radius, c.eggs * 0.2f + 3, 1e-4f);
        // The enemies reached go 1.5 s after the blast.
        p.h.Frames(100);
        const int killed = p.ch->castlePlayerEnemyKill;
        byLane[c.lane].push_back({c.eggs, killed});
        std::printf("eggs %2d lane %+.1f: %2d of 12 killed\n", c.eggs, c.lane, killed);
        if (c.screen) {
            // The result screen follows the finish, and the kills stand.
            ASSERT_TRUE(p.RunUntil([&] { return p.gs->gameFinishObj && p.gs->gameFinishObj->activeSelf(); }, 1200));
            EXPECT_EQ(p.ch->castlePlayerEnemyKill, killed);
            if (killed < 12) {
                EXPECT_EQ(ResultText(p), "YOU FAILED \n " + std::to_string(12 - killed) + " LEFT!");
            } else {
                EXPECT_EQ(ResultText(p), "AWESOME!");
            }
        }
        if (c.eggs >= 30) {
            EXPECT_EQ(killed, 12) << "many eggs clear the castle, lane " << c.lane;
        }
        // Too few for where the blast is: part of it stays (but the nearest parts fall).
        if ((c.lane == 0 && c.eggs <= 2) || (c.lane != 0 && c.eggs <= 10)) {
            EXPECT_LT(killed, 12) << c.eggs << " eggs leave part of it, lane " << c.lane;
            EXPECT_GT(killed, 0);
        }
        // The eggs of an ordinary run (level 4's track brings about 8 to 12 to the blast) clear it
        // from the middle.
        if (c.lane == 0 && c.eggs >= 8) {
            EXPECT_EQ(killed, 12) << c.eggs << " eggs in the middle";
        }
    }
    // More eggs never kill fewer, and the middle counts lie between the ends.
    for (auto& [lane, rows] : byLane) {
        for (std::size_t i = 1; i < rows.size(); ++i)
            EXPECT_GE(rows[i].second, rows[i - 1].second) << "lane " << lane << ", " << rows[i].first << " eggs";
        if (rows.size() > 1) {
            EXPECT_LT(rows.front().second, rows.back().second) << "lane " << lane;
        }
    }
    // Both matter: at the edge twice the eggs do worse than in the middle, and yet more eggs there
    // make up for the aim.
    auto killedAt = [&](float lane, int eggs) {
        for (auto [e, k] : byLane[lane])
            if (e == eggs) return k;
        return -1;
    };
    EXPECT_LT(killedAt(-2.6f, 10), killedAt(0, 5));
    EXPECT_GT(killedAt(-2.6f, 20), killedAt(-2.6f, 10));
    EXPECT_GT(killedAt(-2.6f, 10), killedAt(0, 0));
}

// ---------------------------------------------------------------------------------------------
// The cannons fire when the run-up begins, and their balls meet the runner before the jump: one who
// stays in a ball's line loses eggs, one who steers out of it does not.

/// Where each ball crossed the runner's line (its x), for a run-up in `lane` that never steers.
struct Crossing {
    float x;
    float runnerZ;
};

std::vector<Crossing> BallCrossings(CastlePlay& p) {
    std::vector<Crossing> out;
    std::map<const fx::GameObject*, bool> crossed;
    p.RunUntil([&] { return p.ch->jump || p.gs->gameDied; },
               [&] {
                   const fx::Vec3 r = p.ch->go().position();
                   for (CannonBall* b : p.h.scene().FindObjectsOfType<CannonBall>()) {
                       const fx::GameObject* o = &b->go();
                       if (crossed[o] || o->position().z > r.z) continue;
                       crossed[o] = true;
                       if (p.ch->force && !p.ch->jump) out.push_back({o->position().x, r.z});
                   }
               });
    return out;
}

TEST(CastleFight, CannonBallsMeetTheRunUpOnEveryCannonLevel) {
    struct Case {
        int level, baseLevel, castleLevel;
    };
    // Levels 1-3, 4-5 and 6 on fire at their own rates; from castle 8 on some cannons shoot fire
    // balls, which cost 3 eggs instead of 2.
    const Case cases[] = {{1, 1, 0}, {2, 6, 1}, {3, 9, 0}, {4, 13, 0}, {5, 17, 0}, {7, 25, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", castle " + std::to_string(c.baseLevel));
        // Where the balls cross the run-up, seen from the edge of the track.
        std::vector<Crossing> seen;
        {
            CastlePlay p(c.level, c.baseLevel, c.castleLevel);
            p.Start(-2.6f);
            seen = BallCrossings(p);
        }
        ASSERT_FALSE(seen.empty()) << "no ball reaches the run-up";
        // Stay in the line of the first ball that crosses on the track.
        const auto onTrack = std::find_if(seen.begin(), seen.end(), [](const Crossing& k) {
            return std::fabs(k.x) < 2.6f;
        });
        ASSERT_NE(onTrack, seen.end()) << "every ball rolls beside the track";
        CastlePlay p(c.level, c.baseLevel, c.castleLevel);
        p.Start(onTrack->x, 3, 30);
        EXPECT_GT(onTrack->runnerZ, p.speedUpZ);
        EXPECT_LT(onTrack->runnerZ, p.speedDownZ);
        std::vector<int> hits;
        int count = p.ch->bombCount;
        p.RunUntil([&] { return p.ch->jump || p.gs->gameDied; }, [&] {
            if (p.ch->bombCount < count) hits.push_back(count - p.ch->bombCount);
            count = p.ch->bombCount;
        });
        EXPECT_TRUE(p.ch->jump) << "the runner reaches the jump";
        std::printf("level %d castle %d: %zu balls crossed the run-up, the first at x %.2f, z %.1f (run-up %.0f to %.0f); "
                    "held in its line the runner lost",
                    c.level, c.baseLevel, seen.size(), onTrack->x, onTrack->runnerZ, p.speedUpZ, p.speedDownZ);
        for (int h : hits) std::printf(" -%d", h);
        std::printf("\n");
        ASSERT_FALSE(hits.empty()) << "a ball in its line costs the runner eggs";
        for (int h : hits)
            EXPECT_TRUE(h == 2 || (h == 3 && c.baseLevel >= 8)) << "a hit cost " << h;
    }
}

TEST(CastleFight, SteeringOutOfTheBallsLineKeepsTheEggs) {
    std::vector<Crossing> seen;
    {
        CastlePlay p(1, 1, 0);
        p.Start(-2.6f);
        seen = BallCrossings(p);
    }
    ASSERT_FALSE(seen.empty());
    const float ballX = std::clamp(seen.front().x, -2.0f, 2.0f);
    // A lane well away from every ball that crosses.
    float safe = 0;
    float bestGap = -1;
    for (float lane = -2.5f; lane <= 2.5f; lane += 0.1f) {
        float gap = 1e9f;
        for (const Crossing& k : seen) gap = std::min(gap, std::fabs(k.x - lane));
        if (gap > bestGap) bestGap = gap, safe = lane;
    }
    ASSERT_GT(bestGap, 1.5f) << "the balls leave a lane free";

    // The same run twice from the ball's line: once held there, once steered to the free lane.
    for (bool steer : {false, true}) {
        SCOPED_TRACE(steer ? "steering away" : "holding the line");
        CastlePlay p(1, 1, 0);
        p.Start(ballX, 3, 10);
        fx::Input& in = p.h.scene().input();
        int step = 0;
        float pointer = 270;
        p.RunUntil([&] { return p.ch->jump || p.gs->gameDied; }, [&] {
            if (!steer || !p.ch->force) return;
            // Finger down, out and back past the 50-pixel dead zone, then towards the free lane.
            if (step == 0) in.PointerDown(fx::Vec2(pointer, 700));
            else if (step == 1) in.PointerMove(fx::Vec2(pointer += 60, 700));
            else if (step == 2) in.PointerMove(fx::Vec2(pointer -= 60, 700));
            else {
                const float dx = std::clamp((safe - p.ch->go().position().x) / 0.015f, -14.0f, 14.0f);
                if (std::fabs(dx) > 0.5f) in.PointerMove(fx::Vec2(pointer += dx, 700));
            }
            ++step;
        });
        ASSERT_TRUE(p.ch->jump);
        if (steer) {
            EXPECT_EQ(p.ch->bombCount, 10) << "no ball met the runner in lane " << safe;
            EXPECT_NEAR(p.ch->go().position().x, safe, 0.3f);
        } else {
            EXPECT_LE(p.ch->bombCount, 8) << "the ball in its line met the runner";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// What the blast reaches flies off with the power bar's force before it is removed: blocks, flags,
// castle enemies and cannons, and the bonus castle's chests, further with a full bar than an empty
// one.

/// How far each kind of piece has moved 0.3 s after the blast (the furthest one of each kind).
std::map<std::string, float> ThrownAfterBlast(int level, int baseLevel, int castleLevel, bool fullBar) {
    CastlePlay p(level, baseLevel, castleLevel);
    p.Start(0);
    int frame = 0;
    EXPECT_TRUE(p.RunUntil([&] { return p.ch->jump; }));
    p.ch->bombCount = 30;
    std::vector<Piece> pieces = p.Pieces();
    EXPECT_TRUE(p.RunUntil([&] { return p.ch->bombed; }, [&] { p.TapPower(fullBar, frame++); }));
    EXPECT_NEAR(p.ch->power, fullBar ? 2000.0f : 0.0f, fullBar ? 100.0f : 1e-3f);
    // The blast slows nothing down: time is back to 1 a frame after it.
    p.RunUntil([&] { return p.h.scene().timeScale == 1.0f; }, 10);
    p.h.Frames(18); // 0.3 s
    std::map<std::string, float> moved;
    for (const Piece& k : pieces)
        if (fx::GameObject* o = k.obj.get()) moved[k.what] = std::max(moved[k.what], fx::Distance(o->position(), k.start));
    return moved;
}

TEST(CastleFight, TheBlastThrowsWhatItReachesFurtherWithAFullBar) {
    const auto full = ThrownAfterBlast(4, 13, 0, true);
    const auto empty = ThrownAfterBlast(4, 13, 0, false);
    for (const char* what : {"castleBlocks", "castleFlag", "castleEnemy", "bigCannon"}) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(full.count(what) && empty.count(what));
        std::printf("%-12s furthest after 0.3 s: full bar %.2f, empty bar %.2f\n", what, full.at(what), empty.at(what));
        EXPECT_GT(full.at(what), 2.0f) << "thrown";
        EXPECT_GT(full.at(what), 3 * empty.at(what) + 0.5f) << "a full bar throws further";
        // With no force the loosened pieces only drop.
        EXPECT_LT(empty.at(what), 1.0f);
    }
}

TEST(CastleFight, TheBonusChestsAreThrownToo) {
    const auto full = ThrownAfterBlast(1, 4, 3, true);
    const auto empty = ThrownAfterBlast(1, 4, 3, false);
    ASSERT_TRUE(full.count("castleBlocks") && empty.count("castleBlocks"));
    std::printf("chests furthest after 0.3 s: full bar %.2f, empty bar %.2f\n", full.at("castleBlocks"),
                empty.at("castleBlocks"));
    EXPECT_GT(full.at("castleBlocks"), 2.0f);
    EXPECT_LT(empty.at("castleBlocks"), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// The girl finish: the character appears beside the blast point on the platform by the cage and
// walks along it to the lowered cage.

TEST(CastleFight, TheGirlFinishWalksOnThePlatform) {
    CastlePlay p(1, 3, 2);
    p.Start(0);
    ASSERT_TRUE(p.FlyAndBlast(20, true));
    fx::GameObject* platform = p.castle ? p.castle->FindChild("girlPlatform") : nullptr;
    ASSERT_NE(platform, nullptr);
    const fx::Vec3 c = platform->position(), half = platform->lossyScale() * 0.5f;
    int walked = 0;
    p.RunUntil([&] { return p.gs->gameFinishObj && p.gs->gameFinishObj->activeSelf(); },
               [&] {
                   if (!p.ch->saveTheGirl) return;
                   const fx::Vec3 at = p.ch->go().position();
                   ++walked;
                   EXPECT_LE(std::fabs(at.x - c.x), half.x) << "x " << at.x;
                   EXPECT_LE(std::fabs(at.z - c.z), half.z) << "z " << at.z << " (platform " << c.z - half.z
                                                            << " to " << c.z + half.z << ")";
                   EXPECT_NEAR(at.y, c.y + half.y, 0.05f);
               },
               1200);
    EXPECT_TRUE(p.ch->gameWon);
    EXPECT_GT(walked, 60) << "the walk takes 2 s";
}

} // namespace

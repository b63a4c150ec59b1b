// The level build on fixture pools: where chunks go for each mix of lengths, how many a level gets,
// which pools and end piece each level uses, and what a castle holds after a win or a retry.
#include "tests/flow/LevelFixture.h"

#include <cmath>
#include <map>
#include <set>

namespace flowtest {
namespace {

std::vector<float> Centres(const std::vector<fx::GameObject*>& chunks) {
    std::vector<float> z;
    for (auto* c : chunks)
        z.push_back(c->position().z);
    return z;
}

TEST_F(LevelFixture, PlacesChunksEndToEndForShortLongAndMixedPools) {
    struct Case {
        const char* name;
        int level, castleLevel;
        std::vector<float> scales;  // the pool of that level
        std::vector<float> centres; // expected, empty: checked by the abutting rule only
        float end;                  // expected end piece centre; < 0: from the last chunk
    };
    const Case cases[] = {
        {"level 1 all short", 1, 0, {1, 1}, {20, 30, 40, 50, 60, 70, 80}, 115},
        {"level 2 castle 3 all long", 2, 2, {3}, {30, 60, 90, 120, 150, 180, 210, 240, 270, 300}, 345},
        {"level 4 mixed", 4, 1, {1, 3, 1, 3}, {}, -1},
        {"level 11 mixed", 11, 2, {3, 1}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<fx::Obj> pool;
        for (std::size_t i = 0; i < c.scales.size(); ++i)
            pool.push_back(Chunk(std::string(c.name) + std::to_string(i), c.scales[i]));
        gs->level00Maps = gs->level0Maps = gs->level2Maps = gs->level6Maps = pool;
        gs->level = c.level;
        gs->castleLevel = c.castleLevel;
        gs->startSize = 10;
        gs->shortBefore = true;
        Build();
        auto chunks = Chunks();
        ASSERT_EQ(chunks.size(), static_cast<std::size_t>(c.castleLevel + (c.level == 1 ? 7 : 8)));
        if (!c.centres.empty()) {
            EXPECT_EQ(Centres(chunks), c.centres);
        }
        // Every chunk abuts the one before: the first starts at 15, each starts where the last ended.
        float nearEdge = 15;
        for (auto* ch : chunks) {
            const float half = ch->localScale().z == 1 ? 5.0f : 15.0f;
            EXPECT_FLOAT_EQ(ch->position().z - half, nearEdge) << ch->name();
            EXPECT_FLOAT_EQ(ch->position().x, 0);
            EXPECT_FLOAT_EQ(ch->position().y, -0.02f);
            nearEdge = ch->position().z + half;
        }
        ASSERT_NE(EndPiece(), nullptr);
        // The 60-unit end piece abuts the last chunk; the castle stands 45 past its centre.
        EXPECT_FLOAT_EQ(EndPiece()->position().z, nearEdge + 30);
        if (c.end >= 0) {
            EXPECT_FLOAT_EQ(EndPiece()->position().z, c.end);
        }
        EXPECT_EQ(gs->startSize, static_cast<int>(nearEdge + 30));
        EXPECT_EQ(gs->decreaseAmount, chunks.back()->localScale().z == 1 ? 35 : 45);
    }
}

TEST_F(LevelFixture, MixedPoolsProduceEveryNeighbourDistance) {
    // Over a few builds a short/long pool yields all three centre distances: 10, 20 and 30.
    gs->level00Maps = {Chunk("s", 1), Chunk("l", 3)};
    std::set<int> distances;
    for (int build = 0; build < 10; ++build) {
        Build();
        auto z = Centres(Chunks());
        for (std::size_t i = 1; i < z.size(); ++i)
            distances.insert(static_cast<int>(std::lround(z[i] - z[i - 1])));
    }
    EXPECT_EQ(distances, (std::set<int>{10, 20, 30}));
}

TEST_F(LevelFixture, TemplatesOfAnyOtherLengthAreNeverPlaced) {
    gs->level00Maps = {Chunk("ok", 1), Chunk("bad", 2)};
    int placed = 0, builds = 20;
    for (int b = 0; b < builds; ++b) {
        Build();
        for (auto* c : Chunks())
            EXPECT_EQ(c->name(), "ok");
        placed += static_cast<int>(Chunks().size());
    }
    // Each bad draw costs the level one chunk; with two templates some draws are bad.
    EXPECT_LT(placed, 7 * builds);
    EXPECT_GT(placed, 0);
}

TEST_F(LevelFixture, ChunkCountsAndPoolsPerLevelAndCastle) {
    struct Case {
        int level, castleLevel;
        std::size_t chunks;
        std::set<std::string> pools; // pools whose chunks may appear
    };
    const Case cases[] = {
        {1, 0, 7, {"level00Maps"}},
        {1, 1, 8, {"level00Maps"}},
        {1, 2, 9, {"level00Maps"}},
        {2, 0, 8, {"level0Maps"}},
        {2, 2, 10, {"level0Maps"}},
        {3, 1, 9, {"level1Maps"}},
        {4, 0, 8, {"level2Maps"}},
        {5, 0, 8, {"level3Maps"}},
        {6, 2, 10, {"level4Maps", "level3Maps"}},
        {7, 0, 8, {"level4Maps"}},
        {8, 1, 9, {"level5Maps", "level4Maps"}},
        {9, 0, 8, {"level5Maps"}},
        {10, 2, 10, {"level6Maps", "level5Maps"}},
        {11, 2, 10, {"level6Maps"}},
        {40, 0, 8, {"level6Maps"}},
        // The bonus castle: three chunks of its own pool on any level.
        {1, 3, 3, {"bonusMaps"}},
        {7, 3, 3, {"bonusMaps"}},
        {12, 3, 3, {"bonusMaps"}},
        // Out of range (an edited store): levels below 1 build like level 1; castleLevel 9 just
        // asks for more chunks, a negative one for none.
        {0, 0, 7, {"level00Maps"}},
        {-3, 1, 8, {"level00Maps"}},
        {2, 9, 17, {"level0Maps"}},
        {2, -20, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " castle " + std::to_string(c.castleLevel));
        gs->level = c.level;
        gs->castleLevel = c.castleLevel;
        Build();
        auto chunks = Chunks();
        EXPECT_EQ(chunks.size(), c.chunks);
        for (auto* ch : chunks) {
            std::string pool = ch->name().substr(0, ch->name().find('_'));
            EXPECT_TRUE(c.pools.count(pool)) << ch->name();
        }
    }
}

TEST_F(LevelFixture, CoinLevelsUseBothPoolsAndSurviveAnEmptyOne) {
    // Level 8 tosses a coin per chunk: over a few builds both pools show up.
    gs->level = 8;
    std::set<std::string> seen;
    for (int b = 0; b < 6; ++b) {
        Build();
        for (auto* c : Chunks())
            seen.insert(c->name());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"level5Maps_short", "level4Maps_short"}));

    // Level 6 with an empty level3Maps: its draws give index 0 of nothing, so those chunks are
    // missing, and the build goes on with the level4Maps chunks.
    gs->level = 6;
    gs->level3Maps.clear();
    Build();
    auto chunks = Chunks();
    EXPECT_LT(chunks.size(), 8u);
    for (auto* c : chunks)
        EXPECT_EQ(c->name(), "level4Maps_short");
    ASSERT_NE(EndPiece(), nullptr);
}

TEST_F(LevelFixture, RebuildingTheSameLevelDrawsANewSequence) {
    std::vector<fx::Obj> pool;
    for (int i = 0; i < 6; ++i)
        pool.push_back(Chunk("c" + std::to_string(i), 1));
    gs->level00Maps = pool;
    auto names = [&] {
        std::vector<std::string> n;
        for (auto* c : Chunks())
            n.push_back(c->name());
        return n;
    };
    Build();
    auto first = names();
    Build();
    EXPECT_NE(names(), first);
}

TEST_F(LevelFixture, EndPieceByLevelAndBonusCastle) {
    struct Case {
        int level, castleLevel;
        const char* end;
    };
    const Case cases[] = {{1, 0, "end_level00End"},  {2, 1, "end_level0End"},   {3, 0, "end_level1End"},
                          {4, 2, "end_level2End"},   {5, 0, "end_level3End"},   {6, 0, "end_level4End"},
                          {7, 0, "end_level5End"},   {8, 0, "end_level6End"},   {25, 1, "end_level6End"},
                          {1, 3, "end_bonusFinish"}, {9, 3, "end_bonusFinish"}, {-2, 0, "end_level00End"}};
    for (const Case& c : cases) {
        gs->level = c.level;
        gs->castleLevel = c.castleLevel;
        Build();
        ASSERT_NE(EndPiece(), nullptr) << c.level;
        EXPECT_EQ(EndPiece()->name(), c.end) << "level " << c.level << " castle " << c.castleLevel;
    }
}

// --- the castle ---

int ActiveParts(fx::GameObject* castle) {
    int n = 0;
    for (auto& p : castle->GetBehaviour<CastleController>()->parts)
        n += p->activeSelf() ? 1 : 0;
    return n;
}

int FireBalls(fx::GameObject* castle) {
    int n = 0;
    for (fx::GameObject* c : castle->children())
        if (auto* cc = c->GetBehaviour<CannonController>()) n += cc->fireBall ? 1 : 0;
    return n;
}

TEST_F(LevelFixture, WonCastleIsReplacedWithPartsAndFireBallsByCastleNumber) {
    struct Case {
        int baseLevel, parts, cannons;
        int activeParts, fireBalls;
    };
    const Case cases[] =
        {
            {1, 12, 4, 1, 0},   {7, 12, 4, 7, 0},   {8, 12, 4, 8, 1},   {14, 12, 4, 12, 1},
            {15, 12, 4, 12, 2}, {25, 12, 4, 12, 2}, {26, 12, 4, 12, 3}, {60, 12, 4, 12, 3},
            {9, 5, 4, 5, 1},                       // a template with fewer parts than the castle number
            {30, 12, 2, 12, 2},                    // fewer cannons than fire balls asked for
            {0, 12, 4, 0, 0},   {-4, 12, 4, 0, 0}, // out-of-range castle numbers
        };
    for (const Case& c : cases) {
        SCOPED_TRACE("castle " + std::to_string(c.baseLevel));
        gs->castleBase = Castle("castleBase", c.parts, c.cannons);
        gs->baseLevel = c.baseLevel;
        gs->castleLevel = 0;
        ch->gameWon = true;
        ch->castlePlayerEnemyKill = 3;
        Build();
        auto castles = scene.FindGameObjectsWithTag("Castle");
        ASSERT_EQ(castles.size(), 1u);
        fx::GameObject* castle = castles[0];
        EXPECT_EQ(castle->position(), fx::Vec3(0, 0, static_cast<float>(gs->startSize + 45)));
        EXPECT_EQ(ActiveParts(castle), c.activeParts);
        EXPECT_EQ(gs->castleEnemyCount, c.activeParts);
        EXPECT_EQ(FireBalls(castle), c.fireBalls);
        EXPECT_EQ(ch->castlePlayerEnemyKill, 0);
        EXPECT_FALSE(ch->gameWon);
        EXPECT_EQ(ch->castle.get(), castle->child(0));
        EXPECT_EQ(ch->toExplodePos.get(), castle->child(1));
        EXPECT_EQ(ch->cagePos.get(), castle->child(3));
        // The template itself keeps its parts inactive for the next castle.
        EXPECT_FALSE(gs->castleBase->GetBehaviour<CastleController>()->parts[0]->activeSelf());
    }
}

TEST_F(LevelFixture, FireBallsGoToTheNewCastleOnlyWhenTheOldOneIsStillThere) {
    // Two wins in one frame: the first castle is only marked for removal when the second is placed,
    // and its cannons come first in the tag search.
    gs->baseLevel = 1;
    ch->gameWon = true;
    gs->GenerateMap();
    fx::GameObject* first = scene.FindWithTag("Castle");
    gs->baseLevel = 15;
    ch->gameWon = true;
    gs->GenerateMap();
    auto castles = scene.FindGameObjectsWithTag("Castle");
    ASSERT_EQ(castles.size(), 2u);
    EXPECT_EQ(FireBalls(first), 0);
    EXPECT_EQ(FireBalls(castles[1]), 2);
    scene.Frame(1.0 / 60);
    EXPECT_EQ(scene.FindGameObjectsWithTag("Castle").size(), 1u);
}

TEST_F(LevelFixture, BonusCastleHasNoEnemiesToBeat) {
    gs->castleLevel = 3;
    gs->baseLevel = 30;
    gs->castleEnemyCount = 7;
    ch->gameWon = true;
    fx::Obj oldCage = ch->cagePos;
    Build();
    fx::GameObject* castle = scene.FindWithTag("Castle");
    ASSERT_NE(castle, nullptr);
    EXPECT_EQ(castle->name(), "bonusCastle");
    EXPECT_EQ(gs->castleEnemyCount, 0);
    EXPECT_EQ(ch->castlePlayerEnemyKill, 0);
    EXPECT_EQ(FireBalls(castle), 0);
    EXPECT_EQ(ch->castle.get(), castle->child(0));
    EXPECT_TRUE(ch->cagePos == oldCage); // the bonus castle has no cage
}

TEST_F(LevelFixture, RetryKeepsTheDamagedCastleAndItsKills) {
    gs->baseLevel = 6;
    ch->gameWon = true;
    Build();
    fx::GameObject* castle = scene.FindWithTag("Castle");
    ASSERT_NE(castle, nullptr);
    // The failed attempt: 4 of 6 enemies killed, one part blown away, the girl sad.
    ch->castlePlayerEnemyKill = 4;
    castle->GetBehaviour<CastleController>()->parts[2]->SetActive(false);
    fx::GameObject* girl = scene.CreateObject("girl", castle->child(3));
    girl->setTag("Princess");
    girl->Add<fx::Animator>().SetBool("fail", true);
    // The retry builds a track of another length: the castle moves along.
    gs->level = 2;
    gs->castleLevel = 2;
    Build();
    ASSERT_EQ(scene.FindGameObjectsWithTag("Castle"), std::vector<fx::GameObject*>{castle});
    EXPECT_EQ(castle->position().z, static_cast<float>(gs->startSize + 45));
    EXPECT_EQ(ActiveParts(castle), 5);
    EXPECT_EQ(gs->castleEnemyCount, 6);
    EXPECT_EQ(ch->castlePlayerEnemyKill, 4);
    EXPECT_FALSE(girl->Get<fx::Animator>()->GetBool("fail"));
}

TEST_F(LevelFixture, LastShortChunkAtEightyPutsEndAt115AndCastleAt160) {
    ch->gameWon = true;
    Build();
    ASSERT_EQ(Centres(Chunks()).back(), 80);
    EXPECT_EQ(EndPiece()->position().z, 115);
    EXPECT_EQ(scene.FindWithTag("Castle")->position().z, 160);
}

TEST_F(LevelFixture, EnemyAreaMarkersFollowTheAreaUpgrade) {
    // An enemy group: the enemy sits two levels below the group, whose child 1 is its area marker.
    fx::GameObject* chunk = gs->level00Maps[0].get();
    fx::GameObject* group = scene.CreateTemplate("group", chunk);
    fx::GameObject* holder = scene.CreateTemplate("holder", group);
    scene.CreateTemplate("area", group);
    scene.CreateTemplate("enemy", holder)->setTag("Enemy");
    ch->areaOfEffect = 10;
    Build();
    for (fx::GameObject* e : scene.FindGameObjectsWithTag("Enemy"))
        EXPECT_EQ(e->parent()->parent()->child(1)->localScale(), fx::Vec3(1.0f)) << "0.8 + 0.02 x 10";
    EXPECT_EQ(scene.FindGameObjectsWithTag("Enemy").size(), 7u);
}

// --- theme ---

fx::Color C(int r, int g, int b) {
    return fx::Color{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
                     255};
}

TEST_F(LevelFixture, ThemeColoursSplashWaterAndSkyPerLevel) {
    struct Case {
        int level;
        fx::Color track, obstacle;
        int splash;
        fx::Color water, shallow;
        const char* sky;
    };
    const fx::Color w0 = C(99, 219, 63), s0 = C(255, 234, 194), w1 = C(68, 207, 255), s1 = C(181, 255, 254),
                    w2 = C(255, 218, 68), s2 = C(255, 150, 110), w3 = C(151, 84, 200), s3 = C(204, 113, 212),
                    w4 = C(200, 84, 115), s4 = C(255, 227, 189);
    const Case cases[] = {
        {1, C(245, 106, 49), C(254, 208, 0), 0, w1, s1, "level1Material"},
        {2, C(245, 106, 49), C(178, 35, 253), 0, w2, s2, "level2Material"},
        {3, C(255, 204, 0), C(178, 35, 253), 3, w3, s3, "level3Material"},
        {4, C(245, 49, 131), C(89, 227, 180), 1, w4, s4, "level4Material"},
        {5, C(255, 204, 0), C(214, 95, 34), 3, w0, s0, "level5Material"},
        {6, C(245, 49, 71), C(255, 204, 0), 4, w1, s1, "level1Material"},
        {7, C(255, 204, 0), C(178, 35, 253), 3, w2, s2, "level2Material"},
        {8, C(49, 245, 137), C(255, 204, 0), 5, w3, s3, "level3Material"},
        {9, C(245, 49, 71), C(255, 204, 0), 4, w4, s4, "level4Material"},
        {10, C(245, 49, 131), C(89, 227, 180), 1, w0, s0, "level5Material"},
        {11, C(49, 245, 137), C(255, 204, 0), 5, w1, s1, "level1Material"},
        {12, C(245, 106, 49), C(255, 204, 0), 0, w2, s2, "level2Material"},
        {23, C(245, 106, 49), C(255, 204, 0), 0, w3, s3, "level3Material"},
        {0, C(245, 106, 49), C(254, 208, 0), 0, w0, s0, "level5Material"},
        {-3, C(245, 106, 49), C(254, 208, 0), 0, w2, s2, "level2Material"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        gs->level = c.level;
        gs->castleLevel = 0;
        Build();
        EXPECT_EQ(gs->materialColor->GetColor("_Color"), c.track);
        EXPECT_EQ(gs->obstacleMaterial->GetColor("_Color"), c.obstacle);
        for (fx::GameObject* fx : {gs->splash.get(), gs->splashCastle.get()})
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(fx->child(i)->activeSelf(), i == c.splash) << fx->name() << i;
        EXPECT_EQ(gs->waterMaterial->GetColor("_WaterColor"), c.water);
        EXPECT_EQ(gs->waterMaterial->GetColor("_WaterShallowColor"), c.shallow);
        ASSERT_NE(scene.sky, nullptr);
        EXPECT_EQ(scene.sky->name(), c.sky);
    }
}

TEST_F(LevelFixture, BonusCastleKeepsTheLevelsColoursButSetsWaterAndSky) {
    gs->level = 4;
    Build();
    gs->level = 5; // as if the level had moved on without an ordinary build
    gs->castleLevel = 3;
    Build();
    EXPECT_EQ(gs->materialColor->GetColor("_Color"), C(245, 49, 131));
    EXPECT_EQ(gs->obstacleMaterial->GetColor("_Color"), C(89, 227, 180));
    EXPECT_TRUE(gs->splash->child(1)->activeSelf());
    EXPECT_EQ(scene.sky->name(), "level5Material");
    EXPECT_EQ(gs->waterMaterial->GetColor("_WaterColor"), C(99, 219, 63));
}

TEST_F(LevelFixture, SettlingSequencesRepeatTheSkyClearSkipAndSeatThePelvis) {
    fx::GameObject* pelvis = scene.CreateObject("pelvis");
    pelvis->setPosition(fx::Vec3(3, 2, 1));
    ch->rigPelvis = fx::Obj(pelvis);
    gs->skipped = true;
    gs->level = 3;
    gs->GenerateMap();
    scene.sky = nullptr; // something changed the sky during the first frame
    auto seconds = [&](double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i)
            scene.Frame(1.0 / 60);
    };
    seconds(0.2);
    ASSERT_NE(scene.sky, nullptr);
    EXPECT_EQ(scene.sky->name(), "level3Material");
    EXPECT_EQ(pelvis->position(), fx::Vec3(0));
    EXPECT_TRUE(gs->skipped);
    seconds(1.7);
    EXPECT_TRUE(gs->skipped);
    seconds(0.2);
    EXPECT_FALSE(gs->skipped);
}

} // namespace
} // namespace flowtest

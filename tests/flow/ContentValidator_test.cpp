// The content validator: the shipped content passes; each kind of breakage the level build cannot
// live with is refused with a message naming the file and the object.
#include "game/GameModule.h"
#include "game/flow/ContentValidator.h"
#include "game/flow/GameSetup.h"
#include "platform/core/ContentLoader.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the content validator over content read from disk and compares the messages it returns.
// Each test registers the game, loads a folder into a new scene and passes both scene and folder
// to ValidateContent. The shipped content must give no message; a copy of it with chunks cut out
// of the pools must give exactly the expected ones. The last test writes a tiny content set from
// JSON fragments, breaks one thing per case and looks for the message about it.
TEST(ContentValidator, ShippedContentPasses) {
    game::RegisterGame();
    fx::Scene scene;
    fx::ContentLoader loader(scene);
    const std::string dir = std::string(FENDRIX_SOURCE_DIR) + "/content";
    ASSERT_TRUE(loader.LoadDirectory(dir)) << loader.ErrorText();
    EXPECT_EQ(ValidateContent(scene, dir), std::vector<std::string>{});
    // Every pool offers at least four chunks, short and long ones mixed.
    GameSetup* gs = scene.Find("GameSetup")->GetBehaviour<GameSetup>();
    for (const auto* pool :
         {&gs->level00Maps, &gs->level0Maps, &gs->level1Maps, &gs->level2Maps, &gs->level3Maps,
          &gs->level4Maps, &gs->level5Maps, &gs->level6Maps, &gs->bonusMaps}) {
        EXPECT_GE(pool->size(), 4u);
        std::set<float> lengths;
        // The forward scale is the chunk's length. Collected in a set and compared for equality,
        // it demands that both lengths occur and that no other does: a pool of four short chunks
        // gives {1} and fails.
        for (const fx::Obj& t : *pool)
            lengths.insert(t->localScale().z);
        EXPECT_EQ(lengths, (std::set<float>{1, 3}));
    }
}

TEST(ContentValidator, RefusesPoolsThatLeaveAnObstacleOffEveryTrack) {
    // The shipped content with chunks taken out of the pools: what only they placed is refused, and
    // so is each chunk itself, which no pool places any more.
    struct Case {
        std::vector<std::string> dropped; // chunks taken out of every pool
        std::vector<std::string> refused; // "file: /template: ..." beginnings expected
    };
    // A dropped chunk is refused itself, and an obstacle is refused once its last chunk is gone.
    // The first case therefore gives 1 + 3 messages and the second 3 + 3. The third keeps
    // l2_long2_stripes, which still places the ice cream and the ball pair, so only the hammer
    // joins its two chunks.
    const Case cases[] = {
        {{"l4_short1_pillars", "l5_short1_arch", "l6_short1_curbs"},
         {"templates/obstacles.json: /ballZone: carries a BallDontTouchController",
          "templates/chunks_level4.json: /l4_short1_pillars: carries",
          "templates/chunks_level5.json: /l5_short1_arch: carries",
          "templates/chunks_level6.json: /l6_short1_curbs: carries"}},
        // The ice cream stands in three chunks (one of them the cannon's, in its bullets' reach;
        // the ball pair is only there).
        {{"l2_long3_pillars", "l5_long3_pillars", "l2_long2_stripes"},
         {"templates/obstacles.json: /iceCream: carries a DondurmaController",
          "templates/obstacles.json: /ballPair: carries a BallScalerController",
          "templates/obstacles.json: /hammerUpDown: carries a HammerUpDownController",
          "templates/chunks_level2.json: /l2_long3_pillars: carries",
          "templates/chunks_level2.json: /l2_long2_stripes: carries",
          "templates/chunks_level5.json: /l5_long3_pillars: carries"}},
        {{"l2_long3_pillars", "l5_long3_pillars"},
         {"templates/obstacles.json: /hammerUpDown: carries a HammerUpDownController",
          "templates/chunks_level2.json: /l2_long3_pillars: carries",
          "templates/chunks_level5.json: /l5_long3_pillars: carries"}},
        // The ball zone is also in level5Maps and level6Maps: one chunk less leaves it on a track.
        {{"l4_short1_pillars"}, {"templates/chunks_level4.json: /l4_short1_pillars: carries"}},
    };
    const fs::path shipped = fs::path(FENDRIX_SOURCE_DIR) / "content";
    for (const Case& c : cases) {
        // The process id keeps test processes running at the same time out of each other's folder;
        // the cases of one process use the same folder in turn.
        const fs::path dir =
            fs::temp_directory_path() / ("fendrix_validator_pools_" + std::to_string(::getpid()));
        // The folder must be gone before the copy: fs::copy with only the recursive option throws
        // when a file already exists at the target.
        fs::remove_all(dir);
        fs::copy(shipped, dir, fs::copy_options::recursive);
        const fs::path game = dir / "scene" / "1" / "00_game.json";
        std::string text;
        {
            // The inner block closes the input file before the same path is opened for writing
            // below.
            std::ifstream in(game);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        for (const std::string& chunk : c.dropped) {
            // The quotes are part of the search text, so a chunk whose name merely begins with
            // this one is not matched.
            const std::string ref = "\"template:" + chunk + "\"";
            const std::size_t at = text.find(ref);
            ASSERT_NE(at, std::string::npos) << chunk << " is not in a pool";
            // Drop the entry and the comma that joins it to the next one (or the one before it).
            std::size_t begin = at, end = at + ref.size();
            // Looks past blanks and line breaks on both sides of the entry for its neighbours in
            // the array. With ["template:a", "template:b"], dropping a takes the comma after it
            // and dropping b the comma before it; an entry that stands alone has neither, and []
            // remains.
            const std::size_t next = text.find_first_not_of(" \n", end);
            const std::size_t before = text.find_last_not_of(" \n", at - 1);
            if (text[next] == ',')
                end = next + 1;
            else if (text[before] == ',')
                begin = before;
            text.erase(begin, end - begin);
            // Only one occurrence was erased. A chunk listed a second time would still be placed
            // and would not be refused, so the case stops here instead of failing later with a
            // puzzling message count.
            ASSERT_EQ(text.find(ref), std::string::npos) << chunk << " in two pools";
        }
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before the loader reads it.
        std::ofstream(game) << text;

        // The local path called game does not get in the way: a name in front of :: is looked up
        // among namespaces and types only.
        game::RegisterGame();
        fx::Scene scene;
        fx::ContentLoader loader(scene);
        ASSERT_TRUE(loader.LoadDirectory(dir.string())) << loader.ErrorText();
        const std::vector<std::string> out = ValidateContent(scene, dir.string());
        // The messages are already held in out, so the folder can go before the checks, and a
        // failed check leaves nothing behind.
        fs::remove_all(dir);
        // The equal count together with the search for each expected beginning rules out surplus
        // messages as well as missing ones.
        EXPECT_EQ(out.size(), c.refused.size()) << ::testing::PrintToString(out);
        for (const std::string& want : c.refused) {
            bool found = false;
            // rfind with position 0 can only match at the start, which makes this a test for the
            // beginning of the message.
            for (const std::string& m : out) found = found || m.rfind(want, 0) == 0;
            EXPECT_TRUE(found) << "no message beginning \"" << want << "\" in "
                               << ::testing::PrintToString(out);
        }
        for (const std::string& m : out)
            EXPECT_NE(m.find("never appears on a track"), std::string::npos) << m;
    }
}

// A sound little content set, written to a folder; each case breaks one thing in it.
std::string Chunk(const std::string& name, const std::string& scale, const std::string& tag = "\"Map\"") {
    // scale and tag are pasted in as raw JSON, so a tag has to bring its own quotes.
    // Chunk("shortA", "[1, 1, 1]") gives {"name": "shortA", "tag": "Map", "scale": [1, 1, 1]}.
    return R"({"name": ")" + name + R"(", "tag": )" + tag + R"(, "scale": )" + scale + "}";
}

// A track end with its two triggers. speedDown = false leaves the second one out, and downZ moves
// it along the track: 0 is accepted, 10 is the late jump that gets refused.
std::string End(const std::string& name, bool speedDown = true, float downZ = 0) {
    std::string s = R"({"name": ")" + name + R"(", "tag": "Map", "children": [
        {"name": "up", "tag": "speedUp", "position": [0, 1, -24], "collider": {"isTrigger": true}})";
    if (speedDown)
        s += R"(, {"name": "down", "tag": "speedDown", "position": [0, 1, )" + std::to_string(downZ) +
             R"(], "collider": {"isTrigger": true}})";
    return s + "]}";
}

// The children stand for the colour variants, and only their number matters here: six are
// accepted, five are refused.
std::string Splash(const std::string& name, int variants) {
    std::string s = R"({"name": ")" + name + R"(", "children": [)";
    for (int i = 0; i < variants; ++i) s += std::string(i ? ", " : "") + R"({"name": "v"})";
    return s + "]}";
}

// Builds the castle template with the given number of parts and cannons; 10 and 3 are accepted, 9
// or 2 are refused. The cage comes last among the children, so leaving it out does not shift the
// others. girl has no effect without a cage.
std::string CastleBase(int parts, int cannons, bool cage = true, bool girl = true, const char* tag = "Castle",
                       bool emptySlot = false) {
    std::string ps, refs, cs;
    for (int i = 0; i < parts; ++i) {
        ps += std::string(i ? ", " : "") + R"({"name": "p", "active": false})";
        // All parts have the same name, so the references pick them by index. emptySlot turns
        // reference 4 into null and needs at least five parts to show; its case asks for 11, which
        // leaves ten set, so the number of parts is not what gets refused.
        refs += std::string(i ? ", " : "") +
                (emptySlot && i == 4 ? std::string("null") : "\"./body/parts/#" + std::to_string(i) + "\"");
    }
    for (int i = 0; i < cannons; ++i)
        cs += std::string(i ? ", " : "") +
              R"({"name": "c", "tag": "bigCannon", "behaviours": {"CannonController": {}}})";
    // Children: 0 aim, 1 blast point, 2 the body with parts and cannons, 3 the cage.
    return R"({"name": "castleBase", "tag": ")" + std::string(tag) +
           R"(", "children": [{"name": "aim"}, {"name": "blast", "position": [0, 1, -10]},
        {"name": "body", "children": [{"name": "parts", "children": [)" +
           ps + R"(]}, {"name": "cannons", "children": [)" + cs + R"(]}]})" +
           (cage ? (girl ? R"(, {"name": "cage", "children": [{"name": "girl", "tag": "Princess"}]})"
                         : R"(, {"name": "cage"})")
                 : "") +
           R"(], "behaviours": {"CastleController": {"parts": [)" +
           refs + "]}}}";
}

// The fragments from which a content folder is written. The defaults make a sound set, and a case
// replaces a single member, so what the validator then reports comes from that change.
struct Content {
    std::string shortChunk = Chunk("shortA", "[1, 1, 1]");
    std::string longChunk = Chunk("longA", "[1, 1, 3]");
    std::string end = End("endA");
    std::string castle = CastleBase(10, 3);
    std::string splashCastle = Splash("splashCastle", 6);
    bool emptyBonusPool = false;

    // Creates the folder with all its parents, so the caller may delete it beforehand. Each file
    // is written by a temporary stream that closes with its statement, which leaves the folder
    // ready to load on return.
    void Write(const fs::path& dir) const {
        fs::create_directories(dir / "templates");
        fs::create_directories(dir / "scene");
        std::ofstream(dir / "templates" / "chunks.json")
            << "{\"templates\": [" << shortChunk << ", " << longChunk << "]}";
        std::ofstream(dir / "templates" / "ends.json") << "{\"templates\": [" << end << "]}";
        std::ofstream(dir / "templates" / "effects.json")
            << "{\"templates\": [" << Splash("splash", 6) << ", " << splashCastle << "]}";
        // The bonus castle has just its first two children, with no body, parts or cage. The sound
        // case passes with it, so the demands made on castleBase do not hold for this template.
        std::ofstream(dir / "templates" / "castles.json")
            << "{\"templates\": [" << castle
            << R"(, {"name": "bonusCastle", "tag": "Castle", "children": [{"name": "aim"}, {"name": "blast"}]}]})";
        // The smallest mix that passes, one short and one long chunk. The pools share it, so a
        // broken chunk is reached through each of them.
        std::string pool = R"(["template:shortA", "template:longA"])";
        std::string gs = R"({"objects": [{"name": "GameSetup", "behaviours": {"GameSetup": {)";
        // Every entry ends with a comma, here and in the loop below. That is valid only because
        // the castle entries are appended last and close the object without one.
        for (const char* p : {"level00Maps", "level0Maps", "level1Maps", "level2Maps", "level3Maps",
                              "level4Maps", "level5Maps", "level6Maps"})
            gs += "\"" + std::string(p) + "\": " + pool + ", ";
        // Written apart from the other pools so that a case can empty this one alone.
        gs += "\"bonusMaps\": " + std::string(emptyBonusPool ? "[]" : pool) + ", ";
        for (const char* e : {"level00End", "level0End", "level1End", "level2End", "level3End", "level4End",
                              "level5End", "level6End", "bonusFinish"})
            gs += "\"" + std::string(e) + "\": \"template:endA\", ";
        gs += R"("splash": "template:splash", "splashCastle": "template:splashCastle", )";
        gs += R"("castleBase": "template:castleBase", "bonusCastle": "template:bonusCastle"}}}]})";
        std::ofstream(dir / "scene" / "00_game.json") << gs;
    }
};

std::vector<std::string> Validate(const Content& c, const std::string& caseName) {
    const fs::path dir = fs::temp_directory_path() / ("fendrix_validator_" + caseName);
    fs::remove_all(dir);
    c.Write(dir);
    game::RegisterGame();
    fx::Scene scene;
    fx::ContentLoader loader(scene);
    // The broken sets must load too, since refusing them is the validator's work and not the
    // loader's. EXPECT is used because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_TRUE(loader.LoadDirectory(dir.string())) << loader.ErrorText();
    auto out = ValidateContent(scene, dir.string());
    fs::remove_all(dir);
    return out;
}

// Each case starts from the sound set and makes one change to it. The validator may report other
// things as well, so a case passes as soon as one message fits.
TEST(ContentValidator, RefusesWhatBreaksTheLevelBuild) {
    struct Case {
        const char* name;
        std::function<void(Content&)> breakIt;
        const char* file;   // expected in the message
        const char* object; // expected in the message
        const char* what;
    };
    // The first case changes nothing, and its empty what asks for no message at all. It is the
    // baseline: without it, a fault in the generated set itself could pass for the breakage of a
    // later case.
    const Case cases[] = {
        {"sound", [](Content&) {}, "", "", ""},
        {"scale2", [](Content& c) { c.longChunk = Chunk("longA", "[1, 1, 2]"); }, "templates/chunks.json",
         "/longA", "forward scale 2"},
        {"untagged", [](Content& c) { c.shortChunk = Chunk("shortA", "[1, 1, 1]", "\"Untagged\""); },
         "templates/chunks.json", "/shortA", "not tagged \"Map\""},
        {"emptypool", [](Content& c) { c.emptyBonusPool = true; }, "scene/00_game.json", "/GameSetup",
         "bonusMaps is an empty pool"},
        {"nocage", [](Content& c) { c.castle = CastleBase(10, 3, false); }, "templates/castles.json",
         "/castleBase", "no child 3"},
        {"fewparts", [](Content& c) { c.castle = CastleBase(9, 3); }, "templates/castles.json", "/castleBase",
         "9 parts"},
        {"fewcannons", [](Content& c) { c.castle = CastleBase(10, 2); }, "templates/castles.json",
         "/castleBase", "2 \"bigCannon\""},
        {"nospeeddown", [](Content& c) { c.end = End("endA", false); }, "templates/ends.json", "/endA",
         "no \"speedDown\" trigger"},
        {"emptyslot", [](Content& c) { c.castle = CastleBase(11, 3, true, true, "Castle", true); },
         "templates/castles.json", "/castleBase", "castle part 4 is not set"},
        {"untaggedcastle", [](Content& c) { c.castle = CastleBase(10, 3, true, true, "Untagged"); },
         "templates/castles.json", "/castleBase", "not tagged \"Castle\""},
        {"nogirl", [](Content& c) { c.castle = CastleBase(10, 3, true, false); }, "templates/castles.json",
         "/castleBase", "holds no \"Princess\""},
        {"fivesplashes", [](Content& c) { c.splashCastle = Splash("splashCastle", 5); }, "templates/effects.json",
         "/splashCastle", "5 colour variants"},
        {"latejump", [](Content& c) { c.end = End("endA", true, 10); }, "templates/ends.json", "/endA/down",
         "within 30.5 of the castle's blast point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that breakages do not add up.
        Content content;
        c.breakIt(content);
        auto msgs = Validate(content, c.name);
        if (std::string(c.what).empty()) {
            EXPECT_EQ(msgs, std::vector<std::string>{});
            continue;
        }
        // Has to stop the test when the list is empty, because the failure text below reads
        // msgs[0].
        ASSERT_FALSE(msgs.empty());
        bool found = false;
        // File, object and reason must all stand in the same message; three messages with one of
        // them each do not count.
        for (const std::string& m : msgs)
            found = found || (m.find(c.file) != std::string::npos && m.find(c.object) != std::string::npos &&
                              m.find(c.what) != std::string::npos);
        EXPECT_TRUE(found) << msgs[0];
    }
}

} // namespace

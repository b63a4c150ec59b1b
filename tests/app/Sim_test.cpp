// The simulator as a user meets it: the command line, its errors, and determinism.
#include "tests/support/Process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// What one run leaves behind, with standard output and standard error kept apart, so that a test
// can parse the dump without messages mixed in. A status that is not a normal exit gives code -1,
// which matches neither the 0 nor the 2 the tests ask for.
struct SimRun {
    int code;
    std::string out, err;
};

/// Runs `fendrix ARGS`.
SimRun Fendrix(const std::string& args) {
    // Each call uses the same stderr.txt: the shell's 2> empties it when the next run starts. The
    // text is therefore copied into the result before the return, and runs must follow one
    // another, not overlap.
    fs::path dir = fs::path(fxtest::ScratchDir("sim"));
    fs::create_directories(dir);
    std::string errFile = (dir / "stderr.txt").string();
    // The shell splits args into words, so a path with a space in it would need its own quotes.
    // popen with "r" pipes standard output only, which is why standard error goes through a file.
    std::string cmd = std::string(FENDRIX_BINARY) + " " + args + " 2>" + errFile;
    SimRun r{0, "", ""};
    FILE* p = ::popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    std::size_t n;
    // The pipe is read to its end before pclose: a dump larger than the pipe's buffer would
    // otherwise leave the program blocked while writing. Appending exactly n bytes keeps a short
    // last block right.
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    // pclose waits for the command to end, so the stderr file is complete when it is read below.
    // It returns a wait status, not the exit code, hence the macros on the next line.
    int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
}

/// Runs `fendrix sim ARGS`.
SimRun Sim(const std::string& args) {
    return Fendrix("sim " + args);
}

// Writes text to a file in the scratch folder that the runs share and returns its path. An older
// file of that name is replaced, and the unnamed stream closes at the end of its statement, so the
// text is on disk before a run opens it.
fs::path TempFile(const std::string& name, const std::string& text) {
    fs::path dir = fs::path(fxtest::ScratchDir("sim"));
    fs::create_directories(dir);
    fs::path p = dir / name;
    std::ofstream(p) << text;
    return p;
}

TEST(SimCommandLine, BadInputGetsAClearErrorAndNonZeroExit) {
    struct Case {
        std::string args;
        std::string expect;
    };
    const std::string badLine =
        TempFile("bad.jsonl", "{\"frame\": 1, \"pointer\": \"down\", \"x\": 1, \"y\": 2}\n"
                              "\n{\"frame\": 2, \"pointer\": \"wiggle\", \"x\": 1, \"y\": 2}\n")
            .string();
    // The object is never closed, so the line is not JSON although it starts like a good one.
    const std::string notJson = TempFile("notjson.jsonl", "{\"frame\": 3\n").string();
    // This script is well formed; what is wrong is the button it names. Whether an element is
    // active shows only when the press is played at frame 2, so its case runs for 5 frames.
    const std::string noElem =
        TempFile("noelem.jsonl", "{\"frame\": 2, \"press\": \"noSuchButton\"}\n").string();
    const std::string badAd = TempFile("badad.jsonl", "{\"frame\": 2, \"ad\": \"maybe\"}\n").string();
    const Case cases[] = {
        {"--no-such-option", "--no-such-option"},
        {"--script /no/such/file.jsonl", "cannot read script"},
        {"--script " + badLine, "bad.jsonl:3: unknown pointer action \"wiggle\""},
        {"--script " + notJson, "notjson.jsonl:1: not a JSON object"},
        {"--script " + noElem + " --frames 5", "no active UI element \"noSuchButton\""},
        {"--script " + badAd, "unknown ad outcome \"maybe\""},
        {"--screen 12", "--screen must be WxH"},
        {"--dump-every 10", "--dump-every needs --dump"},
    };
    // Only a part of the message is looked for, so the words around it may change without breaking
    // the test.
    for (const Case& c : cases) {
        SimRun r = Sim(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.args << "\nstderr: " << r.err;
    }
}

// Every usage error exits 2 with one plain line (never CLI11's own codes, 105 or 109, nor its
// ranges up to 1.8e308); help is not an error.
TEST(SimCommandLine, UsageErrorsExitTwoInPlainWords) {
    struct Case {
        std::string args;
        std::string expect;
    };
    // These go to Fendrix and not to Sim, so each case names its own mode: "sim", "bench", or none
    // for the window mode. 2147483647 is the largest 32-bit int, so 3000000000 is out of range,
    // while 1e9 would fit but is not written as a whole number.
    const Case cases[] = {
        {"sim --no-such-option", "fendrix: unknown option or argument: --no-such-option"},
        {"bogus", "fendrix: unknown option or argument: bogus"},
        {"sim --frames -1", "fendrix: --frames must be a whole number from 0 to 2147483647, not \"-1\""},
        {"sim --frames ten", "fendrix: --frames must be a whole number from 0 to 2147483647, not \"ten\""},
        {"sim --frames 1e9", "not \"1e9\""},
        {"sim --frames 3000000000", "not \"3000000000\""},
        {"sim --frames", "fendrix: --frames needs a value"},
        {"sim --dump-every 0 --dump -", "fendrix: --dump-every must be a whole number from 1 to 2147483647"},
        {"sim --seed -3", "fendrix: --seed must be a whole number from 0 up, not \"-3\""},
        {"bench", "fendrix: \"bench\" needs the name of a benchmark: physics"},
        {"bench physics --frames 0", "fendrix: --frames must be a whole number from 1"},
        {"--script /no/such/file --screenshot x.png", "cannot read \"/no/such/file\": no such file"},
        {"--window 960 --screenshot x.png", "fendrix: --window must be WxH in pixels, each from 180 to 8192"},
        {"--window 120x540 --screenshot x.png", "not \"120x540\""},
        {"--window 960x540x2 --screenshot x.png", "not \"960x540x2\""},
        {"--window 9000x540 --screenshot x.png", "not \"9000x540\""},
        {"--window -960x540 --screenshot x.png", "not \"-960x540\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        SimRun r = Fendrix(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        // The largest double prints with e+308 at its end, so this catches a range text that shows
        // the limits of the type.
        EXPECT_EQ(r.err.find("e+308"), std::string::npos) << r.err;
        // A usage error leaves standard output empty, so a caller that pipes the dump onward never
        // reads an error as data.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // Help that was asked for goes to standard output, where the errors above leave nothing.
    for (const char* help : {"--help", "sim --help"}) {
        SimRun r = Fendrix(help);
        EXPECT_EQ(r.code, 0) << help;
        EXPECT_NE(r.out.find("--frames"), std::string::npos) << help;
    }
}

// A store that cannot be used: play goes on, standard error says why (unless --quiet), and the
// start screen shows the one-line notice.
TEST(SimCommandLine, AStoreThatCannotBeUsedIsSaidOnStderrAndOnTheStartScreen) {
    const fs::path dir =
        fs::path(fxtest::ScratchDir("sim")) / "prefs-dir";
    fs::create_directories(dir); // a folder where the file should be: it cannot be opened
    // The notice as the JSON dump holds it, with its key and quotes, so that a bare log line with
    // the same words would not match.
    const std::string notice = "\"text\":\"Progress cannot be saved: it is lost when the game ends.\"";
    // A store that cannot be opened is not a usage error: the run still ends with 0 and writes its
    // dump.
    SimRun r = Sim("--prefs " + dir.string() + " --frames 30 --dump -");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("error prefs: cannot open " + dir.string()), std::string::npos) << r.err;
    // The search for the notice starts at the saveNotice element, so an earlier text in the dump
    // cannot satisfy it. The ASSERT must come first: substr throws when it is given npos as its
    // start.
    const auto at = r.out.find("\"saveNotice\":");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(r.out.find(notice, at), std::string::npos) << r.out.substr(at, 300);

    SimRun quiet = Sim("--quiet --prefs " + dir.string() + " --frames 30 --dump -");
    EXPECT_EQ(quiet.code, 0);
    // The path itself contains "prefs", so a message that merely names the store would fail this
    // as well.
    EXPECT_EQ(quiet.err.find("prefs"), std::string::npos) << quiet.err;

    // A store that works: no notice, nothing said.
    const fs::path file = dir.parent_path() / "prefs-ok.sqlite";
    // A file left by an earlier run is removed, so the store is made anew and old progress plays
    // no part.
    fs::remove(file);
    SimRun ok = Sim("--prefs " + file.string() + " --frames 30 --dump -");
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.err.find("prefs"), std::string::npos) << ok.err;
    EXPECT_EQ(ok.out.find(notice), std::string::npos);
}

// The script makes a tap at frames 80 and 81, then a drag from x 270 to x 350 between frames 100
// and 130, so pointer input is part of what must repeat exactly.
TEST(SimCommandLine, SameSeedAndScriptGiveTheSameDump) {
    const std::string script =
        TempFile("run.jsonl", "{\"frame\": 80, \"pointer\": \"down\", \"x\": 270, \"y\": 800}\n"
                              "{\"frame\": 81, \"pointer\": \"up\", \"x\": 270, \"y\": 800}\n"
                              "{\"frame\": 100, \"pointer\": \"down\", \"x\": 270, \"y\": 800}\n"
                              "{\"frame\": 110, \"pointer\": \"move\", \"x\": 350, \"y\": 800}\n"
                              "{\"frame\": 130, \"pointer\": \"up\", \"x\": 350, \"y\": 800}\n")
            .string();
    // Two separate processes with the same arguments: nothing held in memory can pass from the
    // first run to the second.
    SimRun a = Sim("--seed 7 --frames 240 --script " + script + " --dump -");
    SimRun b = Sim("--seed 7 --frames 240 --script " + script + " --dump -");
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    // Two empty outputs would also be equal, so the size is checked before the comparison.
    ASSERT_GT(a.out.size(), 100u);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("\"frame\":240"), std::string::npos);
}

TEST(SimCommandLine, DumpEveryWritesJsonLines) {
    SimRun r = Sim("--frames 30 --dump - --dump-every 10");
    ASSERT_EQ(r.code, 0) << r.err;
    // One JSON object per line, so counting lines counts dumps. If the final state were written
    // again after the periodic dump of frame 30, the count would be 4.
    int lines = 0;
    std::istringstream in(r.out);
    std::string l;
    while (std::getline(in, l))
        if (!l.empty()) ++lines;
    EXPECT_EQ(lines, 3); // frames 10, 20, 30; the final state is the 30th
}

TEST(SimCommandLine, CorruptPrefsFileIsMovedAsideAndPlayStartsFromDefaults) {
    // An SQLite database starts with a fixed header, which this text lacks, so it cannot be opened
    // as one.
    fs::path prefs = TempFile("corrupt.sqlite", "this is not an SQLite file at all, just text............");
    // Files moved aside by earlier runs are deleted first; one left over would make the check
    // below pass even if this run moved nothing. rfind with position 0 tests for a prefix, so
    // whatever follows ".corrupt" in the name does not matter.
    for (auto& e : fs::directory_iterator(prefs.parent_path()))
        if (e.path().filename().string().rfind("corrupt.sqlite.corrupt", 0) == 0) fs::remove(e.path());
    SimRun r = Sim("--frames 10 --prefs " + prefs.string() + " --dump -");
    ASSERT_EQ(r.code, 0) << r.err;
    bool movedAside = false;
    for (auto& e : fs::directory_iterator(prefs.parent_path()))
        if (e.path().filename().string().rfind("corrupt.sqlite.corrupt", 0) == 0) movedAside = true;
    EXPECT_TRUE(movedAside);
    EXPECT_NE(r.out.find("\"level\":1"), std::string::npos);
}

TEST(SimCommandLine, AFirstLaunchMakesTheDataFolderAndKeepsItsProgress) {
    // A new player has no data folder yet: the store inside it is created, not lost.
    const fs::path dir = fs::path(fxtest::ScratchDir("sim_first")) / "nested";
    // The parent goes as well, so the run has to create two levels of folders, not just the last.
    fs::remove_all(dir.parent_path());
    const std::string prefs = (dir / "prefs.sqlite").string();
    SimRun first = Sim("--autoplay --frames 4000 --data-dir " + dir.string() + " --prefs " + prefs);
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_TRUE(fs::exists(prefs));
    // A new process that plays one frame without the bot: it has no time to earn coins, so those
    // in its dump come from the store.
    SimRun again = Sim("--frames 1 --prefs " + prefs + " --dump -");
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out.find("\"myCoin\":0,"), std::string::npos) << "the first castle's coins were not kept";
    fs::remove_all(dir.parent_path());
}

} // namespace

namespace {

// The bot's summary is expected on standard error, which leaves standard output to the dump.
TEST(SimCommandLine, AutoplayWinsTheFirstCastle) {
    // The bot starts the run, plays the first castle of level 1 and claims its coins.
    SimRun r = Sim("--autoplay --frames 4000 --dump -");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("autoplay: 4000 frames"), std::string::npos) << r.err;
    // The comma ends the number; without it, castles 10 to 19 would match too.
    EXPECT_EQ(r.out.find("\"baseLevel\":1,"), std::string::npos) << "still on castle 1";
    EXPECT_NE(r.out.find("\"baseLevel\":2"), std::string::npos);
}

TEST(SimCommandLine, EggExplosionsAreHeardInTheDumpsCounters) {
    // The bot's first throws at the first chunk's enemies: each egg's explosion plays its sound.
    SimRun r = Sim("--autoplay --frames 900 --dump -");
    ASSERT_EQ(r.code, 0) << r.err;
    // With exceptions switched off, a bad dump gives a discarded value instead of throwing, and
    // the next line can then show how the output starts.
    const nlohmann::json d = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(d.is_discarded()) << r.out.substr(0, 200);
    const nlohmann::json& sounds = d["counters"]["sounds"];
    // This has to be an ASSERT: operator[] on a const json object must not be given a key that is
    // missing.
    ASSERT_TRUE(sounds.contains("explosion")) << sounds.dump();
    EXPECT_GE(sounds["explosion"].get<int>(), 3) << sounds.dump();
}

} // namespace

// Broken content stops the start with exit code 2 and the file named, whether the broken file is
// one the boot builds (a template) or one of a scene that loads later (checked at the start).
TEST(SimCommandLine, BrokenContentStopsTheStartWithTheFileNamed) {
    const fs::path shipped = fs::path(FENDRIX_SOURCE_DIR) / "content";
    const fs::path root = fs::path(fxtest::ScratchDir("sim_content"));
    // Replaces the first match only and fails if there is none, so a case whose text no longer
    // occurs in the shipped content is reported instead of passing unnoticed. An ASSERT in a
    // lambda leaves the lambda, not the test, and requires it to return void.
    auto replaceIn = [](const fs::path& file, const std::string& from, const std::string& to) {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " not in " << file;
        text.replace(at, from.size(), to);
        std::ofstream(file, std::ios::trunc) << text;
    };
    struct Case {
        const char* name;
        const char* file; // under the content folder
        const char* from;
        const char* to;
        const char* expect;
    };
    // Each "from" must match the shipped file byte for byte, including line breaks and indentation
    // in the "active" case. As only the first match changes, the expected object path is that of
    // the first "current" in the file, the one under castle1Obj.
    const Case cases[] = {
        {"later scene not JSON", "scene/1/20_services.json", "{", "[", "20_services.json: : not a JSON object"},
        {"later scene names a missing template", "scene/1/00_game.json", "\"template:l00_short0_none\"",
         "\"template:l00_nowhere\"", "00_game.json: /GameSetup: no template \"l00_nowhere\""},
        {"template file not JSON", "templates/hazards.json", "{", "{,", "hazards.json: : not valid JSON"},
        // The later scene is built once at the start: what its real load would only warn about
        // (and then play on, doing nothing) stops the start with the file, object and member.
        {"later scene member of the wrong type", "scene/1/00_game.json",
         "\"name\": \"current\",\n                  \"active\": false",
         "\"name\": \"current\",\n                  \"active\": \"yes\"",
         "00_game.json: /Canvas/progressLevel/castle1Obj/current: \"active\" must be true or false"},
        {"later scene without GameSetup", "scene/1/00_game.json", "\"name\": \"GameSetup\"", "\"name\": \"Setup\"",
         "scene/1: /GameSetup: the game needs an object \"GameSetup\" with a GameSetup behaviour in this scene"},
        {"later scene without Character", "scene/1/10_character.json", "\"name\": \"Character\"",
         "\"name\": \"Runner\"", "the game needs an object \"Character\" with a MyCharacterController behaviour"},
        {"later scene without its promotion strip", "scene/1/30_promo.json", "\"CrossMarketingUIController\"",
         "\"CrossMarketingButtonController\"", "the game needs an object with a CrossMarketingUIController behaviour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so the damage of one does not reach the next. The
        // old folder has to go first, because a recursive copy without an overwrite option fails
        // on files that exist.
        fs::remove_all(root);
        fs::copy(shipped, root, fs::copy_options::recursive);
        replaceIn(root / c.file, c.from, c.to);
        SimRun r = Sim("--frames 1 --content " + root.string());
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
    }
    // A folder named like a template file cannot be read (it once ended the program).
    fs::remove_all(root);
    fs::copy(shipped, root, fs::copy_options::recursive);
    // create_directories makes zz.json itself a folder, next to the complete set of shipped
    // templates, so it is the only thing wrong with this content.
    fs::create_directories(root / "templates" / "zz.json");
    SimRun folder = Sim("--frames 1 --content " + root.string());
    EXPECT_EQ(folder.code, 2) << folder.err;
    EXPECT_NE(folder.err.find("zz.json: : cannot read the file"), std::string::npos) << folder.err;
    // The same folder unbroken starts.
    fs::remove_all(root);
    fs::copy(shipped, root, fs::copy_options::recursive);
    // The control run: it shows that the refusals above come from the changes made, not from
    // copying the content or from passing --content.
    EXPECT_EQ(Sim("--frames 1 --content " + root.string()).code, 0);
    fs::remove_all(root);
}

namespace {

TEST(SimCommandLine, PhysicsBenchPrintsBothRunnersWithTheirChecksums) {
    // One run, both cases: each line with its milliseconds per frame and the two checksums (a short
    // run: the ghost has entered the first gates only).
    SimRun r = Fendrix("bench physics --frames 300");
    ASSERT_EQ(r.code, 0) << r.err;
    // Each pattern starts with a line break, so it matches only at the start of a line and not
    // where a runner is named in the middle of one.
    for (const char* runner : {"\npushing ms per frame ", "\nghost   ms per frame "}) {
        SCOPED_TRACE(runner);
        std::size_t at = r.out.find(runner);
        ASSERT_NE(at, std::string::npos) << r.out;
        // The position found is that of the line break before the line. With it at 10 and the next
        // one at 50, this takes 39 characters from 11, which are 11 to 49, with neither line
        // break.
        std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
        EXPECT_NE(line.find("trigger entries: runner "), std::string::npos) << line;
        EXPECT_NE(line.find(", all "), std::string::npos) << line;
    }
    // With one runner chosen, the name of the other must not appear anywhere in the output, not
    // just in the result lines.
    SimRun one = Fendrix("bench physics --frames 60 --runner ghost");
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(one.out.find("pushing"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("ghost"), std::string::npos) << one.out;
}

} // namespace

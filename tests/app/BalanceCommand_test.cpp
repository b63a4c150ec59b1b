// `fendrix balance` as a designer runs it: one simulator per seed (a stand-in script that prints
// known castle lines, then the real game), the report files, the progress line, a seed that fails.
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Dir() {
    return fs::path(fxtest::ScratchDir("balance"));
}

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

fxtest::ProcessRun Balance(const std::string& args) {
    return fxtest::RunFendrix("balance " + args);
}

/// A stand-in for the simulator: it keeps its arguments and prints castle lines by seed. Seed 1
/// wins castles 1 and 2 of level 1 with 4 and 6 eggs; seed 2 fails castle 1 once (1 egg) and then
/// wins it (9 eggs), and dies on castle 2; seed 3 cannot start (broken content).
fs::path StandIn() {
    const fs::path script = Dir() / "fake-fendrix";
    std::ofstream(script) << R"(#!/bin/sh
seed=""; prev=""
for a in "$@"; do [ "$prev" = "--seed" ] && seed="$a"; prev="$a"; done
echo "$@" > "$(dirname "$0")/args-$seed"
case "$seed" in
1) echo "castle 1 level 1 castleLevel 0 parts 1 eggsAtBlast 4 power 2000 killed 1 runUpLoss 0 result won frames 70 900 1000 1200 startEggs 3 blastX 0.00" >&2
   echo "castle 2 level 1 castleLevel 1 parts 2 eggsAtBlast 6 power 2000 killed 2 runUpLoss 2 result won frames 1300 2000 2100 2300 startEggs 3 blastX 0.55" >&2 ;;
2) echo "castle 1 level 1 castleLevel 0 parts 1 eggsAtBlast 1 power 0 killed 0 runUpLoss 0 result notCleared frames 70 900 1000 1200" >&2
   echo "castle 1 level 1 castleLevel 0 parts 1 eggsAtBlast 9 power 2000 killed 1 runUpLoss 1 result won frames 1300 2000 2100 2300" >&2
   echo "castle 2 level 1 castleLevel 1 parts 2 eggsAtBlast -1 power 0 killed 0 runUpLoss 0 result died frames 2400 0 0 2900" >&2 ;;
*) echo "fendrix: the content is broken:" >&2; exit 2 ;;
esac
echo "autoplay: 3000 frames, castles played 3, won 2" >&2
)";
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

TEST(BalanceCommand, SumsTheSeedsIntoTheTableAndTheChart) {
    const fs::path out = Dir() / "two";
    fs::remove_all(out);
    const fs::path fake = StandIn();
    const fxtest::ProcessRun r =
        Balance("--seeds 2 --frames 3000 --jobs 2 --out " + out.string() + " --binary " + fake.string());
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string md = Read(out / "balance.md");
    // Level 1: 5 attempts, 3 won, 1 death, 1 not cleared; eggs at the blast 1 4 6 9, run-up losses
    // 0 2 0 1 over the four blasts; the start eggs known on two of the five.
    EXPECT_NE(md.find("| 1 | 2 | 5 | 3 | 60% | 1 | 1 | 5 | 1-9 | 0.75 | 2 | 3.0 |"), std::string::npos) << md;
    EXPECT_NE(md.find("| 1 | 2 | 2 | 1 | 2 | complete |"), std::string::npos) << md;
    EXPECT_NE(md.find("| 2 | 3 | 1 | 1 | 2 | complete |"), std::string::npos) << md;
    const std::string svg = Read(out / "balance.svg");
    EXPECT_NE(svg.find("<title>level 1: 3 of 5 won</title>"), std::string::npos);
    // Each seed's castle lines are kept; each simulator got the frames, its seed and the bot.
    EXPECT_NE(Read(out / "seed-2.log").find("result died"), std::string::npos);
    const std::string args = Read(fake.parent_path() / "args-2");
    EXPECT_NE(args.find("sim --autoplay --castles"), std::string::npos) << args;
    EXPECT_NE(args.find("--frames 3000 --seed 2"), std::string::npos) << args;
    EXPECT_NE(r.err.find("balance: 2/2 seeds done, 0 running, 5 castles, 100% of the frames"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("balance.md"), std::string::npos);
}

TEST(BalanceCommand, AStoredStartIsCopiedForEachSeed) {
    const fs::path out = Dir() / "stored";
    fs::remove_all(out);
    const fs::path prefs = Dir() / "start.sqlite";
    std::ofstream(prefs) << "stand-in store";
    const fs::path fake = StandIn();
    const fxtest::ProcessRun r =
        Balance("--seeds 2 --first-seed 1 --frames 10 --out " + out.string() + " --binary " + fake.string() +
                " --prefs " + prefs.string() + " --content /some/content");
    ASSERT_EQ(r.code, 0) << r.err;
    for (int seed : {1, 2}) {
        const fs::path copy = out / ("seed-" + std::to_string(seed) + ".prefs.sqlite");
        EXPECT_EQ(Read(copy), "stand-in store");
        const std::string args = Read(fake.parent_path() / ("args-" + std::to_string(seed)));
        EXPECT_NE(args.find("--prefs " + copy.string()), std::string::npos) << args;
        EXPECT_NE(args.find("--content /some/content"), std::string::npos) << args;
    }
    EXPECT_NE(Read(out / "balance.md").find("from a copy of the store " + prefs.string()), std::string::npos);
}

TEST(BalanceCommand, ASeedThatFailsIsReportedAndTheExitCodeSaysSo) {
    const fs::path out = Dir() / "three";
    fs::remove_all(out);
    const fxtest::ProcessRun r =
        Balance("--seeds 3 --frames 3000 --jobs 3 --out " + out.string() + " --binary " + StandIn().string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("seed 3 did not finish: exit code 2: fendrix: the content is broken:"),
              std::string::npos)
        << r.err;
    // The seeds that finished are reported all the same.
    const std::string md = Read(out / "balance.md");
    EXPECT_NE(md.find("| 3 | 0 | 0 | 0 | 0 | FAILED: exit code 2"), std::string::npos) << md;
    EXPECT_NE(md.find("| 1 | 2 | 5 | 3 | 60% |"), std::string::npos) << md;
}

TEST(BalanceCommand, UsageErrors) {
    struct Case {
        std::string args, expect;
    };
    const Case cases[] = {
        {"--seeds 0", "--seeds must be a whole number from 1 to 10000"},
        {"--jobs x", "--jobs must be a whole number from 1 to 256"},
        {"--binary /nonexistent/fendrix", "--binary \"/nonexistent/fendrix\" is not an executable file"},
        {"--prefs /nonexistent/prefs.sqlite", "cannot read \"/nonexistent/prefs.sqlite\""},
    };
    for (const Case& c : cases) {
        const fxtest::ProcessRun r = Balance(c.args + " --out " + (Dir() / "usage").string());
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST(BalanceCommand, TheGameItselfPlaysTheFirstCastles) {
    // Two seeds of the real simulator, long enough for the first castles of level 1.
    const fs::path out = Dir() / "real";
    fs::remove_all(out);
    const fxtest::ProcessRun r = Balance("--seeds 2 --frames 4000 --jobs 2 --out " + out.string());
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string md = Read(out / "balance.md");
    EXPECT_NE(md.find("| 1 | 2 | "), std::string::npos) << md;
    EXPECT_NE(md.find("| 1 | 1 | 1 | 1 | 1 | complete |"), std::string::npos) << "castle 1 is won on seed 1\n"
                                                                              << md;
    EXPECT_NE(Read(out / "seed-1.log").find("castle 1 level 1 castleLevel 0 parts 1"), std::string::npos);
}

} // namespace

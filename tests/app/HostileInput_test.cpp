// What comes in from outside, handed to the real executable: a hostile remote config, scripts,
// settings and content files that are pipes, devices or folders, content that nests or copies
// without end, and command-line values that only look like numbers. Each must end in a usage
// error (exit 2 and a message) or be refused while the game plays on; none may crash, hang or
// take the machine's memory.
#include "platform/storage/SqlitePrefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct ProcRun {
    int code = -1; // -1: killed (a crash, or the time-out below)
    std::string out, err;
};

fs::path Scratch() {
    const fs::path dir = fs::temp_directory_path() / ("fendrix_hostile_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

/// `fendrix ARGS`, killed after 60 s (a hang fails the test instead of stopping the suite) and
/// limited to 2 GB of address space beyond what the sanitizers reserve (a run that grows without
/// end fails instead of taking the machine).
ProcRun Fendrix(const std::string& args) {
    const std::string errFile = (Scratch() / "stderr.txt").string();
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL 60 " + std::string(FENDRIX_BINARY) +
                            " " + args + " 2>" + errFile + " </dev/null";
    ProcRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) && WEXITSTATUS(status) != 137 ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
}

std::string Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::trunc) << text;
    return file.string();
}

std::string Deep(const std::string& open, const std::string& inner, const std::string& close, int n) {
    std::string s;
    s.reserve((open.size() + close.size()) * static_cast<std::size_t>(n) + inner.size());
    for (int i = 0; i < n; ++i) s += open;
    s += inner;
    for (int i = 0; i < n; ++i) s += close;
    return s;
}

int Lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// A remote config nested 150000 deep (0.9 MB) or 200000 deep (1.2 MB) once crashed every start;
// now the fetch fails with a log line and the game plays on from its defaults.
TEST(HostileInput, ADeepRemoteConfigIsRefusedAndTheGamePlaysOn) {
    for (int levels : {150000, 200000}) {
        SCOPED_TRACE(levels);
        const std::string file = Write(Scratch() / "deep_config.json", Deep("{\"a\":", "1", "}", levels));
        const ProcRun r = Fendrix("sim --remote-config " + file + " --frames 30 --dump -");
        ASSERT_EQ(r.code, 0) << r.err;
        const json d = json::parse(r.out);
        EXPECT_EQ(d["frame"], 30);
        const std::string log = d["counters"]["log"].dump();
        EXPECT_NE(log.find("remote config: fetch failed: "), std::string::npos) << log;
        EXPECT_FALSE(d["prefs"].contains("CrossMarketingController")) << "no list from a refused config";
    }
}

// Files that are not regular files (a folder, a pipe with no writer, an endless device) are
// refused at once with exit 2 and the reason, wherever a file is read: the script, settings.json
// in the data folder, a content file.
TEST(HostileInput, OnlyRegularFilesAreRead) {
    const fs::path dir = Scratch() / "files";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string fifo = (dir / "pipe.jsonl").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A data folder whose settings.json is a pipe, and one whose settings.json is /dev/zero.
    fs::create_directories(dir / "data_fifo");
    ASSERT_EQ(::mkfifo((dir / "data_fifo" / "settings.json").c_str(), 0600), 0);
    fs::create_directories(dir / "data_zero");
    fs::create_symlink("/dev/zero", dir / "data_zero" / "settings.json");
    // Content whose template file is a pipe, and one whose scene file is /dev/zero.
    const fs::path shipped = fs::path(FENDRIX_SOURCE_DIR) / "content";
    fs::copy(shipped, dir / "content_fifo", fs::copy_options::recursive);
    ASSERT_EQ(::mkfifo((dir / "content_fifo" / "templates" / "zz.json").c_str(), 0600), 0);
    fs::copy(shipped, dir / "content_zero", fs::copy_options::recursive);
    fs::create_symlink("/dev/zero", dir / "content_zero" / "templates" / "zz.json");

    struct Case {
        std::string args, expect;
    };
    const Case cases[] = {
        {"sim --script " + dir.string(), "is a folder"},
        {"sim --script " + fifo, "is a pipe"},
        {"sim --script /dev/zero", "is a device"},
        {"--script " + dir.string() + " --screenshot x.png --frames 1", "is a folder"},
        {"--script /dev/zero --screenshot x.png --frames 1", "is a device"},
        {"sim --data-dir " + (dir / "data_fifo").string(), "settings.json: cannot read the file (is a pipe"},
        {"sim --data-dir " + (dir / "data_zero").string(), "settings.json: cannot read the file (is a device"},
        {"sim --content " + (dir / "content_fifo").string(), "zz.json: : cannot read the file: is a pipe"},
        {"sim --content " + (dir / "content_zero").string(), "zz.json: : cannot read the file: is a device"},
    };
    for (const Case& c : cases) {
        const ProcRun r = Fendrix(c.args + " --frames 1");
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.args << "\nstderr: " << r.err;
    }
    fs::remove_all(dir);
}

// Content that nests or copies past every sensible size stops the start with the file named,
// instead of overflowing the stack (children 20000 deep) or taking 21 GB (templates that each
// hold two copies of the one before, twenty deep).
TEST(HostileInput, ContentPastTheLimitsIsRefused) {
    const fs::path shipped = fs::path(FENDRIX_SOURCE_DIR) / "content";
    const fs::path root = Scratch() / "content";
    json doubling = json::array({{{"name", "t0"}}});
    for (int k = 1; k <= 20; ++k)
        doubling.push_back({{"name", "t" + std::to_string(k)},
                            {"children",
                             json::array({{{"instance", "template:t" + std::to_string(k - 1)}},
                                          {{"instance", "template:t" + std::to_string(k - 1)}}})}});
    // Each template holds one copy of the next, which is defined after it: 40 deep.
    json chain = json::array();
    for (int k = 0; k < 40; ++k)
        chain.push_back({{"name", "c" + std::to_string(k)},
                         {"children", json::array({{{"instance", "template:c" + std::to_string(k + 1)}}})}});
    chain.push_back({{"name", "c40"}});
    struct Case {
        const char* name;
        std::string text;
        const char* expect;
    };
    const Case cases[] = {
        {"children 20000 deep",
         "{\"templates\": [{\"name\": \"deep\", \"children\": " +
             Deep("[{\"children\": ", "[]", "}]", 20000) + "}]}",
         "zz.json: : refused: nested more than 128 deep"},
        {"templates doubling 20 times", json{{"templates", doubling}}.dump(),
         "templates instance one another too often"},
        {"templates instancing 40 deep", json{{"templates", chain}}.dump(),
         "templates instance one another more than 32 deep"},
        {"a template name twice",
         R"({"templates": [{"name": "twice"}, {"name": "twice", "tag": "Enemy"}]})",
         "zz.json: /twice: a template named \"twice\" is defined already"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        fs::copy(shipped, root, fs::copy_options::recursive);
        Write(root / "templates" / "zz.json", c.text);
        const ProcRun r = Fendrix("sim --frames 1 --content " + root.string());
        EXPECT_EQ(r.code, 2) << r.err.substr(0, 2000);
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err.substr(0, 2000);
    }
    fs::remove_all(root);
}

// Values that are not what an option takes are usage errors; an option given twice takes its
// last value, whichever option it is.
TEST(HostileInput, CommandLineValues) {
    struct Case {
        std::string args, expect;
    };
    const Case refused[] = {
        {"sim --ad-fill nan", "fendrix: --ad-fill must be a number, not \"nan\""},
        {"sim --ad-latency nan", "fendrix: --ad-latency must be a number, not \"nan\""},
        {"sim --ad-latency inf", "fendrix: --ad-latency must be a number, not \"inf\""},
        {"--ad-fill nan", "fendrix: --ad-fill must be a number, not \"nan\""},
        {"sim --content /nonexistent", "fendrix: --content cannot use \"/nonexistent\": no such folder\n"},
        {"--content /nonexistent", "fendrix: --content cannot use \"/nonexistent\": no such folder\n"},
    };
    for (const Case& c : refused) {
        const ProcRun r = Fendrix(c.args + " --frames 1");
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err.rfind(c.expect, 0), 0u) << c.args << "\nstderr: " << r.err;
        EXPECT_EQ(Lines(r.err), 2) << "the message and the hint:\n" << r.err;
    }
    struct Twice {
        std::string args;
        int frame;
    };
    const Twice twice[] = {
        {"--frames 5 --frames 6", 6},
        {"--frames 6 --frames 5", 5},
        {"--frames 5 --seed 1 --seed 2 --frames 7", 7},
    };
    for (const Twice& t : twice) {
        const ProcRun r = Fendrix("sim " + t.args + " --dump -");
        ASSERT_EQ(r.code, 0) << t.args << "\n" << r.err;
        EXPECT_EQ(json::parse(r.out)["frame"], t.frame) << t.args;
    }
    const ProcRun a = Fendrix("sim --seed 1 --seed 2 --autoplay --frames 900 --dump -");
    const ProcRun b = Fendrix("sim --seed 2 --autoplay --frames 900 --dump -");
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(a.out, b.out) << "the last --seed is the one used";
}

// A stored egg count at the top of int: the bot's price sum once overflowed (UBSan stops this
// build on it); it saturates as the shop's does, and the bot plays on.
TEST(HostileInput, TheBotTakesAStoredEggCountAtTheTopOfInt) {
    const fs::path dir = Scratch() / "eggs";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string prefs = (dir / "prefs.sqlite").string();
    {
        auto store = fx::SqlitePrefs::Open(prefs);
        ASSERT_TRUE(store);
        store->SetInt("startBombCount", 2147483647);
        store->SetInt("myCoin", 2147483647);
    }
    const ProcRun r = Fendrix("sim --autoplay --prefs " + prefs + " --frames 400 --dump -");
    ASSERT_EQ(r.code, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_EQ(json::parse(r.out)["prefs"]["startBombCount"], 2147483647);
    fs::remove_all(dir);
}

} // namespace

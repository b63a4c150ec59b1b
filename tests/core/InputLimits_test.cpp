// Limits on what comes in from outside: the nesting depth found on the text before any parser
// sees it, and reads that take only regular files of a bounded size.
#include "platform/core/InputLimits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Deep(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "{\"a\":";
    s += "1";
    for (int i = 0; i < n; ++i) s += "}";
    return s;
}

TEST(InputLimits, NestingDepthSkipsStringsAndEscapes) {
    struct Case {
        std::string text;
        int depth;
    };
    const Case cases[] = {
        {"", 0},
        {"17", 0},
        {"{}", 1},
        {R"({"a": [1, {"b": []}]})", 4},
        {R"({"a": "[[[{{{"})", 1},            // brackets inside a string
        {R"({"a": "\"[[[", "b": [1]})", 2},   // an escaped quote does not end the string
        {R"({"a": "\\", "b": [[1]]})", 3},    // an escaped backslash does
        {"]]]}}}[", 1},                       // unbalanced closers do not go below zero
        {Deep(40), 40},
    };
    for (const Case& c : cases) EXPECT_EQ(fx::JsonNestingDepth(c.text, 1000), c.depth) << c.text;
    // The scan stops one past the limit: a hostile text costs no more than that.
    EXPECT_EQ(fx::JsonNestingDepth(Deep(200000), 32), 33);
}

TEST(InputLimits, WithinLimitsSaysWhy) {
    std::string why;
    EXPECT_TRUE(fx::JsonWithinLimits(Deep(8), {1000, 8}, why));
    EXPECT_FALSE(fx::JsonWithinLimits(Deep(9), {1000, 8}, why));
    EXPECT_EQ(why, "nested more than 8 deep");
    EXPECT_FALSE(fx::JsonWithinLimits(std::string(1001, ' '), {1000, 8}, why));
    EXPECT_EQ(why, "1001 bytes, over the limit of 1000");
}

struct ReadFixture : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("fx_limits_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ReadFixture, OnlyRegularFilesWithinTheSizeAreRead) {
    const fs::path small = dir / "small.json", big = dir / "big.json", fifo = dir / "pipe.json";
    std::ofstream(small) << "{\"x\": 1}";
    std::ofstream(big) << std::string(2000, 'x');
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(small, dir / "link.json");
    struct Case {
        fs::path path;
        bool ok;
        std::string why; // part of the reason when refused
    };
    const Case cases[] = {
        {small, true, ""},
        {dir / "link.json", true, ""}, // a link to a regular file is that file
        {big, false, "2000 bytes, over the limit of 1000"},
        {fifo, false, "is a pipe"},
        {"/dev/zero", false, "is a device"},
        {dir, false, "is a folder"},
        {dir / "absent.json", false, "no such file"},
    };
    for (const Case& c : cases) {
        // A pipe with no writer must not block the read: it runs on a thread with a deadline.
        auto read = std::async(std::launch::async, [&c] {
            std::string text, why;
            const bool ok = fx::ReadRegularFile(c.path.string(), 1000, text, why);
            return std::make_tuple(ok, text, why);
        });
        ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.path << " hangs";
        const auto [ok, text, why] = read.get();
        EXPECT_EQ(ok, c.ok) << c.path << ": " << why;
        if (c.ok) {
            EXPECT_EQ(text, "{\"x\": 1}");
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
            EXPECT_TRUE(text.empty());
        }
        std::string kind;
        EXPECT_EQ(fx::IsRegularFile(c.path.string(), kind), c.ok || c.path == big) << c.path;
    }
}

} // namespace

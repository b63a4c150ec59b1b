// The services' options as a player meets them: --remote-config, --ad-fill and --ad-latency on the
// command line or in settings.json, and the advert failure paths they make playable in the
// simulator (the not-ready notice, the interstitial retry, a show asked for before any advert came).
#include "tests/support/Process.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using fxtest::RunFendrix;

std::string Write(const std::string& dir, const std::string& name, const std::string& text) {
    fs::create_directories(dir);
    const std::string p = dir + "/" + name;
    std::ofstream(p) << text;
    return p;
}

std::vector<json> Lines(const std::string& out) {
    std::vector<json> v;
    std::istringstream in(out);
    std::string l;
    while (std::getline(in, l))
        if (!l.empty()) v.push_back(json::parse(l));
    return v;
}

int Counter(const json& dump, const char* group, const std::string& key) {
    return dump["counters"][group].value(key, 0);
}

TEST(ServiceOptions, RefusedSourcesAndValuesExitWithTwoAndSaySo) {
    const std::string dir = fxtest::ScratchDir("svcopts");
    const std::string badSettings = dir + "/bad-settings";
    Write(badSettings, "settings.json", R"({"remote-config": "file:///etc/passwd"})");
    const std::string typo = dir + "/typo";
    Write(typo, "settings.json", R"({"ad-fil": 0})");
    struct Case {
        std::string args, expect;
    };
    const Case cases[] = {
        {"sim --remote-config file:///etc/passwd", "not a file: URL"},
        {"--remote-config file:///etc/passwd", "not a file: URL"}, // the window/demo mode
        {"sim --remote-config FTP://example.org/x.json", "not a ftp: URL"},
        {"sim --remote-config 'data:application/json,{}'", "not a data: URL"},
        {"sim --remote-config /no/such/config.json", "no such file: /no/such/config.json"},
        {"sim --ad-fill 1.5", "--ad-fill is a share of the loads, 0 to 1"},
        {"sim --ad-latency -1", "--ad-latency is in seconds"},
        {"sim --data-dir " + badSettings, "settings.json: remote-config takes a local JSON file or an http or https URL"},
        {"sim --data-dir " + typo, "settings.json: unknown setting \"ad-fil\""},
    };
    for (const Case& c : cases) {
        fxtest::ProcessRun r = RunFendrix(c.args + " --frames 1");
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.args << "\nstderr: " << r.err;
        EXPECT_EQ(r.out, "") << c.args << ": nothing ran";
    }
}

TEST(ServiceOptions, LocalRemoteConfigFileFeedsThePromotionList) {
    // A local list with the strip switched off: the fetch succeeds and the list is stored.
    const std::string dir = fxtest::ScratchDir("svcopts_rc");
    const std::string list = R"({"Enable": false, "Ads": []})";
    const std::string file = Write(dir, "rc.json", json{{"CrossMarketing", list}}.dump());
    fxtest::ProcessRun r = RunFendrix("sim --remote-config " + file + " --frames 20 --dump -");
    ASSERT_EQ(r.code, 0) << r.err;
    const json d = json::parse(r.out);
    EXPECT_EQ(d["prefs"].value("CrossMarketingController", ""), list);
}

TEST(ServiceOptions, NoFillRetriesTheInterstitialEveryFiveSeconds) {
    // 21 s of game time after the 7 loader frames: the start's load and four retries, nothing
    // loaded; settings.json gives the same, and the command line wins over it.
    const std::string noFill = fxtest::ScratchDir("svcopts_fill") + "/data";
    Write(noFill, "settings.json", R"({"ad-fill": 0, "ad-latency": 0})");
    struct Case {
        std::string args;
        int requests;
    };
    const Case cases[] = {
        {"--ad-fill 0", 5},
        {"--data-dir " + noFill, 5},
        {"--data-dir " + noFill + " --ad-fill 1", 1},
        {"", 1},
    };
    for (const Case& c : cases) {
        fxtest::ProcessRun r = RunFendrix("sim " + c.args + " --frames 1267 --dump -");
        ASSERT_EQ(r.code, 0) << c.args << "\n" << r.err;
        const json d = json::parse(r.out);
        EXPECT_EQ(Counter(d, "ads", "RequestInterstitial"), c.requests) << c.args;
        EXPECT_EQ(Counter(d, "services", "Ads.Load.Interstitial"), c.requests) << c.args;
        EXPECT_EQ(d["adNetwork"]["loaded"].empty(), c.requests > 1) << c.args;
    }
}

TEST(ServiceOptions, LatencyDelaysEveryLoadByThatManySeconds) {
    // The loads start with the game scene (frame 8) and answer 2 s of real time later.
    for (int frames : {120, 140}) {
        fxtest::ProcessRun r = RunFendrix("sim --ad-latency 2 --frames " + std::to_string(frames) + " --dump -");
        ASSERT_EQ(r.code, 0) << r.err;
        const json d = json::parse(r.out);
        EXPECT_EQ(d["adNetwork"]["loaded"].size(), frames < 128 ? 0u : 5u) << frames;
    }
}

TEST(ServiceOptions, NoFillPopsTheNotReadyNoticeOnTheEndScreensVideoClaim) {
    // The bot wins castle 1; the first run finds when the end screen's video claim is up, the
    // second presses it then (same seed, same run). With no advert filled the notice grows with
    // its ease over 0.3 s, stays 0.4 s and goes; the quadruple-coins placement loads again.
    fxtest::ProcessRun a = RunFendrix("sim --autoplay --ad-fill 0 --frames 2600 --dump-every 50 --dump -");
    ASSERT_EQ(a.code, 0) << a.err;
    int upAt = -1;
    for (const json& d : Lines(a.out))
        if (d["ui"]["claimButton"]["active"].get<bool>()) {
            upAt = d["frame"].get<int>();
            break;
        }
    ASSERT_GT(upAt, 0) << "the bot never reached the end screen";
    const int press = upAt + 20;
    const std::string script = Write(fxtest::ScratchDir("svcopts_notice"), "claim.jsonl",
                                     json{{"frame", press}, {"press", "claimButton"}}.dump() + "\n");
    struct Probe {
        int after;
        bool shown;
    };
    for (const Probe& p : {Probe{12, true}, Probe{60, false}}) {
        fxtest::ProcessRun b = RunFendrix("sim --autoplay --ad-fill 0 --script " + script + " --frames " +
                                          std::to_string(press + 1 + p.after) + " --dump -");
        ASSERT_EQ(b.code, 0) << b.err;
        const json d = json::parse(b.out);
        const float s = d["ui"]["adNotReady"]["scale"][0].get<float>();
        if (p.shown) {
            EXPECT_GT(s, 0.0f) << "the notice grows";
        } else {
            EXPECT_EQ(s, 0.0f) << "and is gone 0.7 s later";
        }
        EXPECT_EQ(Counter(d, "ads", "ShowQuadra"), 1);
        EXPECT_EQ(Counter(d, "services", "Ads.Load.RewardedQuadra"), 2) << "a fresh load after the press";
        EXPECT_EQ(Counter(d, "services", "Ads.Show.RewardedQuadra"), 0) << "nothing to show";
    }
}

TEST(ServiceOptions, InterstitialAskedForBeforeItLoadedShowsNothingAndPlayGoesOn) {
    // Loads that take longer than the run: the girl rescue of castle 2 asks for its interstitial,
    // nothing is shown, time runs on and the bot plays castle 3.
    fxtest::ProcessRun r = RunFendrix("sim --autoplay --ad-latency 1000 --frames 7000 --dump -");
    ASSERT_EQ(r.code, 0) << r.err;
    const json d = json::parse(r.out);
    EXPECT_GE(Counter(d, "ads", "ShowInterstitial"), 1);
    EXPECT_EQ(Counter(d, "services", "Ads.Show.Interstitial"), 0);
    EXPECT_EQ(d["timeScale"].get<float>(), 1.0f);
    EXPECT_GE(d["GameSetup"]["baseLevel"].get<int>(), 3);
}

} // namespace

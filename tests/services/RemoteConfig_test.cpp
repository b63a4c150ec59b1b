// Remote config from a local file and over HTTP (a small server on loopback), and the web client
// under it.
#include "platform/net/WebClient.h"
#include "platform/services/RemoteConfig.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// Drains the queue until `done` holds; gives up after 10 s (a hung request, not a timing check).
template <class Pred> bool DrainUntil(CallbackQueue& queue, Pred done) {
    // The steady clock is used so that a change of the system time cannot shorten or stretch the
    // wait.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // The predicate is checked before the clock, so an answer delivered by the last drain counts
    // even when the deadline has just passed.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Sleeps only when the drain ran nothing, so queued callbacks run back to back. They run
        // on the calling thread, which is why the flags they set need no lock.
        if (queue.Drain() == 0) std::this_thread::sleep_for(2ms);
    }
    return true;
}

// What one fetch callback reported. The defaults stay in place until the callback runs, so
// `answered` tells a missing answer from a reported one.
struct FetchResult {
    bool answered = false;
    FetchStatus status = FetchStatus::Pending;
    std::string reason;
};

// The callback holds a reference to `r`, so the result must outlive every drain that may still run
// it. Passing the same result to a second fetch overwrites the first answer.
RemoteConfig::FetchDone Into(FetchResult& r) {
    return [&r](FetchStatus s, std::string reason) {
        r.answered = true;
        r.status = s;
        r.reason = std::move(reason);
    };
}

// The process id in the name keeps test processes that run side by side off each other's file.
// Tests within one process share the name one after another, so each must leave the file removed.
struct FileConfigFixture : ::testing::Test {
    fs::path file = fs::temp_directory_path() / ("fx_remote_" + std::to_string(getpid()) + ".json");
    CallbackQueue queue;
    // Removing a file that is not there is no error for fs::remove, so a test may end without one.
    void TearDown() override { fs::remove(file); }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next line reads it. Opening it also drops the earlier content.
    void Write(const std::string& text) { std::ofstream(file) << text; }
};

TEST_F(FileConfigFixture, FetchThenActivate) {
    // CrossMarketing is a string whose text is itself JSON; the other values are a number, a list
    // and a boolean, to show how GetString renders what is not a string.
    Write(R"({"CrossMarketing": "{\"Ads\": []}", "count": 3, "list": [1, "a"], "flag": true})");
    // With an empty url the values come from defaultsFile, so no web client is needed.
    LocalRemoteConfig config({.url = "", .defaultsFile = file.string()}, nullptr, queue.poster());
    FetchResult r;
    config.FetchAsync(1, Into(r));
    EXPECT_FALSE(r.answered) << "answered inside FetchAsync";
    EXPECT_EQ(config.LastFetchStatus(), FetchStatus::Pending);
    queue.Drain();
    ASSERT_TRUE(r.answered);
    EXPECT_EQ(r.status, FetchStatus::Success);
    EXPECT_EQ(config.GetString("CrossMarketing"), "") << "fetched values wait for Activate";

    // Activate puts the fetched values in use and returns true only if there were new ones.
    EXPECT_TRUE(config.Activate());
    EXPECT_FALSE(config.Activate()) << "nothing new the second time";
    // A string comes back unescaped and without its outer quotes; other kinds come back as compact
    // JSON text, so `[1, "a"]` loses its space.
    EXPECT_EQ(config.GetString("CrossMarketing"), R"({"Ads": []})");
    EXPECT_EQ(config.GetString("count"), "3");
    EXPECT_EQ(config.GetString("list"), R"([1,"a"])");
    EXPECT_EQ(config.GetString("flag"), "true");
    EXPECT_EQ(config.GetString("absent"), "");
}

TEST_F(FileConfigFixture, BadSourcesFailWithAReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "the answer is not JSON"},
        {"[1, 2]", "the answer is not a JSON object"},
        {nullptr, "cannot read"},
    };
    for (const auto& [text, reason] : cases) {
        // Each case starts without a file, so a null text means that the source is missing.
        fs::remove(file);
        if (text) Write(text);
        LocalRemoteConfig config({.url = "", .defaultsFile = file.string()}, nullptr, queue.poster());
        FetchResult r;
        config.FetchAsync(1, Into(r));
        queue.Drain();
        EXPECT_EQ(r.status, FetchStatus::Failure) << (text ? text : "(no file)");
        // Only a part of the reason is compared, which leaves room for details such as the path.
        EXPECT_NE(r.reason.find(reason), std::string::npos) << r.reason;
        EXPECT_EQ(config.LastFailureReason(), r.reason);
        // A failed fetch leaves nothing to put in use.
        EXPECT_FALSE(config.Activate());
    }
}

// `{"a":` 200000 times, 1, then the closers: 1.2 MB that once overflowed the stack of every start
// in the JSON serializer (a 600 KB one too). Now a text over the size limit or nested too deep is
// refused before anything parses it, and so is a file that is not a regular file. The game plays
// on (the fetch fails).
std::string DeepAnswer(int levels) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += "{\"a\":";
    s += "1";
    s += std::string(static_cast<std::size_t>(levels), '}');
    return s;
}

TEST_F(FileConfigFixture, HostileFilesFailTheFetchWithoutACrash) {
    const std::string nested33 = "{\"k\": " + DeepAnswer(32) + "}";
    const std::pair<std::string, const char*> cases[] = {
        {DeepAnswer(200000), "over the limit of 1048576"}, // 1.2 MB
        {DeepAnswer(150000), "nested more than 32 deep"},         // 0.9 MB
        {"{\"k\": " + std::string(100, '[') + std::string(100, ']') + "}", "nested more than 32 deep"},
        {nested33, "nested more than 32 deep"},
        {"{\"k\": \"" + std::string(LocalRemoteConfig::kMaxBytes, 'x') + "\"}", "over the limit"},
    };
    for (const auto& [text, reason] : cases) {
        Write(text);
        LocalRemoteConfig config({.url = "", .defaultsFile = file.string()}, nullptr, queue.poster());
        FetchResult r;
        config.FetchAsync(1, Into(r));
        ASSERT_TRUE(DrainUntil(queue, [&] { return r.answered; }));
        EXPECT_EQ(r.status, FetchStatus::Failure) << text.substr(0, 40);
        EXPECT_NE(r.reason.find(reason), std::string::npos) << r.reason;
        EXPECT_FALSE(config.Activate());
    }
    // At the limit a nested value still comes through as its JSON text.
    Write("{\"k\": " + DeepAnswer(31) + "}");
    LocalRemoteConfig config({.url = "", .defaultsFile = file.string()}, nullptr, queue.poster());
    FetchResult r;
    config.FetchAsync(1, Into(r));
    ASSERT_TRUE(DrainUntil(queue, [&] { return r.answered; }));
    EXPECT_EQ(r.status, FetchStatus::Success) << r.reason;
    config.Activate();
    EXPECT_EQ(config.GetString("k").size(), DeepAnswer(31).size());
}

TEST_F(FileConfigFixture, APipeOrADeviceIsNoConfigFile) {
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    for (const std::string& path : {file.string(), std::string("/dev/zero")}) {
        LocalRemoteConfig config({.url = "", .defaultsFile = path}, nullptr, queue.poster());
        FetchResult r;
        config.FetchAsync(1, Into(r)); // returns: nothing waits for a writer or reads for ever
        ASSERT_TRUE(DrainUntil(queue, [&] { return r.answered; })) << path;
        EXPECT_EQ(r.status, FetchStatus::Failure) << path;
        EXPECT_NE(r.reason.find("not a regular file"), std::string::npos) << r.reason;
    }
}

// An answer too long to parse within a frame is parsed on a thread: FetchAsync and the drains
// around it return while it is parsed, and the values arrive through the queue as usual.
TEST_F(FileConfigFixture, ALongAnswerArrivesThroughTheQueue) {
    std::string text = "{";
    for (int i = 0; i < 20000; ++i) text += "\"key" + std::to_string(i) + "\": [" + std::to_string(i) + "], ";
    text += "\"last\": \"yes\"}";
    ASSERT_GT(text.size(), LocalRemoteConfig::kThreadBytes);
    Write(text);
    LocalRemoteConfig config({.url = "", .defaultsFile = file.string()}, nullptr, queue.poster());
    FetchResult r;
    config.FetchAsync(1, Into(r));
    ASSERT_TRUE(DrainUntil(queue, [&] { return r.answered; }));
    EXPECT_EQ(r.status, FetchStatus::Success) << r.reason;
    config.Activate();
    EXPECT_EQ(config.GetString("last"), "yes");
    EXPECT_EQ(config.GetString("key19999"), "[19999]");
}

TEST_F(FileConfigFixture, CacheExpirationDecidesWhetherToRead) {
    Write(R"({"v": "one"})");
    LocalRemoteConfig config({.url = "", .defaultsFile = file.string()}, nullptr, queue.poster());
    FetchResult r;
    // Nothing has been fetched yet, so this call reads the file whatever the expiration is.
    config.FetchAsync(3600, Into(r));
    queue.Drain();
    Write(R"({"v": "two"})");
    config.FetchAsync(3600, Into(r)); // young enough: the source is not read again
    queue.Drain();
    config.Activate();
    EXPECT_EQ(config.GetString("v"), "one");
    // An expiration of 0 makes the earlier fetch too old, so the file is read again and "two"
    // arrives.
    config.FetchAsync(0, Into(r));
    queue.Drain();
    config.Activate();
    EXPECT_EQ(config.GetString("v"), "two");
}

/// The answers of the HTTP cases; /slow answers only after 5 s, or when the server closes.
std::string Answer(const std::string& path, const std::atomic<bool>& closing,
                   std::atomic<bool>& slowStarted) {
    using R = LoopbackServer;
    if (path == "/config") return R::Reply("200 OK", R"({"CrossMarketing": "[]", "n": 5})");
    if (path == "/missing") return R::Reply("404 Not Found", "{}");
    if (path == "/moved") return R::Reply("302 Found", "", "Location: /config\r\n");
    if (path == "/big") return R::Reply("200 OK", std::string(5000, 'x'));
    if (path == "/deep") return R::Reply("200 OK", DeepAnswer(150000));
    if (path == "/slow") {
        slowStarted = true;
        for (int i = 0; i < 500 && !closing; ++i)
            std::this_thread::sleep_for(10ms);
        return R::Reply("200 OK", "late");
    }
    return R::Reply("404 Not Found", "");
}

struct HttpFixture : ::testing::Test {
    // Declared before the server because the handler writes to it: members are destroyed in
    // reverse order, so the flag outlives the server.
    std::atomic<bool> slowStarted{false};
    LoopbackServer server{[this](const std::string& path, const std::atomic<bool>& closing) {
        return Answer(path, closing, slowStarted);
    }};
    CallbackQueue queue;
    // A fatal failure here makes gtest skip the test body, so no case runs against a server that
    // did not start.
    void SetUp() override { ASSERT_TRUE(server.running()); }
};

TEST_F(HttpFixture, RemoteConfigOverHttp) {
    CurlWebClient web(queue.poster());
    struct Case {
        const char* path;
        FetchStatus status;
        const char* reason;
    };
    const Case cases[] = {
        {"/config", FetchStatus::Success, ""},
        {"/moved", FetchStatus::Success, ""},
        {"/missing", FetchStatus::Failure, "HTTP status 404"},
        {"/big", FetchStatus::Failure, "the answer is not JSON"},
        {"/deep", FetchStatus::Failure, "the answer is refused: nested more than 32 deep"},
    };
    for (const Case& c : cases) {
        LocalRemoteConfig config({.url = server.url(c.path), .defaultsFile = ""}, &web, queue.poster());
        FetchResult r;
        config.FetchAsync(1, Into(r));
        ASSERT_TRUE(DrainUntil(queue, [&] { return r.answered; })) << c.path;
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.reason, c.reason) << c.path;
        if (c.status == FetchStatus::Success) {
            config.Activate();
            EXPECT_EQ(config.GetString("n"), "5");
            EXPECT_EQ(config.GetString("CrossMarketing"), "[]");
        }
    }
}

TEST_F(HttpFixture, WebClientRefusals) {
    CurlWebClient::Options options;
    // The cap lets the short /config body through and stops the 5000 bytes of /big.
    options.maxBodyBytes = 1000;
    CurlWebClient web(queue.poster(), options);
    struct Case {
        std::string url;
        bool answered; // an HTTP answer came (status set, no error)
    };
    const Case cases[] = {
        {server.url("/config"), true},   {server.url("/big"), false}, // over the body cap
        {"http://127.0.0.1:1/", false},                               // refused
        {"file:///etc/hostname", false},                              // only http and https
        {"not a url at all", false},
    };
    for (const Case& c : cases) {
        bool done = false;
        // Starts at a value that neither outcome expects, so a status that was not passed on fails
        // the check below.
        int status = -1;
        std::string body, error;
        web.Get(c.url, [&](int s, std::string b, std::string e) {
            done = true;
            status = s;
            body = std::move(b);
            error = std::move(e);
        });
        ASSERT_TRUE(DrainUntil(queue, [&] { return done; })) << c.url;
        // The two outcomes exclude each other: an HTTP answer has status 200 and no error, a
        // refusal has status 0, an error text and no body.
        EXPECT_EQ(error.empty(), c.answered) << c.url << ": " << error;
        EXPECT_EQ(status, c.answered ? 200 : 0) << c.url;
        if (!c.answered) {
            EXPECT_TRUE(body.empty()) << c.url;
        }
    }
}

// Two requests to a server that takes the connection and never answers do not hold back a third
// to a good one: it is answered while they still wait (the stalled ones would hold two workers
// for the 15 s low-speed time).
TEST_F(HttpFixture, AStalledServerHoldsOnlyItsOwnRequests) {
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(silent, 8), 0); // the kernel completes the connections; nothing reads them
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string stalled = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/pic.png";
    {
        CurlWebClient web(queue.poster());
        int stalledAnswers = 0;
        bool good = false;
        for (int i = 0; i < 2; ++i)
            web.Get(stalled, [&](int, std::string, std::string) { ++stalledAnswers; });
        std::this_thread::sleep_for(100ms); // both are on the wire
        web.Get(server.url("/config"), [&](int status, std::string, std::string) { good = status == 200; });
        EXPECT_TRUE(DrainUntil(queue, [&] { return good; })) << "the good request waited behind the stalled ones";
        EXPECT_EQ(stalledAnswers, 0);
    } // aborts the stalled transfers
    ::close(silent);
}

TEST_F(HttpFixture, DestroyingTheClientAbortsAndDropsCallbacks) {
    // Lives outside the block, so a callback that did run late would still write to a live
    // variable.
    bool called = false;
    {
        CurlWebClient web(queue.poster());
        web.Get(server.url("/slow"), [&](int, std::string, std::string) { called = true; });
        // Waits up to 2 s (1000 steps of 2 ms) for the request to reach the server. Without this
        // the client could be destroyed before there was a transfer to abort.
        for (int i = 0; i < 1000 && !slowStarted; ++i)
            std::this_thread::sleep_for(2ms);
        ASSERT_TRUE(slowStarted);
    } // joins its workers, aborting the transfer
    // Runs whatever the client had posted before it went; the callback must not be among it.
    queue.Drain();
    EXPECT_FALSE(called);
}

} // namespace
} // namespace fx

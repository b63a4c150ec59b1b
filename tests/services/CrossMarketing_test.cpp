// The cross-promotion strip: remote list, picture cache, buttons, order, analytics.
#include "game/character/MyCharacterController.h"
#include "game/flow/GameSetup.h"
#include "game/services/CrossMarketingAds.h"
#include "game/services/CrossMarketingButtonController.h"
#include "game/services/CrossMarketingController.h"
#include "game/services/CrossMarketingUIController.h"
#include "platform/core/Scene.h"
#include "platform/net/WebClient.h"
#include "platform/services/Analytics.h"
#include "platform/services/Platform.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/UrlOpener.h"
#include "platform/storage/MemoryPrefs.h"
#include "platform/storage/PictureWorker.h"
#include "platform/storage/Png.h"
#include "platform/ui/UIElement.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Answers only when the test says so, so that the order of arrival is the test's choice.
class FakeWeb : public fx::WebClient {
  public:
    // What a route gives back. The defaults are the answer for an address without a route: status
    // 0 and an error. A route written as {200, body, ""} replaces the error with an empty one.
    struct Answer {
        int status = 0;
        std::string body, error = "no route";
    };
    std::map<std::string, Answer> routes;
    // Every address asked for, in order, kept after it is answered. A test that looks at one round
    // only has to clear it first.
    std::vector<std::string> requests;

    // Only records the request. The callback waits until the test calls AnswerAll or AnswerOnly,
    // so it never runs inside Get.
    void Get(const std::string& url, Done done) override {
        requests.push_back(url);
        pending_.push_back({url, std::move(done)});
    }
    /// Answers every request made so far, oldest first.
    void AnswerAll() {
        // The list is moved out before any callback runs. A callback may ask for something new,
        // which then joins the fresh list and waits for the next call instead of changing the list
        // being walked.
        auto p = std::move(pending_);
        pending_.clear();
        for (auto& [url, done] : p)
            Reply(url, done);
    }
    /// Answers the pending requests for `url` only.
    void AnswerOnly(const std::string& url) {
        std::vector<std::pair<std::string, Done>> keep, now;
        // Splits the list without changing the order in either part. The address must match
        // exactly, so a picture's metadata address and its "?v=1" address are told apart.
        for (auto& p : pending_)
            (p.first == url ? now : keep).push_back(std::move(p));
        // Put back before the callbacks run, so that requests they make are added after the ones
        // still waiting and are not overwritten.
        pending_ = std::move(keep);
        for (auto& [u, done] : now)
            Reply(u, done);
    }
    int Count(const std::string& url) const { return int(std::count(requests.begin(), requests.end(), url)); }

  private:
    void Reply(const std::string& url, const Done& done) {
        // The route is looked up when answering, not when asked, so a test may add or change it in
        // between.
        auto it = routes.find(url);
        Answer a = it == routes.end() ? Answer{} : it->second;
        done(a.status, a.body, a.error);
    }
    std::vector<std::pair<std::string, Done>> pending_;
};

class FakeRemoteConfig : public fx::RemoteConfig {
  public:
    // `fetched` stands for the values on the server and `active` for those the game can read. A
    // new value reaches GetString only through Activate.
    std::map<std::string, std::string> fetched, active;
    std::vector<int> expirations;
    fx::FetchStatus status = fx::FetchStatus::Pending;
    std::string failure;

    void CheckDependencies(std::function<void(bool)> done) override { done(true); }
    // Keeps the callback and the cache time it was asked with; nothing is answered until Complete.
    void FetchAsync(int cacheExpirationSeconds, FetchDone done) override {
        expirations.push_back(cacheExpirationSeconds);
        waiting_.push_back(std::move(done));
    }
    void Complete(fx::FetchStatus s, const std::string& reason = "") {
        // The status and reason are set before the callbacks run, so code that asks for the last
        // fetch from inside one sees the same result it was handed.
        status = s;
        failure = reason;
        auto w = std::move(waiting_);
        waiting_.clear();
        for (auto& d : w)
            d(s, reason);
    }
    bool Activate() override {
        active = fetched;
        return true;
    }
    // A key that is not active reads as an empty text, just like a key whose value is empty.
    std::string GetString(const std::string& key) const override {
        auto it = active.find(key);
        return it == active.end() ? "" : it->second;
    }
    fx::FetchStatus LastFetchStatus() const override { return status; }
    std::string LastFailureReason() const override { return failure; }

  private:
    std::vector<FetchDone> waiting_;
};

struct Impression {
    std::string source, platform, unit;
};
class FakeAnalytics : public fx::Analytics {
  public:
    std::vector<Impression> impressions;
    void SetCollectionEnabled(bool) override {}
    void LogAdImpression(const std::string& s, const std::string& p, const std::string& u) override {
        impressions.push_back({s, p, u});
    }
    void LogEvent(const std::string&, const std::map<std::string, std::string>&) override {}
    // Counts by source and unit and leaves the platform out; a test checks that field on its own.
    int Count(const std::string& source, const std::string& unit) const {
        return int(std::count_if(impressions.begin(), impressions.end(),
                                 [&](const Impression& i) { return i.source == source && i.unit == unit; }));
    }
};

class FakeOpener : public fx::UrlOpener {
  public:
    std::vector<std::string> opened;
    void Open(const std::string& url) override { opened.push_back(url); }
};

// A valid PNG of the given size, every byte of its pixels 200, returned as text so that it can
// serve as a response body.
std::string PngText(int w, int h) {
    fx::Image im;
    im.width = w;
    im.height = h;
    im.rgba.assign(size_t(w) * size_t(h) * 4, 200);
    auto bytes = fx::EncodePng(im);
    return std::string(bytes.begin(), bytes.end());
}

// A PNG whose header says 16384x16384 (1 GB once decoded) in a few kilobytes: the header, then
// the start of a stream of zero rows. The decoder must refuse it from the header alone.
std::string PictureBomb() {
    // Builds one PNG chunk: the length of the data alone, then type and data, then a checksum over
    // type and data but not over the length. The checksums are right, so a refusal cannot be
    // blamed on a damaged chunk.
    auto chunk = [](const char* type, const std::string& data) {
        std::string c;
        // PNG numbers are stored with the highest byte first, whatever the machine's own order is.
        auto be32 = [&c](uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8)
                c.push_back(static_cast<char>((v >> shift) & 0xff));
        };
        be32(static_cast<uint32_t>(data.size()));
        const std::string body = type + data;
        c += body;
        be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
        return c;
    };
    const uint32_t side = 16384;
    std::string ihdr;
    for (uint32_t v : {side, side})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<char>((v >> shift) & 0xff));
    // The length is given because the bytes include zeros: without it the text would end at the
    // first one and only two of the five would be kept.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    // 64 rows, each a filter byte and 65536 bytes of pixels, about 4 MB of zeros that shrink to a
    // few kilobytes. The header promises 16384 rows.
    const std::string rows(64 * (side * 4 + 1), '\0');
    // `size` starts as the largest the output can be and is set by compress to what was written,
    // which the resize below then uses.
    uLongf size = compressBound(uLong(rows.size()));
    std::string idat(size, '\0');
    compress(reinterpret_cast<Bytef*>(idat.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
             uLong(rows.size()));
    idat.resize(size);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) +
           chunk("IEND", "");
}

// The address without a query, which Serve gives the metadata; the picture itself is at the same
// address with "?v=1".
std::string Host(const std::string& name) {
    return "http://pics.test/" + name + ".png";
}

// An entry whose picture lives at Host(name)?v=1, its metadata at Host(name).
std::string Entry(const std::string& name, int sort, bool show = true) {
    // Only the Android address and store link are filled in, so the tests expect the strip to use
    // those two; an entry with just the iOS ones gets no button.
    return R"({"Show": )" + std::string(show ? "true" : "false") + R"(, "Name": ")" + name +
           R"(", "PicAndroid": ")" + Host(name) + R"(?v=1", "Android": "market://)" + name +
           R"(", "SortValue": )" + std::to_string(sort) + "}";
}

// Wraps the entries in the object the remote value holds. `enable` false leaves the entries in
// place but switches the whole strip off.
std::string List(const std::vector<std::string>& entries, bool enable = true) {
    std::string s = R"({"Enable": )" + std::string(enable ? "true" : "false") + R"(, "Ads": [)";
    for (size_t i = 0; i < entries.size(); ++i)
        s += (i ? ", " : "") + entries[i];
    return s + "]}";
}

class CrossMarketing : public ::testing::Test {
  protected:
    void SetUp() override {
        // Named after the running test, so tests run side by side in separate processes do not
        // share a picture cache.
        dataDir = (fs::temp_directory_path() /
                   ("fendrix_promo_" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                      .string();
        // A run that was cut short may have left files behind, and a cached picture would change
        // which downloads happen.
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        platform.prefs = &prefs;
        platform.web = &web;
        platform.remoteConfig = &rc;
        platform.analytics = &analytics;
        platform.urlOpener = &opener;
        platform.pictures = &pictures;
        platform.dataDir = dataDir;
        // The tests replace members of `platform` after this call, for example the web client, and
        // count on the scene using the new ones.
        scene.SetPlatform(&platform);

        // The game controller only supplies gameStarted here: kept inactive, it runs nothing.
        fx::GameObject* g = scene.CreateObject("GameSetup");
        g->SetActive(false);
        gs = &g->AddBehaviour<GameSetup>();

        strip = scene.CreateObject("remotConfigThing");
        strip->Add<fx::UIElement>();
        games = scene.CreateObject("games", strip);
        games->Add<fx::UIElement>();
        scene.CreateObject("spacer", games)->Add<fx::UIElement>(); // not a button: stays first

        fx::GameObject* t = scene.CreateTemplate("promoButton");
        // The template has the parts a real button needs. Its children are read by position in the
        // tests: picture 0, tap area 1, label 2, so they must be made in this order.
        t->Add<fx::UIElement>();
        auto& bc = t->AddBehaviour<CrossMarketingButtonController>();
        fx::GameObject* picture = scene.CreateTemplate("picture", t);
        picture->Add<fx::UIElement>().hasImage = true;
        scene.CreateTemplate("tap", t)->Add<fx::UIElement>().isButton = true;
        scene.CreateTemplate("appName", t)->Add<fx::UIElement>().hasText = true;
        // Points at the template's own picture. Each copy must end up pointing at its own child
        // instead, which the tap test checks.
        bc.image = picture->handle();

        fx::GameObject* promo = scene.CreateObject("CrossMarketing");
        controller = &promo->AddBehaviour<CrossMarketingController>();
        ui = &promo->AddBehaviour<CrossMarketingUIController>();
        // Fills in by hand the links between the strip, the button template and the container that
        // the controller works with.
        ui->ourOtherGames = strip->handle();
        ui->buttonTemplate = t->handle();
        ui->ContentTransform = games->handle();
        ui->gs = gs;
        // Without this frame nothing would listen when a list arrives, and every test would see no
        // buttons.
        Frames(1); // Start: the strip subscribes
    }
    void TearDown() override { fs::remove_all(dataDir); }

    // Each frame starts once the picture worker has posted what it was given, so that a decoded
    // picture arrives in the frame right after its download, as it would on an idle machine.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            WaitForPictures();
            scene.Frame(1.0 / 60);
        }
    }
    void WaitForPictures() {
        // Waits for at least 20 s of sleeps in the worst case and then gives up, so a worker that
        // hangs fails the test instead of blocking it.
        for (int spins = 0; !pictures.idle() && spins < 20000; ++spins)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(pictures.idle());
    }
    // Serves the metadata and the picture of an entry made by Entry().
    void Serve(const std::string& name, const std::string& updated, int w = 4, int h = 2) {
        // The metadata goes to the bare address and the picture to the one with the query,
        // matching what Entry writes into the list.
        web.routes[Host(name)] = {200, R"({"updated": ")" + updated + R"("})", ""};
        web.routes[Host(name) + "?v=1"] = {200, PngText(w, h), ""};
    }
    // The remote value arrives through a successful fetch; then every web request is answered.
    void Fetch(const std::string& json) {
        // Takes a list through the whole path: fetch, activation, the delayed write, then the
        // downloads. Buttons from an earlier call are not removed, so a test that fetches several
        // times has to allow for them.
        rc.fetched["CrossMarketing"] = json;
        controller->GetRemoteConfig();
        rc.Complete(fx::FetchStatus::Success);
        Frames(2); // the delayed call runs WriteValues
        // One round answers the metadata, which leads to the picture request; the next answers
        // that, and a later frame brings the decoded picture. The fourth round leaves room to
        // spare.
        for (int i = 0; i < 4; ++i) {
            web.AnswerAll();
            Frames(1);
        }
    }
    std::vector<CrossMarketingButtonController*> Buttons() const {
        std::vector<CrossMarketingButtonController*> out;
        // Goes through the children in their order, so the result is also the order on screen. The
        // spacer has no button behaviour and is left out.
        for (fx::GameObject* c : games->children())
            if (auto* b = c->GetBehaviour<CrossMarketingButtonController>()) out.push_back(b);
        return out;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto* b : Buttons())
            out.push_back(b->AppName);
        return out;
    }
    // Must name the same file as the controller's cache does, since tests put files here for it to
    // find.
    std::string CachePath(const std::string& name) const { return dataDir + "/" + name + ".png"; }

    fx::Scene scene;
    fx::Platform platform;
    fx::MemoryPrefs prefs;
    FakeWeb web;
    FakeRemoteConfig rc;
    FakeAnalytics analytics;
    FakeOpener opener;
    // After the scene: it posts into it, so it goes first.
    fx::PictureWorker pictures{[this](std::function<void()> fn) { scene.Post(std::move(fn)); }};
    std::string dataDir;
    GameSetup* gs = nullptr;
    fx::GameObject* strip = nullptr;
    fx::GameObject* games = nullptr;
    CrossMarketingController* controller = nullptr;
    CrossMarketingUIController* ui = nullptr;
};

TEST_F(CrossMarketing, ASuccessfulFetchStoresTheTextAfterAZeroDelayAndBuildsTheButton) {
    Serve("Alpha", "s1");
    const std::string json = List({Entry("Alpha", 1)});
    rc.fetched["CrossMarketing"] = json;
    controller->GetRemoteConfig();
    // The controller asks with a cache time of one second, so a value fetched earlier does not
    // count as fresh for long.
    ASSERT_EQ(rc.expirations, std::vector<int>{1});
    rc.Complete(fx::FetchStatus::Success);
    EXPECT_FALSE(prefs.HasKey("CrossMarketingController")) << "WriteValues waits for the delayed call";
    Frames(2);
    // The text is stored exactly as it arrived, not written out again from the parsed list.
    EXPECT_EQ(prefs.GetString("CrossMarketingController"), json);
    // Answers are given by hand here, not through Fetch, so that the moment before WriteValues
    // runs can be checked above.
    for (int i = 0; i < 3; ++i) {
        web.AnswerAll();
        Frames(1);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"Alpha"});
    EXPECT_TRUE(strip->activeSelf());
}

TEST_F(CrossMarketing, FailedOrPendingFetchChangesNothing) {
    for (fx::FetchStatus s : {fx::FetchStatus::Failure, fx::FetchStatus::Pending}) {
        strip->SetActive(true);
        rc.fetched["CrossMarketing"] = List({}, false); // would hide the strip if it were read
        controller->GetRemoteConfig();
        // The controller's callback does run here, with a status other than success; it is the
        // controller that must then leave everything alone.
        rc.Complete(s, "offline");
        Frames(3);
        EXPECT_FALSE(prefs.HasKey("CrossMarketingController"));
        EXPECT_TRUE(strip->activeSelf());
        EXPECT_TRUE(web.requests.empty());
    }
}

TEST_F(CrossMarketing, InvalidRemoteJsonStoresNothingAndCallsNoListener) {
    int calls = 0;
    controller->onAdsFetchedCallback.Subscribe([&](const auto&) { ++calls; });
    // The first two do not parse: plain words and a list cut off in the middle. The last two are
    // valid JSON but not an object, which counts as invalid just the same.
    for (const char* text : {"not json", R"({"Enable": true, "Ads": [)", "[1, 2]", "42"}) {
        // Calls the parsing step directly, so no fetch or delay stands between the text and the
        // checks.
        controller->JsonToInvoke(text);
        EXPECT_EQ(calls, 0) << text;
        EXPECT_FALSE(prefs.HasKey("CrossMarketingController")) << text;
        // The strip hides only when its listener is called, so it stays visible as long as the
        // text is refused.
        EXPECT_TRUE(strip->activeSelf()) << text;
    }
    // An empty value is valid: the listeners hear of no list, the strip hides, the text is kept.
    controller->JsonToInvoke("");
    EXPECT_EQ(calls, 1);
    // The stored text is empty, so the check is for the key and its kind; reading the value could
    // not tell it from a missing key.
    EXPECT_TRUE(prefs.HasKeyOfKind("CrossMarketingController", fx::PrefsStore::Kind::String));
    EXPECT_FALSE(strip->activeSelf());
}

TEST_F(CrossMarketing, DisabledListBuildsNoButtonAndHidesTheStrip) {
    Serve("Alpha", "s1");
    Fetch(List({Entry("Alpha", 1)}, false));
    EXPECT_TRUE(Buttons().empty());
    EXPECT_FALSE(strip->activeSelf());
    // The list is dropped before any download, so not even the metadata of its entry is asked for.
    EXPECT_TRUE(web.requests.empty());
}

TEST_F(CrossMarketing, EntriesThatCannotBeShownAreSkippedWithoutRequests) {
    struct Case {
        const char* what;
        std::string entry;
    };
    // A valid picture and a valid store link, joined into the cases below so that each entry has
    // just one thing wrong with it.
    const std::string pic = R"("PicAndroid": "http://pics.test/x.png?v=1")";
    const std::string store = R"("Android": "market://x")";
    const std::vector<Case> cases = {
        {"Show false", Entry("Bad", 1, false)},
        {"Show absent", R"({"Name": "Bad", )" + pic + ", " + store + "}"},
        {"empty picture", R"({"Show": true, "Name": "Bad", "PicAndroid": "", )" + store + "}"},
        {"blank picture", R"({"Show": true, "Name": "Bad", "PicAndroid": " \t ", )" + store + "}"},
        {"empty store", R"({"Show": true, "Name": "Bad", )" + pic + R"(, "Android": ""})"},
        {"blank store", R"({"Show": true, "Name": "Bad", )" + pic + R"(, "Android": "  "})"},
        {"only the other platform",
         R"({"Show": true, "Name": "Bad", "PicIOS": "http://p/x.png", "IOS": "s://x"})"},
        {"path in name", R"({"Show": true, "Name": "../Bad", )" + pic + ", " + store + "}"},
        {"folder in name", R"({"Show": true, "Name": "a/Bad", )" + pic + ", " + store + "}"},
        {"parent folder name", R"({"Show": true, "Name": "..", )" + pic + ", " + store + "}"},
    };
    Serve("Good", "s1");
    // The bad entries' picture is really served, so an entry accepted by mistake would get its
    // button and be noticed.
    web.routes["http://pics.test/x.png"] = {200, R"({"updated": "s1"})", ""};
    web.routes["http://pics.test/x.png?v=1"] = {200, PngText(2, 2), ""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the buttons of the case before, since Fetch does not; the frame below lets the
        // removal finish.
        for (fx::GameObject* b : games->children())
            if (b->GetBehaviour<CrossMarketingButtonController>()) scene.Destroy(b);
        Frames(1);
        web.requests.clear();
        Fetch(List({c.entry, Entry("Good", 2)}));
        EXPECT_EQ(Names(), std::vector<std::string>{"Good"});
        // The metadata is always asked for first, so no request here means that nothing at all was
        // asked for that entry.
        EXPECT_EQ(web.Count("http://pics.test/x.png"), 0);
        // Where the name "../Bad" would lead if it were joined to the data folder: one folder
        // above it.
        EXPECT_FALSE(fs::exists(dataDir + "/../Bad.png"));
    }
}

TEST_F(CrossMarketing, ButtonsSortByValueAndEqualValuesKeepTheirCreationOrder) {
    for (const char* n : {"A", "B", "C", "D"})
        Serve(n, "s1");
    // Three entries share the value 1 and B alone has 0, so the test covers both sorting and ties.
    rc.fetched["CrossMarketing"] = List({Entry("A", 1), Entry("B", 0), Entry("C", 1), Entry("D", 1)});
    controller->GetRemoteConfig();
    rc.Complete(fx::FetchStatus::Success);
    Frames(2);
    // Answering all metadata together leaves four picture requests waiting, which the loop below
    // can answer in an order of its own.
    web.AnswerAll(); // all metadata
    Frames(1);
    // Pictures arrive C, A, B, D: among the equal values C was made first.
    for (const char* n : {"C", "A", "B", "D"}) {
        // The row grows as C, then C A, then B C A once B's lower value puts it in front, then B C
        // A D. The list's own order, A before C, plays no part among equal values.
        web.AnswerOnly(Host(n) + "?v=1");
        Frames(1);
    }
    Frames(1); // the last picture is decoded on the worker and arrives a frame later
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C", "A", "D"}));
    EXPECT_EQ(games->child(0)->name(), "spacer") << "other children stay in front";
}

TEST_F(CrossMarketing, PictureCacheFollowsTheStamp) {
    struct Case {
        const char* what;
        const char* storedStamp; // nullptr: none stored
        bool fileExists;
        bool expectDownload;
    };
    const Case cases[] = {
        {"same stamp, file there", "s1", true, false},
        {"same stamp, file missing", "s1", false, true},
        {"changed stamp, file there", "s0", true, true},
        {"no stamp yet, file there", nullptr, true, true},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each case, so that the stamps and files of one case do not count for the
        // next.
        const std::string name = "G" + std::to_string(i++);
        Serve(name, "s1", 5, 4); // the server's picture is 5x4, the cached one 3x2
        // The stamp's key is this prefix followed directly by the entry's name.
        if (c.storedStamp) prefs.SetString("CrossMarketingUIController" + name, c.storedStamp);
        if (c.fileExists) {
            fx::Image old{3, 2, std::vector<uint8_t>(3 * 2 * 4, 9)};
            ASSERT_TRUE(fx::WritePngFile(CachePath(name), old));
        }
        Fetch(List({Entry(name, 1)}));
        EXPECT_EQ(web.Count(Host(name)), 1) << "metadata is always asked";
        // The download is skipped only when the stored stamp equals the server's and the file is
        // there; if either fails, the picture is fetched again.
        EXPECT_EQ(web.Count(Host(name) + "?v=1"), c.expectDownload ? 1 : 0);
        auto buttons = Buttons();
        // Buttons of earlier cases are still in the row, so this case's button is found by its
        // name and not by its position.
        auto it = std::find_if(buttons.begin(), buttons.end(), [&](auto* b) { return b->AppName == name; });
        ASSERT_NE(it, buttons.end());
        // The size shows where the picture came from: 5x4 is the server's, 3x2 the file's.
        EXPECT_EQ((*it)->pic.width, c.expectDownload ? 5 : 3);
        EXPECT_EQ((*it)->picHeight, c.expectDownload ? 4 : 2);
        EXPECT_EQ(prefs.GetString("CrossMarketingUIController" + name), "s1");
        fx::Image onDisk;
        std::vector<uint8_t> bytes;
        // Read back from disk, because the button's picture alone does not show whether the file
        // was replaced.
        ASSERT_TRUE(fx::ReadFileBytes(CachePath(name), bytes));
        ASSERT_TRUE(fx::DecodePng(bytes, onDisk));
        EXPECT_EQ(onDisk.width, c.expectDownload ? 5 : 3) << "a download overwrites the file";
    }
}

TEST_F(CrossMarketing, WithoutADataFolderPicturesAreDownloadedAndNotCached) {
    // Only the platform's copy is cleared; the fixture's `dataDir` still names the folder, which
    // the last check looks into.
    platform.dataDir.clear();
    Serve("Alpha", "s1");
    // A current stamp is stored, so the missing folder is the one reason left to download.
    prefs.SetString("CrossMarketingUIControllerAlpha", "s1");
    Fetch(List({Entry("Alpha", 1)}));
    EXPECT_EQ(web.Count(Host("Alpha") + "?v=1"), 1);
    EXPECT_EQ(Names(), std::vector<std::string>{"Alpha"});
    // Joining an empty folder with the file name would give this path at the root of the disk.
    EXPECT_FALSE(fs::exists("/Alpha.png"));
    EXPECT_TRUE(fs::is_empty(dataDir));
}

TEST_F(CrossMarketing, BadMetadataOrPictureGivesThatEntryNoButton) {
    struct Case {
        const char* what;
        FakeWeb::Answer meta;
        FakeWeb::Answer picture;
    };
    const std::string png = PngText(2, 2);
    const Case cases[] = {
        {"metadata is the picture itself", {200, png, ""}, {200, png, ""}},
        {"metadata without updated", {200, R"({"version": "s1"})", ""}, {200, png, ""}},
        {"updated not a text", {200, R"({"updated": 5})", ""}, {200, png, ""}},
        {"metadata request error", {0, "", "refused"}, {200, png, ""}},
        {"picture not found", {200, R"({"updated": "s1"})", ""}, {404, "missing", ""}},
        {"picture not a PNG", {200, R"({"updated": "s1"})", ""}, {200, "<html>", ""}},
    };
    Serve("Good", "s1");
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "Bad" + std::to_string(i++);
        // A picture address without '?': the same address answers the metadata request.
        const std::string url = "http://pics.test/plain/" + name + ".png";
        // Without a query the metadata and the picture share one address, so what is served here
        // is what a picture request would get as well.
        web.routes[url] = c.meta;
        const std::string entry = R"({"Show": true, "Name": ")" + name + R"(", "PicAndroid": ")" + url +
                                  R"(", "Android": "market://x", "SortValue": 0})";
        // Picks the two cases whose metadata is good and whose picture is bad. A case with
        // "updated": 5 does not match, because the quote after the colon is missing.
        if (c.meta.status == 200 && c.meta.body.find("\"updated\": \"") != std::string::npos) {
            // The metadata is fine: point the picture at its own route through a query.
            web.routes[url + "?p"] = c.picture;
            Fetch(List({R"({"Show": true, "Name": ")" + name + R"(", "PicAndroid": ")" + url +
                            R"(?p", "Android": "market://x", "SortValue": 0})",
                        Entry("Good", 1)}));
            EXPECT_EQ(web.Count(url), 1);
            EXPECT_EQ(web.Count(url + "?p"), 1);
            // The stamp may be stored only together with its picture; otherwise the next start
            // would take the cache for current.
            EXPECT_FALSE(prefs.HasKey("CrossMarketingUIController" + name)) << "no stamp without a picture";
        } else {
            Fetch(List({entry, Entry("Good", 1)}));
            // A picture request would go to the same address and make this 2.
            EXPECT_EQ(web.Count(url), 1) << "only the metadata request";
        }
        const auto names = Names();
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0);
        // At least one, not exactly one: every case fetches "Good" again and the buttons of
        // earlier cases stay in the row.
        EXPECT_GE(std::count(names.begin(), names.end(), "Good"), 1) << "the other entry still loads";
        EXPECT_FALSE(fs::exists(CachePath(name)));
    }
}

TEST_F(CrossMarketing, ALateButtonLeavesTheStripAsTheRunSetIt) {
    struct Case {
        bool gameStarted;
        bool expectVisible;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.gameStarted ? "run started" : "before the run");
        // Both cases start with the strip hidden, so a visible strip at the end must have been
        // shown while the list was handled.
        strip->SetActive(false);
        gs->gameStarted = c.gameStarted;
        Serve(c.gameStarted ? "Late" : "Early", "s1");
        Fetch(List({Entry(c.gameStarted ? "Late" : "Early", 1)}));
        // Before the run, the new button brings the strip back. Once the run has started it stays
        // hidden, so a slow download cannot put promotions over the game.
        EXPECT_EQ(strip->activeSelf(), c.expectVisible);
    }
}

TEST_F(CrossMarketing, EachButtonReportsItsShowingAndEachTapOpensItsPage) {
    Serve("Alpha", "s1");
    Serve("Beta", "s1");
    Fetch(List({Entry("Alpha", 2), Entry("Beta", 1)}));
    // Beta has the lower sort value and stands first although the list names it second; the index
    // used for Alpha below depends on this.
    ASSERT_EQ(Names(), (std::vector<std::string>{"Beta", "Alpha"}));
    EXPECT_EQ(analytics.Count("CrossMarketingShow", "Alpha"), 1);
    EXPECT_EQ(analytics.Count("CrossMarketingShow", "Beta"), 1);
    EXPECT_EQ(analytics.impressions.size(), 2u);
    // Count leaves the platform out, so it is checked here on its own.
    EXPECT_EQ(analytics.impressions[0].platform, CrossMarketingButtonController::PlatformName());
    for (auto* b : Buttons()) {
        // Child 2 is the label, by the order in which SetUp builds the template.
        auto* label = b->go().child(2)->Get<fx::UIElement>();
        EXPECT_EQ(label->text.text, b->AppName);
        auto* picture = b->image->Get<fx::UIElement>();
        ASSERT_TRUE(picture->image.texture) << "the picture is shown";
        EXPECT_EQ(picture->image.texture->image.width, b->picWidth);
        EXPECT_TRUE(picture->image.preserveAspect);
        // A copy that kept the template's link would draw its picture on the template, and every
        // button would share that one image.
        EXPECT_EQ(b->image.get(), b->go().child(0)) << "the copy's image is its own child";
    }
    auto* alpha = Buttons()[1];
    auto* tap = alpha->go().child(1)->Get<fx::UIElement>();
    ASSERT_TRUE(tap->onClick);
    // Two taps in a row must open the page twice and be reported twice; nothing merges them.
    tap->onClick();
    tap->onClick();
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"market://Alpha", "market://Alpha"}));
    EXPECT_EQ(analytics.Count("CrossMarketingClick", "Alpha"), 2);
    EXPECT_EQ(analytics.Count("CrossMarketingClick", "Beta"), 0);
}

// Pictures from a real HTTP server on 127.0.0.1: a header that promises a 16384x16384 picture and
// one a pixel wider than the limit are refused before decoding (no button, no file, no stamp); a
// cached bomb left by an older version is thrown away and replaced; a picture at the limit loads.
TEST_F(CrossMarketing, PictureBombsFromTheNetworkAreRefusedFromTheHeaderAndNeverCached) {
    const std::string bomb = PictureBomb();
    ASSERT_LT(bomb.size(), 64u * 1024) << "a small download";
    int w = 0, h = 0;
    // Shows that the header is readable and gives the huge size. Otherwise the picture could be
    // refused merely for being broken, and the test would prove nothing about the limit.
    ASSERT_TRUE(fx::PngSize(std::vector<uint8_t>(bomb.begin(), bomb.end()), w, h));
    ASSERT_EQ(w, 16384);
    // The edges of the limit: 1024 on both sides is still taken, while 1025x1 has few pixels but
    // is one too wide.
    const std::string atLimit = PngText(1024, 1024), wide = PngText(1025, 1), small = PngText(8, 8);
    // The handler uses the pictures by reference. They are declared before the server, so they
    // outlive it.
    fx::LoopbackServer server([&](const std::string& path, const std::atomic<bool>&) {
        using R = fx::LoopbackServer;
        // An address without a query is a metadata request, and every name gets the same stamp.
        if (path.find('?') == std::string::npos) return R::Reply("200 OK", R"({"updated": "s1"})");
        if (path == "/Bomb.png?v=1") return R::Reply("200 OK", bomb);
        if (path == "/Wide.png?v=1") return R::Reply("200 OK", wide);
        if (path == "/Fine.png?v=1") return R::Reply("200 OK", atLimit);
        if (path == "/Cached.png?v=1") return R::Reply("200 OK", small);
        return R::Reply("404 Not Found", "");
    });
    ASSERT_TRUE(server.running());
    // Answers are posted into the scene and arrive during its frames, so the loop below has to
    // keep running them.
    fx::CurlWebClient curl([this](std::function<void()> fn) { scene.Post(std::move(fn)); });
    platform.web = &curl;
    // An older version cached a bomb under a current stamp.
    prefs.SetString("CrossMarketingUIControllerCached", "s1");
    // With the stamp current and the file there, the cache would normally be used; it is the
    // refused decoding that has to lead to a download.
    ASSERT_TRUE(fx::WriteFileBytes(CachePath("Cached"), std::vector<uint8_t>(bomb.begin(), bomb.end())));

    // Like Entry, but with the address of the local server, whose port is known only once it runs.
    auto entry = [&](const std::string& name, int sort) {
        return R"({"Show": true, "Name": ")" + name + R"(", "PicAndroid": ")" +
               server.url("/" + name + ".png") + R"(?v=1", "Android": "https://store.test/)" + name +
               R"(", "SortValue": )" + std::to_string(sort) + "}";
    };
    rc.fetched["CrossMarketing"] =
        List({entry("Bomb", 1), entry("Wide", 2), entry("Fine", 3), entry("Cached", 4)});
    controller->GetRemoteConfig();
    rc.Complete(fx::FetchStatus::Success);
    Frames(3);
    // Frames go on while the pictures travel and are decoded; every entry's sequence ends.
    for (int i = 0; i < 5000 && scene.liveSequences() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Frames(1);
    }
    ASSERT_EQ(scene.liveSequences(), 0u);

    EXPECT_EQ(Names(), (std::vector<std::string>{"Fine", "Cached"}));
    for (const char* refused : {"Bomb", "Wide"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(fs::exists(CachePath(refused))) << "a refused picture is never cached";
        EXPECT_FALSE(prefs.HasKey(std::string("CrossMarketingUIController") + refused))
            << "nor its stamp stored";
    }
    const auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->picWidth, 1024);
    EXPECT_EQ(buttons[1]->picWidth, 8) << "the cached bomb was replaced by the download";
    fx::Image onDisk;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fx::ReadFileBytes(CachePath("Cached"), bytes));
    // Decoded with the limit used for promotion pictures, so the bomb would be refused here if it
    // were still in the file.
    ASSERT_TRUE(fx::DecodePng(bytes, onDisk, fx::PromotionPictureLimit()));
    EXPECT_EQ(onDisk.width, 8);
    ASSERT_TRUE(fx::ReadFileBytes(CachePath("Fine"), bytes));
    ASSERT_TRUE(fx::DecodePng(bytes, onDisk, fx::PromotionPictureLimit()));
    EXPECT_EQ(onDisk.width, 1024);
    // The fixture's platform outlives `curl`, so the pointer is put back before this function
    // ends.
    platform.web = &web;
}

// The picture is decoded on the worker and reaches the game through its post: until it is
// delivered the frames run on with no button; the frame after delivery has it.
TEST_F(CrossMarketing, TheButtonAppearsWhenItsPictureIsReadyAndFramesGoOnMeanwhile) {
    // Catches what the worker posts, so that the test decides when the scene gets the decoded
    // picture.
    fx::CallbackQueue held;
    // Declared after the queue it posts to, so it is destroyed first.
    fx::PictureWorker worker(held.poster());
    platform.pictures = &worker;
    Serve("Alpha", "s1", 6, 3);
    // The frames in here wait for the fixture's own worker, which has nothing to do, and so do not
    // wait for this one.
    Fetch(List({Entry("Alpha", 1)}));
    // Decoding runs on another thread, so the test waits until its result is in the queue, for a
    // bounded time.
    for (int i = 0; i < 5000 && held.size() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(held.size(), 1u) << "the decoded picture waits to be delivered";
    const auto before = scene.frameCount();
    Frames(10);
    EXPECT_EQ(scene.frameCount(), before + 10);
    EXPECT_TRUE(Buttons().empty());
    EXPECT_FALSE(prefs.HasKey("CrossMarketingUIControllerAlpha"))
        << "nothing is stored before the picture is";
    // Runs the held callback on the test's own thread; the frame after it lets the waiting
    // sequence go on and make the button.
    held.Drain();
    Frames(1);
    ASSERT_EQ(Names(), std::vector<std::string>{"Alpha"});
    EXPECT_EQ(Buttons()[0]->picWidth, 6);
    EXPECT_TRUE(fs::exists(CachePath("Alpha")));
    // The local worker ends with this test, while the platform is still used by the fixture.
    platform.pictures = &pictures;
}

// A list of 40 games makes buttons, downloads, files and stamps for the first few that can be
// shown, not for all 40: entries that cannot be shown do not count against the limit.
TEST_F(CrossMarketing, ALongListShowsAHandfulOfGames) {
    // Comes first in the list and cannot be shown. If it counted against the limit, the last
    // expected game would be missing.
    std::vector<std::string> entries{Entry("Hidden", 0, false)};
    for (int i = 0; i < 40; ++i) {
        const std::string name = "Game" + std::to_string(i);
        Serve(name, "s1");
        entries.push_back(Entry(name, i));
    }
    Fetch(List(entries));
    std::vector<std::string> first;
    for (int i = 0; i < CrossMarketingUIController::kMaxGames; ++i) first.push_back("Game" + std::to_string(i));
    EXPECT_EQ(Names(), first);
    // The exact total shows that the remaining games cost no request at all, neither metadata nor
    // picture.
    EXPECT_EQ(web.requests.size(), 2u * CrossMarketingUIController::kMaxGames) << "metadata and picture each";
    // This name, like the stamp check at the end, fits a limit of six, where Game0 to Game5 are
    // shown. Both have to change if kMaxGames is raised.
    EXPECT_EQ(web.Count(Host("Game6")), 0) << "no request for a game past the limit";
    int files = 0;
    for (const auto& e : fs::directory_iterator(dataDir)) files += e.path().extension() == ".png";
    EXPECT_EQ(files, CrossMarketingUIController::kMaxGames);
    EXPECT_FALSE(prefs.HasKey("CrossMarketingUIControllerGame6"));
}

// A picture whose PNG is larger than the cache takes is shown but not kept: no file, no stamp, and
// the next start downloads it again. One within the limit is cached as before.
TEST_F(CrossMarketing, APictureLargerThanTheCacheTakesIsShownButNotKept) {
    // Noise does not compress: 512x512 RGBA of it is about 1 MB of PNG.
    fx::Image noise;
    noise.width = noise.height = 512;
    noise.rgba.resize(512u * 512u * 4u);
    // A fixed start value gives the same noise, and so the same PNG size, on every run.
    std::uint32_t x = 12345;
    for (auto& b : noise.rgba) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of this kind of generator repeat after a few
        // steps, and such a pattern would compress.
        b = static_cast<std::uint8_t>(x >> 24);
    }
    const auto big = fx::EncodePng(noise);
    // Makes sure the picture really is over the limit; if the limit were raised above it, the test
    // stops here instead of checking the wrong case.
    ASSERT_GT(big.size(), CrossMarketingUIController::kMaxCachedPictureBytes);
    web.routes[Host("Big")] = {200, R"({"updated": "s1"})", ""};
    web.routes[Host("Big") + "?v=1"] = {200, std::string(big.begin(), big.end()), ""};
    Serve("Small", "s1");
    Fetch(List({Entry("Big", 1), Entry("Small", 2)}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Big", "Small"}));
    EXPECT_FALSE(fs::exists(CachePath("Big")));
    // With a stamp but no file, or a file but no stamp, the cache would be half filled; neither is
    // kept.
    EXPECT_FALSE(prefs.HasKey("CrossMarketingUIControllerBig"));
    EXPECT_TRUE(fs::exists(CachePath("Small")));
    EXPECT_EQ(prefs.GetString("CrossMarketingUIControllerSmall"), "s1");
}

// A list nested deeper than a list is, or longer than a handful of games needs, is not a list:
// nothing is stored and no listener is called, as for text that is not JSON.
TEST_F(CrossMarketing, AListPastItsLimitsIsNoList) {
    std::string deep = R"({"Enable": true, "Ads": [)";
    // 100000 open brackets, each closed again: the text is well formed and only its depth is
    // wrong. A parser calling itself for each level without a limit could run out of stack.
    for (int i = 0; i < 100000; ++i) deep += "[";
    for (int i = 0; i < 100000; ++i) deep += "]";
    deep += "]}";
    std::string padded = List({Entry("Alpha", 1)});
    // Put in just before the closing brace, so the text stays valid JSON with a usable entry and
    // is refused for its length alone.
    padded.insert(padded.size() - 1, ", \"pad\": \"" + std::string(kMaxListBytes, 'x') + "\"");
    for (const std::string& json : {deep, padded}) {
        Serve("Alpha", "s1");
        Fetch(json);
        EXPECT_TRUE(Buttons().empty());
        EXPECT_FALSE(prefs.HasKey("CrossMarketingController"));
        // Alpha is served in both rounds, so the absence of requests comes from the refused list
        // and not from a missing route.
        EXPECT_TRUE(web.requests.empty());
    }
    std::optional<CrossMarketingAds> ads;
    JsonObject meta;
    // The value alone fills the limit, and the text around it goes past it.
    EXPECT_FALSE(ParseJsonObject(R"({"updated": ")" + std::string(kMaxMetadataBytes, 'x') + "\"}", meta));
    std::string many = R"({"Enable": true, "Ads": [)";
    // Ten entries more than are kept. Unlike too many bytes, too many entries do not make the list
    // invalid: parsing succeeds and the rest is left out.
    for (std::size_t i = 0; i < kMaxListEntries + 10; ++i) many += (i ? ", " : "") + Entry("G" + std::to_string(i), 0);
    ASSERT_TRUE(ParseCrossMarketingAds(many + "]}", ads));
    EXPECT_EQ(ads->Ads.size(), kMaxListEntries);
}

TEST(CrossMarketingAds, ParsesMembersByNameAndKeepsDefaultsForTheRest) {
    std::optional<CrossMarketingAds> ads;
    // The return value tells whether the text was valid, and `ads` whether it held a list. Blank
    // text is valid and leaves `ads` empty.
    ASSERT_TRUE(ParseCrossMarketingAds(
        R"({"Enable": true, "Extra": 1, "Ads": [{"Show": true, "Name": "N", "PicIOS": "pi", "PicAndroid": "pa",
            "IOS": "i", "Android": "a", "SortValue": -7}, {"SortValue": 99999999999, "Show": "yes"}]})",
        ads));
    ASSERT_TRUE(ads);
    EXPECT_TRUE(ads->Enable);
    ASSERT_EQ(ads->Ads.size(), 2u);
    const auto& a = ads->Ads[0];
    EXPECT_TRUE(a.Show);
    // Joining the five texts checks them in one comparison: N, pi, pa, i and a give "Npipaia", and
    // two swapped members would change it.
    EXPECT_EQ(a.Name + a.PicIOS + a.PicAndroid + a.IOS + a.Android, "Npipaia");
    EXPECT_EQ(a.SortValue, -7);
    // 99999999999 is larger than 2147483647, the most the field can hold, so the default stays
    // instead of a cut-off number.
    EXPECT_EQ(ads->Ads[1].SortValue, 0) << "outside 32 bits";
    // The text "yes" is not a boolean, so the member keeps its default and the entry is not shown.
    EXPECT_FALSE(ads->Ads[1].Show);
    // `ads` still holds the two entries from above, so this also checks that a new parse replaces
    // them.
    ASSERT_TRUE(ParseCrossMarketingAds(R"({"Enable": true})", ads));
    EXPECT_TRUE(ads && ads->Ads.empty());
    ASSERT_TRUE(ParseCrossMarketingAds("  \n", ads));
    EXPECT_FALSE(ads);
}

} // namespace

// The promotion strip end to end: the shipped game, its remote config and pictures from a local
// HTTP server on 127.0.0.1, real web requests. Of four games one answers slowly, one is missing
// (404) and one sends a broken PNG: the two good ones get buttons, laid out left to right without
// overlap and showing their pictures, and each tap opens its own store page; a store URL that is
// not http(s) is never opened.
#include "game/GameModule.h"
#include "game/services/CrossMarketingButtonController.h"
#include "platform/host/Host.h"
#include "platform/services/UrlOpener.h"
#include "platform/storage/Png.h"
#include "platform/ui/UIElement.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Png(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    fx::Image im;
    im.width = w;
    im.height = h;
    im.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
    for (std::size_t i = 0; i < im.rgba.size(); i += 4) {
        im.rgba[i] = r;
        im.rgba[i + 1] = g;
        im.rgba[i + 2] = b;
        im.rgba[i + 3] = 255;
    }
    const auto bytes = fx::EncodePng(im);
    return std::string(bytes.begin(), bytes.end());
}

class PromoServer {
  public:
    PromoServer() {
        // /pic/NAME answers the metadata; /pic/NAME?v=1 the picture.
        server_.Get(R"(/pic/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            if (name == "Gamma") {
                res.status = 404;
                return;
            }
            if (!req.has_param("v")) {
                res.set_content(R"({"updated": "1"})", "application/json");
                return;
            }
            if (name == "Beta") std::this_thread::sleep_for(std::chrono::milliseconds(400)); // the slow one
            if (name == "Delta") {
                res.set_content("\x89PNG\r\n\x1a\nthis is no picture", "image/png");
                return;
            }
            res.set_content(name == "Alpha" ? Png(64, 32, 250, 40, 40) : Png(32, 64, 40, 40, 250), "image/png");
        });
        server_.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(json{{"CrossMarketing", list_.dump()}}.dump(), "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        json ads = json::array();
        const struct {
            const char* name;
            int sort;
            std::string store;
        } games[] = {{"Beta", 2, "https://store.example/beta"},
                     {"Alpha", 1, "https://store.example/alpha"},
                     {"Gamma", 3, "https://store.example/gamma"},
                     {"Delta", 4, "https://store.example/delta"},
                     {"Epsilon", 5, "file:///etc/passwd"}};
        for (const auto& g : games) {
            // Epsilon shares Alpha's picture: its button is there, its page is never opened.
            const std::string pic = std::string(g.name) == "Epsilon" ? "Alpha" : g.name;
            ads.push_back({{"Show", true}, {"Name", g.name}, {"PicAndroid", url("/pic/" + pic + "?v=1")},
                           {"Android", g.store}, {"SortValue", g.sort}});
        }
        list_ = {{"Enable", true}, {"Ads", ads}};
    }
    ~PromoServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    json list_;
};

TEST(PromoStrip, FourGamesFromALocalServer) {
    PromoServer server;
    const fs::path data = fs::temp_directory_path() / ("fendrix_promo_" + std::to_string(::getpid()));
    fs::remove_all(data);
    fx::HostOptions o;
    o.contentDir = std::string(FENDRIX_SOURCE_DIR) + "/content";
    o.dataDir = data.string();
    o.remoteConfigUrl = server.url("/config");
    o.registerGame = game::RegisterGame;
    fx::Host host;
    std::string err;
    ASSERT_TRUE(host.Start(o, err)) << err;
    fx::Scene& s = host.scene();
    auto frame = [&] {
        s.input().BeginFrame();
        host.Frame(1.0 / 60);
    };
    auto buttons = [&] { return s.FindObjectsOfType<CrossMarketingButtonController>(); };
    // The answers come from worker threads: wait (bounded) for the slow one's button.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (buttons().size() < 3 && std::chrono::steady_clock::now() < until) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int i = 0; i < 30; ++i) frame(); // the missing and the broken ones have surely ended by now
    ASSERT_EQ(buttons().size(), 3u);
    // In the strip's child order (the sort), which is the row's order.
    std::vector<CrossMarketingButtonController*> bs;
    for (fx::GameObject* c : s.Find("games")->children())
        if (auto* b = c->GetBehaviour<CrossMarketingButtonController>()) bs.push_back(b);
    ASSERT_EQ(bs.size(), 3u);
    EXPECT_EQ(bs[0]->AppName, "Alpha");
    EXPECT_EQ(bs[1]->AppName, "Beta");
    EXPECT_EQ(bs[2]->AppName, "Epsilon");
    EXPECT_TRUE(fs::exists(data / "Alpha.png") && fs::exists(data / "Beta.png"));
    EXPECT_FALSE(fs::exists(data / "Delta.png")) << "a broken picture is not cached";
    ASSERT_NE(s.Find("remotConfigThing"), nullptr) << "the strip is shown";

    // Left to right in sort order, side by side in one row inside the strip, no overlap.
    const fx::Vec4 strip = fx::ScreenRect(s, *s.Find("games"));
    std::vector<fx::Vec4> rects;
    for (auto* b : bs) rects.push_back(fx::ScreenRect(s, b->go()));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE(bs[i]->AppName);
        EXPECT_GT(rects[i].z, 0.0f);
        EXPECT_GE(rects[i].x, strip.x);
        EXPECT_LE(rects[i].x + rects[i].z, strip.x + strip.z);
        EXPECT_GE(rects[i].y, strip.y);
        EXPECT_LE(rects[i].y + rects[i].w, strip.y + strip.w);
        EXPECT_FLOAT_EQ(rects[i].y, rects[0].y);
        if (i > 0) {
            EXPECT_LT(rects[i - 1].x + rects[i - 1].z, rects[i].x);
        }
        // The picture is on its image, with its aspect kept inside the image's square.
        const fx::UIElement* im = bs[i]->image->Get<fx::UIElement>();
        ASSERT_TRUE(im->image.texture);
        EXPECT_TRUE(im->image.preserveAspect);
        const fx::Vec4 fit = fx::FitRect(fx::ScreenRect(s, *bs[i]->image), float(bs[i]->picWidth),
                                         float(bs[i]->picHeight));
        EXPECT_NEAR(fit.z / fit.w, float(bs[i]->picWidth) / float(bs[i]->picHeight), 0.01f);
    }

    // A tap on each button opens its own page; the file: one is refused.
    for (auto* b : bs) {
        const fx::Vec4 r = fx::ScreenRect(s, b->go());
        const fx::Vec2 c(r.x + r.z / 2, r.y + r.w / 2);
        s.input().BeginFrame();
        s.input().PointerDown(c);
        host.Frame(1.0 / 60);
        s.input().BeginFrame();
        s.input().PointerUp(c);
        host.Frame(1.0 / 60);
    }
    EXPECT_EQ(host.urlOpener().opened(),
              (std::vector<std::string>{"https://store.example/alpha", "https://store.example/beta"}));
    EXPECT_EQ(s.counters().services["UrlOpener.Refused"], 1);
    EXPECT_EQ(s.counters().services["UrlOpener.Open"], 2);
    fs::remove_all(data);
}

} // namespace

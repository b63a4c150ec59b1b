#include "game/services/CrossMarketingUIController.h"

#include "game/flow/GameSetup.h"
#include "game/services/CrossMarketingButtonController.h"
#include "game/services/CrossMarketingController.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/WebClient.h"
#include "platform/services/Platform.h"
#include "platform/storage/DataDir.h"
#include "platform/storage/PictureWorker.h"
#include "platform/storage/Png.h"
#include "platform/storage/PrefsStore.h"
#include "platform/ui/UIElement.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

bool Blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// An entry LoadImage would make a button for, given good answers.
bool Showable(const CrossMarketingAd& ad) {
    return ad.Show && !Blank(ad.PicAndroid) && !Blank(ad.Android) && fx::IsPlainFileName(ad.Name);
}

// One web answer, filled by the callback. Shared with the callback, which may come after the
// sequence has ended.
struct Reply {
    bool done = false;
    int status = 0;
    std::string body, error;
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

// One picture from the worker, filled by its callback (shared for the same reason as Reply).
struct Decoded {
    bool done = false;
    fx::PictureWorker::Result result;
};

// A download: decoded and encoded again for the cache.
std::shared_ptr<Decoded> Decode(fx::PictureWorker& worker, std::vector<uint8_t> bytes,
                                fx::PictureLimit limit) {
    auto d = std::make_shared<Decoded>();
    worker.Decode(std::move(bytes), limit, true, [d](fx::PictureWorker::Result r) {
        d->result = std::move(r);
        d->done = true;
    });
    return d;
}

// A cached file: read and decoded.
std::shared_ptr<Decoded> Decode(fx::PictureWorker& worker, const std::string& path, fx::PictureLimit limit) {
    auto d = std::make_shared<Decoded>();
    // A file larger than the game ever caches was not written by it.
    worker.DecodeFile(
        path, limit,
        [d](fx::PictureWorker::Result r) {
            d->result = std::move(r);
            d->done = true;
        },
        CrossMarketingUIController::kMaxCachedPictureBytes);
    return d;
}

std::shared_ptr<Reply> Request(fx::WebClient& web, const std::string& url) {
    auto reply = std::make_shared<Reply>();
    web.Get(url, [reply](int status, std::string body, std::string error) {
        reply->status = status;
        reply->body = std::move(body);
        reply->error = std::move(error);
        reply->done = true;
    });
    return reply;
}

} // namespace

void CrossMarketingUIController::WarnOnce(const std::string& what) {
    if (!warned_) fx::LogWarning("CrossMarketingUIController: " + what);
    warned_ = true;
}

void CrossMarketingUIController::Start() {
    if (auto* c = go().GetBehaviour<CrossMarketingController>())
        listenerId =
            c->onAdsFetchedCallback.Subscribe([this](const auto& ads) { onAdsFetchedCallback(ads); });
    else
        WarnOnce("no CrossMarketingController on " + go().name());
    // A stretched container keeps the size it has now, whatever its parent does later.
    if (fx::GameObject* content = ContentTransform.get(); content && content->Get<fx::UIElement>()) {
        const fx::Vec4 r = fx::ScreenRect(scene(), *content);
        const float scale = fx::CanvasInfo::ScaleFor(scene().screenSize, fx::CanvasInfo{}.reference);
        if (scale > 0) content->Get<fx::UIElement>()->sizeDelta = fx::Vec2{r.z / scale, r.w / scale};
    }
}

void CrossMarketingUIController::OnDestroy() {
    if (listenerId == 0) return;
    if (auto* c = go().GetBehaviour<CrossMarketingController>())
        c->onAdsFetchedCallback.Unsubscribe(listenerId);
    listenerId = 0;
}

void CrossMarketingUIController::onAdsFetchedCallback(const std::optional<CrossMarketingAds>& ads) {
    if (!ads || !ads->Enable) {
        ArrangeHorizontalLayout(0);
        return;
    }
    // The entries load side by side; buttons appear as their pictures arrive.
    int started = 0, left = 0;
    for (const CrossMarketingAd& ad : ads->Ads) {
        if (Showable(ad) && started == kMaxGames) {
            ++left;
            continue;
        }
        if (Showable(ad)) ++started;
        StartCoroutine(DLImage(LoadImage(ad)));
    }
    if (left > 0)
        fx::Log("cross promotion: " + std::to_string(left) + " more games left out (the strip shows " +
                std::to_string(kMaxGames) + ")");
}

fx::Co CrossMarketingUIController::DLImage(fx::Co sequence) {
    // LoadImage reports no errors to its caller: a failed entry ends quietly without a button.
    co_await sequence;
}

fx::Co CrossMarketingUIController::LoadImage(CrossMarketingAd ad) {
    const std::string picUrl = ad.PicAndroid;
    const std::string storeUrl = ad.Android;
    // The name becomes a file name: anything that could leave the data folder is refused.
    if (!Showable(ad)) co_return;
    fx::Platform& platform = scene().platform();
    if (!platform.web) {
        WarnOnce("no web client");
        co_return;
    }

    // The address without its query answers with the picture's metadata.
    std::shared_ptr<Reply> meta = Request(*platform.web, picUrl.substr(0, picUrl.find('?')));
    Reply* metaRaw = meta.get(); // raw pointer: the wait's temporaries must stay trivially destructible
    co_await fx::WaitUntil([metaRaw] { return metaRaw->done; });
    JsonObject info;
    const bool metaOk = meta->error.empty() && ParseJsonObject(meta->body, info);
    meta.reset();
    if (!metaOk) {
        fx::Log("cross promotion " + ad.Name + ": no picture metadata");
        co_return;
    }
    const std::string stampKey = "CrossMarketingUIController" + ad.Name;
    const std::string stored = platform.prefs ? platform.prefs->GetString(stampKey, "") : "";
    const bool current = info.updated == stored;
    // No data folder (the simulator's default): pictures are not cached.
    const std::string cachePath = platform.dataDir.empty() ? "" : platform.dataDir + "/" + ad.Name + ".png";

    if (!platform.pictures) {
        WarnOnce("no picture worker");
        co_return;
    }
    // Pictures are decoded (and a download encoded again for the cache) on the worker thread: a
    // large one must not stop the frame. Its header is checked against the limit first.
    const fx::PictureLimit limit = fx::PromotionPictureLimit();
    fx::Image picture;
    bool fromCache = false;
    if (current && !cachePath.empty() && fx::FileExists(cachePath)) {
        std::shared_ptr<Decoded> cached = Decode(*platform.pictures, cachePath, limit);
        Decoded* cachedRaw = cached.get();
        co_await fx::WaitUntil([cachedRaw] { return cachedRaw->done; });
        if (cached->result.ok) {
            picture = std::move(cached->result.image);
            fromCache = true;
        } else {
            // A file this game would not have written (or a refused one from an older version):
            // it goes, and the picture is fetched again as if it had never been cached.
            fx::Log("cross promotion " + ad.Name + ": cached picture refused (" + cached->result.error + ")");
            std::error_code ec;
            std::filesystem::remove(cachePath, ec);
        }
    }
    if (!fromCache) {
        std::shared_ptr<Reply> pic = Request(*platform.web, picUrl);
        Reply* picRaw = pic.get();
        co_await fx::WaitUntil([picRaw] { return picRaw->done; });
        if (!pic->ok()) {
            fx::Log("cross promotion " + ad.Name + ": picture download failed");
            co_return;
        }
        std::shared_ptr<Decoded> fresh =
            Decode(*platform.pictures, std::vector<uint8_t>(pic->body.begin(), pic->body.end()), limit);
        pic.reset();
        Decoded* freshRaw = fresh.get();
        co_await fx::WaitUntil([freshRaw] { return freshRaw->done; });
        if (!fresh->result.ok) {
            // Refused pictures are never cached and leave the stamp as it was.
            fx::Log("cross promotion " + ad.Name + ": picture refused (" + fresh->result.error + ")");
            co_return;
        }
        picture = std::move(fresh->result.image);
        const std::vector<uint8_t> png = std::move(fresh->result.png);
        fresh.reset();
        if (png.size() > kMaxCachedPictureBytes) {
            // Shown, not kept: the stamp stays as it was and the next start downloads it again.
            fx::Log("cross promotion " + ad.Name + ": picture of " + std::to_string(png.size()) +
                    " bytes is not cached (at most " + std::to_string(kMaxCachedPictureBytes) + ")");
        } else if (platform.prefs) {
            platform.prefs->SetString(stampKey, info.updated);
        }
        // A failed write leaves the new stamp with no file: the next start downloads again.
        if (png.size() <= kMaxCachedPictureBytes && !cachePath.empty() && !fx::WriteFileBytes(cachePath, png)) {
            fx::Log("cross promotion " + ad.Name + ": cannot write " + cachePath);
            co_return;
        }
    }

    fx::GameObject* content = ContentTransform.get();
    fx::GameObject* templ = buttonTemplate.get();
    if (!content || !templ) {
        WarnOnce("ContentTransform or buttonTemplate missing");
        co_return;
    }
    fx::GameObject* button = scene().Instantiate(templ, content);
    auto* b = button ? button->GetBehaviour<CrossMarketingButtonController>() : nullptr;
    if (!b) {
        WarnOnce("the button template has no CrossMarketingButtonController");
        if (button) scene().Destroy(button);
        co_return;
    }
    b->AppName = ad.Name;
    b->MarketUrl = storeUrl;
    b->SetPicture(std::move(picture));
    b->Value = ad.SortValue;
    ArrangeHorizontalLayout(content->childCount());
}

void CrossMarketingUIController::ArrangeHorizontalLayout(int childCount) {
    if (fx::GameObject* strip = ourOtherGames.get()) {
        if (childCount <= 0) {
            strip->SetActive(false);
        } else {
            GameSetup* setup = gs.get();
            if (!setup) WarnOnce("no GameSetup");
            // Once the run has started a late button must not bring the strip back.
            if (!setup || !setup->gameStarted) strip->SetActive(true);
        }
    } else {
        WarnOnce("no ourOtherGames");
    }
    SortChildren();
}

void CrossMarketingUIController::SortChildren() {
    fx::GameObject* content = ContentTransform.get();
    if (!content) return;
    std::vector<std::pair<int, fx::GameObject*>> buttons;
    for (fx::GameObject* c : content->children())
        if (auto* b = c->GetBehaviour<CrossMarketingButtonController>()) buttons.emplace_back(b->Value, c);
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : buttons)
        entry.second->SetSiblingIndex(content->childCount() - 1);
}

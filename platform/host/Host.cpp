#include "platform/host/Host.h"

#include "platform/core/ContentLoader.h"
#include "platform/core/Log.h"
#include "platform/host/EngineModules.h"
#include "platform/net/WebClient.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/Analytics.h"
#include "platform/services/Haptics.h"
#include "platform/services/LocalAds.h"
#include "platform/services/NotificationService.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/SocialNetwork.h"
#include "platform/services/ReviewService.h"
#include "platform/services/UrlOpener.h"
#include "platform/storage/DataDir.h"
#include "platform/storage/MemoryPrefs.h"
#include "platform/storage/NotifyingPrefs.h"
#include "platform/storage/PictureWorker.h"
#include "platform/storage/SqlitePrefs.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace fx {

namespace {
// What the process hands back whole when it ends: the scene, and what would only be waited for
// (the picture worker, asleep unless it decodes a picture, which it posts only into the scene; the
// boot loader, which may still be freeing its documents). Held here, all of it stays reachable: a
// leak checker does not count it.
struct Kept {
    std::unique_ptr<Scene> scene;
    std::unique_ptr<PictureWorker> pictures;
    std::unique_ptr<ContentLoader> loader;
};
void KeepUntilExit(Kept k) {
    static auto* kept = new std::vector<Kept>();
    kept->push_back(std::move(k));
}
} // namespace

Host::Host() = default;

Host::~Host() {
    if (endsProcess_) {
        // Nothing of these runs again; the services below still close in order.
        KeepUntilExit({std::move(scene_), std::move(pictures_), std::move(bootLoader_)});
        return;
    }
    // The worker stops first: it posts into the scene, which must not be gone when it does; so
    // does a config answer being parsed.
    if (pictures_) pictures_->Stop();
    if (remote_) remote_->WaitForParse();
    // Then the scene: its behaviours may still reach the services while it tears down.
    scene_.reset();
}

bool Host::Start(const HostOptions& o, std::string& error) {
    RegisterEngineModules();
    scene_ = std::make_unique<Scene>();
    Scene& s = *scene_;
    // What the start logs (the store, the services, the content) is this game's.
    LogBook::Scope keep(s.log());
    developerActions_ = o.developerActions;
    s.random().Seed(o.seed);
    // The same line in every mode, so that a window's dump and its replay in the simulator agree.
    Log("random seed " + std::to_string(o.seed));
    s.screenSize = o.screen;
    s.safeArea = Vec4(0, 0, o.screen.x, o.screen.y);
    s.SetPhysics(std::make_unique<PhysicsWorld>(s));
    // Services deliver their answers on the main thread, at the start of a frame.
    PostFn post = [&s](std::function<void()> fn) { s.Post(std::move(fn)); };
    CounterMap* counters = &s.counters().services;

    // The store usually lives in the data folder: on a first launch the folder is made first.
    if (!o.dataDir.empty()) EnsureDir(o.dataDir);
    if (!o.prefsPath.empty()) prefs_ = SqlitePrefs::Open(o.prefsPath);
    if (!prefs_) {
        auto memory = std::make_unique<MemoryPrefs>();
        if (!o.prefsPath.empty()) {
            // Play goes on from defaults; the player is told on the start screen (saveProblem).
            memory->SetSaveProblem("cannot open " + o.prefsPath);
            LogError("prefs: cannot open " + o.prefsPath +
                     ": playing from defaults, and progress is lost when the game ends");
        }
        prefs_ = std::move(memory);
    }
    if (o.prefsWritten) prefs_ = std::make_unique<NotifyingPrefs>(std::move(prefs_), o.prefsWritten);
    haptics_ = std::make_unique<LocalHaptics>(counters);
    LocalAds::Options ao;
    ao.fillRate = o.adFillRate;
    ao.latencySeconds = o.adLatency;
    ao.seed = static_cast<unsigned>(o.seed);
    ads_ = std::make_unique<LocalAds>(post, ao, counters);
    analytics_ = std::make_unique<LocalAnalytics>(o.dataDir, counters);
    web_ = MakePlatformWebClient(post, counters);
    pictures_ = std::make_unique<PictureWorker>(post);
    LocalRemoteConfig::Options ro;
    ro.url = o.remoteConfigUrl;
    ro.defaultsFile =
        o.remoteConfigDefaults.empty() ? o.contentDir + "/remote_config.json" : o.remoteConfigDefaults;
    remote_ = std::make_unique<LocalRemoteConfig>(ro, web_.get(), post, counters);
    review_ = std::make_unique<LocalReview>(post, counters);
    notifications_ = std::make_unique<LocalNotifications>(o.dataDir, counters);
    url_ = std::make_unique<LocalUrlOpener>(counters, o.browser);
    social_ = std::make_unique<LocalSocialNetwork>(post, counters);

    platform_.prefs = prefs_.get();
    platform_.haptics = haptics_.get();
    platform_.ads = ads_.get();
    platform_.analytics = analytics_.get();
    platform_.remoteConfig = remote_.get();
    platform_.review = review_.get();
    platform_.notifications = notifications_.get();
    platform_.urlOpener = url_.get();
    platform_.web = web_.get();
    platform_.pictures = pictures_.get();
    platform_.social = social_.get();
    platform_.dataDir = o.dataDir;
    s.SetPlatform(&platform_);

    if (o.registerGame) o.registerGame();
    bootLoader_ = std::make_unique<ContentLoader>(s);
    ContentLoader& loader = *bootLoader_;
    // The scenes that load later are checked now, so that broken content stops the start: first
    // each file's shape and the templates it names (parsed beside the boot scene's load), then a
    // trial build of the whole scene that leaves nothing behind, which finds what its real load
    // would meet (a member of the wrong type, a missing object the game needs) and names the file,
    // the object and the member, instead of a game that plays on doing nothing.
    std::vector<int> later;
    for (int index : ContentLoader::SceneIndexes(o.contentDir))
        if (index != o.bootScene) later.push_back(index);
    loader.WillCheck(o.contentDir, later);
    if (!loader.LoadDirectory(o.contentDir, o.bootScene) || !loader.CheckRequired(o.contentDir, o.bootScene, o.required)) {
        error = loader.ErrorText();
        return false;
    }
    for (int index : later)
        if (!loader.CheckScene(o.contentDir, index) || !loader.TryScene(o.contentDir, index, o.required)) {
            error = loader.ErrorText();
            return false;
        }
    s.setSceneIndex(o.bootScene);
    const std::string dir = o.contentDir;
    s.sceneLoader = [&s, dir](int index) {
        ContentLoader next(s);
        return next.LoadScene(dir, index);
    };
    return true;
}

bool Host::RunDeveloperAction(const std::string& key) {
    for (const DeveloperAction& a : developerActions_)
        if (a.key == key && a.run) {
            a.run(*scene_);
            return true;
        }
    return false;
}

void Host::Frame(double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    LogBook::Scope keep(scene_->log()); // the services' timers and the saves log for this game too
    ads_->Update(seconds);
    notifications_->Poll(std::chrono::system_clock::now());
    scene_->Frame(seconds);
    // The frame's saves go to the file together, and the frame does not wait for them.
    const auto saving = Clock::now();
    prefs_->EndFrame();
    const auto end = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    const double saveMs = std::chrono::duration<double, std::milli>(end - saving).count();
    ++costs_.frames;
    costs_.maxMs = std::max(costs_.maxMs, ms);
    costs_.over2Ms += ms > 2.0;
    costs_.saveMaxMs = std::max(costs_.saveMaxMs, saveMs);
    costs_.saveOver1Ms += saveMs > 1.0;
    costs_.saveOver2Ms += saveMs > 2.0;
}

} // namespace fx

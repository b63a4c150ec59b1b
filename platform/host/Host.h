#pragma once
// A running game: the scene with its physics, the prefs store, the local services and the loaded
// content. The simulator, the window and the scenario tests all start the game through it.
#include "platform/core/ContentLoader.h"
#include "platform/core/Scene.h"
#include "platform/host/DeveloperAction.h"
#include "platform/services/Platform.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fx {

class LocalAds;
class LocalHaptics;
class LocalNotifications;
class LocalReview;
class LocalUrlOpener;
class LocalAnalytics;
class LocalRemoteConfig;
class WebClient;
class PictureWorker;
class LocalSocialNetwork;

struct HostOptions {
    std::string contentDir;           // holds templates/ and scene/<build index>/
    std::string prefsPath;            // SQLite file; empty: a fresh in-memory store
    std::string dataDir;              // persistent-data folder; empty: no files are written
    std::string remoteConfigUrl;      // empty: remoteConfigDefaults (a local file) is read
    std::string remoteConfigDefaults; // default: <contentDir>/remote_config.json
    std::uint64_t seed = 1;
    /// The scene the game boots into: the loader scene, 0, which opens the game scene.
    int bootScene = 0;
    Vec2 screen{540, 960};
    double adFillRate = 1.0;
    double adLatency = 0.0;
    /// The program that shows a web page ("xdg-open" in the window); empty: pages are only
    /// logged and recorded (the simulator, the tests).
    std::string browser;
    /// Registers the game's behaviours, methods and tags (called once before loading).
    std::function<void()> registerGame;
    /// The objects the game needs in its scenes: a scene without one stops the start.
    std::vector<SceneRequirement> required;
    /// Called after each frame's writes are committed to the prefs store (the page copies the
    /// file to IndexedDB then).
    std::function<void()> prefsWritten;
    /// The game's development tools on the window's keys (none in the simulator or the page).
    std::vector<DeveloperAction> developerActions;
};

/// Wall-clock figures of the frames run so far (the window and the simulator print them): the
/// whole Frame, and the part the saves take at its end (handing the frame's writes to the store).
struct FrameCosts {
    long frames = 0;
    double maxMs = 0;
    long over2Ms = 0;
    double saveMaxMs = 0;
    long saveOver1Ms = 0;
    long saveOver2Ms = 0;
};

class Host {
  public:
    Host();
    ~Host();
    /// Builds the scene, loads the templates and the boot scene; false with `error` set when the
    /// content is broken. Later scenes load through Scene::LoadScene, from the same folder.
    bool Start(const HostOptions& options, std::string& error);
    /// True once Start has built the scene (whether or not the content loaded).
    bool started() const { return scene_ != nullptr; }
    Scene& scene() { return *scene_; }
    Platform& platform() { return platform_; }
    LocalAds& ads() { return *ads_; }
    LocalUrlOpener& urlOpener() { return *url_; }
    /// One frame of `seconds` real time: services' timers, then the scene's frame.
    void Frame(double seconds);
    const FrameCosts& frameCosts() const { return costs_; }
    /// Runs the game's development tool on `key` (HostOptions::developerActions); false when the
    /// game offers none there.
    bool RunDeveloperAction(const std::string& key);
    /// For a process that ends with this host (the simulator): the destructor still closes the
    /// services in order, but the scene (every object and template, the physics world) is not
    /// taken apart piece by piece, and the picture worker and the boot loader are not waited for:
    /// they end with the process, and its memory goes back whole.
    void EndWithProcess() { endsProcess_ = true; }

  private:
    std::unique_ptr<PrefsStore> prefs_;
    std::unique_ptr<LocalHaptics> haptics_;
    std::unique_ptr<LocalAds> ads_;
    std::unique_ptr<LocalAnalytics> analytics_;
    std::unique_ptr<WebClient> web_;
    std::unique_ptr<PictureWorker> pictures_;
    std::unique_ptr<LocalRemoteConfig> remote_;
    std::unique_ptr<LocalReview> review_;
    std::unique_ptr<LocalNotifications> notifications_;
    std::unique_ptr<LocalUrlOpener> url_;
    std::unique_ptr<LocalSocialNetwork> social_;
    Platform platform_;
    FrameCosts costs_;
    std::vector<DeveloperAction> developerActions_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<ContentLoader> bootLoader_; // kept while it frees its documents beside the game
    bool endsProcess_ = false;
};

} // namespace fx

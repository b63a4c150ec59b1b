#pragma once
// The platform services a scene reaches: the prefs store, haptics, ads, analytics, remote config,
// review, notifications, the URL opener and the sound device. The simulator and the tests fill it
// with local implementations or test doubles; the window build with the desktop ones.
#include <string>

namespace fx {

class PrefsStore;
class Haptics;
class Ads;
class Analytics;
class RemoteConfig;
class ReviewService;
class NotificationService;
class UrlOpener;
class AudioBackend;
class WebClient;
class PictureWorker;
class SocialNetwork;
class RenderReadback;
class VisualFxSink;

struct Platform {
    PrefsStore* prefs = nullptr;
    Haptics* haptics = nullptr;
    Ads* ads = nullptr;
    Analytics* analytics = nullptr;
    RemoteConfig* remoteConfig = nullptr;
    ReviewService* review = nullptr;
    NotificationService* notifications = nullptr;
    UrlOpener* urlOpener = nullptr;
    AudioBackend* audio = nullptr;
    WebClient* web = nullptr;
    /// Decodes pictures from outside off the main thread.
    PictureWorker* pictures = nullptr;
    SocialNetwork* social = nullptr;
    /// Offscreen rendering read back from the GPU: only where something draws (the window).
    RenderReadback* readback = nullptr;
    /// The effects layer that only draws (platform/render/model/VisualFx.h): only where something
    /// draws; the simulator has none, so the game's effect calls cost it nothing.
    VisualFxSink* visualFx = nullptr;
    /// The system asks for less motion on the screen (a browser's prefers-reduced-motion): the
    /// default of the game's "reduce motion" switch until the player sets it.
    bool prefersReducedMotion = false;
    /// The persistent-data folder (created on first use).
    std::string dataDir;
};

} // namespace fx

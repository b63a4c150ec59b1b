/*
 * Runs one promotion button, from its picture to the report of a tap. The name and picture must be
 * set before Start, which reads them once to build the texture and the label; the store link is
 * read only when a tap comes. A missing image, button or service leaves the remaining parts
 * working.
 */
#include "game/services/CrossMarketingButtonController.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/Analytics.h"
#include "platform/services/Platform.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/UIElement.h"

namespace {

// Depth-first, the object itself first: the first UI element that passes `want`.
template <class F> fx::UIElement* FindElement(fx::GameObject* o, F want) {
    if (auto* e = o->Get<fx::UIElement>(); e && want(*e)) return e;
    for (fx::GameObject* c : o->children())
        if (auto* e = FindElement(c, want)) return e;
    return nullptr;
}

void LogImpression(fx::Scene& scene, const char* source, const std::string& appName) {
    // Without an analytics service the impression is dropped silently.
    if (fx::Analytics* a = scene.platform().analytics)
        a->LogAdImpression(source, CrossMarketingButtonController::PlatformName(), appName);
}

} // namespace

void CrossMarketingButtonController::SetPicture(fx::Image picture) {
    pic = std::move(picture);
    // The size is read from the member, because the parameter has just been moved from.
    picWidth = pic.width;
    picHeight = pic.height;
}

void CrossMarketingButtonController::Start() {
    if (fx::GameObject* im = image.get(); im && im->Get<fx::UIElement>()) {
        // A sprite of the whole picture, its pivot in the centre: drawn with its aspect kept.
        auto* e = im->Get<fx::UIElement>();
        e->hasImage = true;
        // The texture is made only here; SetPicture by itself does not touch the element.
        e->image.texture = fx::MakeTexture(pic);
        e->image.preserveAspect = true;
    } else {
        fx::LogWarning("CrossMarketingButtonController " + AppName + ": no image");
    }
    if (auto* button = FindElement(gameObject(), [](const fx::UIElement& e) { return e.isButton; }))
        button->onClick = [this] { ButtonClick(); };
    else
        fx::LogWarning("CrossMarketingButtonController " + AppName + ": no button");
    if (auto* text = FindElement(gameObject(), [](const fx::UIElement& e) { return e.hasText; }))
        text->SetText(AppName);
    // Reached even when the image or the button was not found, so the showing is still reported.
    LogImpression(scene(), "CrossMarketingShow", AppName);
}

void CrossMarketingButtonController::ButtonClick() {
    // The click is logged whether or not there is an opener for the link.
    if (fx::UrlOpener* opener = scene().platform().urlOpener) opener->Open(MarketUrl);
    LogImpression(scene(), "CrossMarketingClick", AppName);
}

const char* CrossMarketingButtonController::PlatformName() {
#if defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#else
    return "Linux";
#endif
}

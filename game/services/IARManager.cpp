// The review prompt: request a flow, then launch it with its ticket. Whether a prompt appears is the
// review service's decision; the game asks again whenever it is told to.
#include "game/services/IARManager.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/Platform.h"
#include "platform/services/ReviewService.h"

#include <memory>

void IARManager::ShowRateUs() {
    ++scene().counters().services["IARManager.ShowRateUs"];
    StartCoroutine(RequestReviews());
}

fx::Co IARManager::RequestReviews() {
    fx::Platform* p = scene().platformOrNull();
    reviewManager = p ? p->review : nullptr;
    if (!reviewManager) {
        fx::LogWarning("IARManager: no review service");
        co_return;
    }
    // The answers come back on the main thread in a later frame; the shared flags outlive this
    // sequence if the object goes first.
    auto requested = std::make_shared<bool>(false);
    auto error = std::make_shared<int>(0);
    auto ticket = std::make_shared<std::string>();
    reviewManager->RequestReviewFlow([requested, error, ticket](int e, std::string t) {
        *error = e;
        *ticket = std::move(t);
        *requested = true;
    });
    while (!*requested)
        co_await fx::NextFrame();
    if (*error != fx::ReviewService::kOk) co_return;

    playReviewInfo = *ticket;
    auto launched = std::make_shared<bool>(false);
    // Two requests in quick succession both launch through the client stored last.
    reviewManager->LaunchReviewFlow(playReviewInfo, [launched](int) { *launched = true; });
    while (!*launched)
        co_await fx::NextFrame();
    playReviewInfo.clear();
}

#pragma once
// Asks the platform's in-app review service to show its rating prompt.
#include "platform/core/Behaviour.h"

#include <string>

namespace fx {
class ReviewService;
}

class IARManager : public fx::BehaviourT<IARManager> {
  public:
    FX_BEHAVIOUR(IARManager);
    /// The review-service client of the request under way (taken anew for every request); a
    /// service handle, not game state, so it is not listed among the fields.
    fx::ReviewService* reviewManager = nullptr;
    /// The ticket of the review flow between its request and its launch; empty otherwise.
    std::string playReviewInfo;
    template <class V> void Reflect(V& v) { v("playReviewInfo", playReviewInfo); }
    /// Starts RequestReviews; the caller does not wait.
    void ShowRateUs();
    /// Requests a review flow and, unless that fails, launches it with the ticket received.
    fx::Co RequestReviews();
};

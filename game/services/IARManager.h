#pragma once
// Asks the platform's in-app review service to show its rating prompt.
#include "platform/core/Behaviour.h"

class IARManager : public fx::BehaviourT<IARManager> {
  public:
    FX_BEHAVIOUR(IARManager);
    template <class V> void Reflect(V&) {}
    /// Starts RequestReviews; the caller does not wait.
    void ShowRateUs();
    fx::Co RequestReviews();
    std::string playReviewInfo;
};

/*
 * Init posts a callback that sets the initialised state; launches are counted and logged only once
 * that has run successfully.
 */
#include "platform/services/SocialNetwork.h"

#include "platform/core/Log.h"

namespace fx {

LocalSocialNetwork::LocalSocialNetwork(PostFn post, Options options, CounterMap* counters)
    : post_(std::move(post)), options_(options), counters_(counters) {}

LocalSocialNetwork::~LocalSocialNetwork() { *alive_ = false; }

void LocalSocialNetwork::Init(std::function<void()> done) {
    Count(counters_, "Social.Init");
    std::weak_ptr<bool> alive = alive_;
    post_([this, alive, done = std::move(done)] {
        // The callback uses members through this, so it must stop here if the object is already
        // destroyed.
        if (auto a = alive.lock(); !a || !*a) return;
        initialized_ = options_.initSucceeds;
        if (!initialized_) Log("social: the service did not come up");
        if (done) done();
    });
}

void LocalSocialNetwork::LogAppLaunch() {
    // Launches reported before Init's callback has run are dropped, not kept for later.
    if (!initialized_) return;
    ++launches_;
    Count(counters_, "Social.AppLaunch");
    Log("social: app launch");
}

} // namespace fx

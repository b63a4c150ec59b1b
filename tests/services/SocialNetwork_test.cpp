// The local social network: the launch is reported only once the service is up.
#include "platform/services/SocialNetwork.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalSocialNetwork, ReportsTheLaunchOnlyWhenInitialised) {
    // Runs the same steps for a service that comes up and for one that does not; the trace names
    // the case in a failure.
    for (bool comesUp : {true, false}) {
        SCOPED_TRACE(comesUp);
        fx::CallbackQueue q;
        fx::CounterMap counters;
        fx::LocalSocialNetwork social(q.poster(), fx::LocalSocialNetwork::Options{comesUp}, &counters);
        // A launch reported too early is dropped, not kept for later: after Init the counter is 1,
        // not 2.
        social.LogAppLaunch();
        EXPECT_EQ(social.launches(), 0) << "not before Init";
        bool answered = false;
        social.Init([&] {
            answered = true;
            // Init answers in both cases, so the callback has to ask whether the service came up.
            if (social.IsInitialized()) social.LogAppLaunch();
        });
        EXPECT_FALSE(answered) << "the answer comes on a later drain";
        q.Drain();
        EXPECT_TRUE(answered);
        EXPECT_EQ(social.IsInitialized(), comesUp);
        EXPECT_EQ(counters["Social.AppLaunch"], comesUp ? 1 : 0);
    }
}

} // namespace

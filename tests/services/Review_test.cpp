// The review flow: a ticket per request, launched once, answers only through the queue.
#include "platform/core/Log.h"
#include "platform/services/ReviewService.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fx {
namespace {

// The review service is declared last because it is given the queue's poster and the address of
// the counters; it is therefore destroyed before both.
struct ReviewFixture : ::testing::Test {
    CallbackQueue queue;
    CounterMap counters;
    ScriptedReview review{queue.poster(), &counters};

    /// Requests a flow and, if it gives a ticket, launches it; returns (request error, launch error),
    /// the launch error -1 when no launch was made.
    std::pair<int, int> RunFlow() {
        // -1 marks a callback that has not run.
        int requestError = -1, launchError = -1;
        review.RequestReviewFlow([&](int error, std::string ticket) {
            requestError = error;
            // Returning here leaves launchError at -1, which is how callers see that no launch was
            // made.
            if (error != ReviewService::kOk) return;
            EXPECT_FALSE(ticket.empty());
            review.LaunchReviewFlow(ticket, [&](int e) { launchError = e; });
        });
        // The request's answer must wait for the queue, so nothing may have changed yet.
        EXPECT_EQ(requestError, -1) << "answered inside the call";
        // The launch is made from inside the request's callback, so its own answer is queued
        // during a drain. Draining goes on until a pass runs nothing.
        while (queue.Drain() > 0) {
        }
        return {requestError, launchError};
    }
};

TEST_F(ReviewFixture, FlowShowsThePromptOnce) {
    // The log is shared by the tests of the process; clearing it limits the count below to this
    // flow.
    ClearRecentLog();
    EXPECT_EQ(RunFlow(), std::make_pair(ReviewService::kOk, ReviewService::kOk));
    EXPECT_EQ(review.promptsShown(), 1);
    auto log = RecentLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "review prompt shown"), 1);
    EXPECT_EQ(counters["Review.Request"], 1);
    EXPECT_EQ(counters["Review.Launch"], 1);
}

TEST_F(ReviewFixture, FailedRequestNeverLaunches) {
    review.SetNextRequestError(ReviewService::kUnavailable);
    EXPECT_EQ(RunFlow(), std::make_pair(ReviewService::kUnavailable, -1));
    EXPECT_EQ(review.promptsShown(), 0);
    EXPECT_EQ(counters["Review.Launch"], 0);
    // The error applies once; the next request works.
    EXPECT_EQ(RunFlow(), std::make_pair(ReviewService::kOk, ReviewService::kOk));
    // The failed request counts as well as the one that worked.
    EXPECT_EQ(review.requests(), 2);
}

TEST_F(ReviewFixture, LaunchErrorsShowNothing) {
    review.SetNextLaunchError(ReviewService::kUnavailable);
    EXPECT_EQ(RunFlow(), std::make_pair(ReviewService::kOk, ReviewService::kUnavailable));
    EXPECT_EQ(review.promptsShown(), 0);

    int error = -1;
    // A ticket the service did not give out is refused through the callback, again on a drain.
    review.LaunchReviewFlow("never-issued", [&](int e) { error = e; });
    queue.Drain();
    EXPECT_EQ(error, ReviewService::kInvalidTicket);
    EXPECT_EQ(review.promptsShown(), 0);
}

TEST_F(ReviewFixture, TicketWorksOnce) {
    std::string ticket;
    review.RequestReviewFlow([&](int, std::string t) { ticket = t; });
    queue.Drain();
    std::vector<int> errors;
    // Both launches are made before the drain, and the answers are collected in order: the first
    // uses up the ticket, the second finds it invalid.
    for (int i = 0; i < 2; ++i)
        review.LaunchReviewFlow(ticket, [&](int e) { errors.push_back(e); });
    queue.Drain();
    EXPECT_EQ(errors, (std::vector<int>{ReviewService::kOk, ReviewService::kInvalidTicket}));
    EXPECT_EQ(review.promptsShown(), 1);
}

} // namespace
} // namespace fx

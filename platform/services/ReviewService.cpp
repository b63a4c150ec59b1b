/*
 * Issues numbered tickets and accepts each for one launch; both calls post their answer instead of
 * calling back directly.
 */
#include "platform/services/ReviewService.h"

#include "platform/core/Log.h"

namespace fx {

void LocalReview::RequestReviewFlow(std::function<void(int error, std::string ticket)> done) {
    ++requests_;
    Count(counters_, "Review.Request");
    int error = NextRequestError();
    std::string ticket;
    if (error == kOk) {
        ticket = "review-" + std::to_string(nextTicket_++);
        tickets_.insert(ticket);
    }
    post_([done = std::move(done), error, ticket] { done(error, ticket); });
}

void LocalReview::LaunchReviewFlow(const std::string& ticket, std::function<void(int error)> done) {
    Count(counters_, "Review.Launch");
    int error = NextLaunchError();
    // An error from NextLaunchError skips this block, so the ticket stays valid for another try.
    if (error == kOk) {
        // Erasing both checks and spends the ticket: a second launch finds nothing and gets
        // kInvalidTicket.
        if (tickets_.erase(ticket) == 1) {
            ++shown_;
            Log("review prompt shown");
        } else {
            error = kInvalidTicket;
        }
    }
    post_([done = std::move(done), error] { done(error); });
}

} // namespace fx

#pragma once
// The in-app review prompt: request a flow (yields a ticket), then launch it with the ticket.
// Whether a prompt is shown is the service's decision; the game only asks.
#include "platform/core/CallbackQueue.h"

#include <functional>
#include <set>
#include <string>
#include <utility>

namespace fx {

class ReviewService {
  public:
    /// Error codes passed to the callbacks.
    static constexpr int kOk = 0;
    static constexpr int kUnavailable = 1;   // the service cannot show a prompt now
    static constexpr int kInvalidTicket = 2; // a launch with a ticket that was not issued or was used

    virtual ~ReviewService() = default;
    /// Asks for a review flow; `done(error, ticket)` runs later on the main thread.
    virtual void RequestReviewFlow(std::function<void(int error, std::string ticket)> done) = 0;
    /// Launches the flow for a ticket (each ticket once); `done(error)` runs later on the main thread.
    virtual void LaunchReviewFlow(const std::string& ticket, std::function<void(int error)> done) = 0;
};

/// Answers every request with a fresh ticket and "shows" the prompt as a log line.
class LocalReview : public ReviewService {
  public:
    /// `post` delivers the callbacks; `counters` (optional) gets "Review.Request" and "Review.Launch".
    explicit LocalReview(PostFn post, CounterMap* counters = nullptr)
        : post_(std::move(post)), counters_(counters) {}
    void RequestReviewFlow(std::function<void(int error, std::string ticket)> done) override;
    /// Logs "review prompt shown" for a valid ticket.
    void LaunchReviewFlow(const std::string& ticket, std::function<void(int error)> done) override;
    int requests() const { return requests_; }
    int promptsShown() const { return shown_; }

  protected:
    /// The error the next request answers with (kOk here; the test double overrides it).
    virtual int NextRequestError() { return kOk; }
    virtual int NextLaunchError() { return kOk; }

  private:
    PostFn post_;
    CounterMap* counters_;
    std::set<std::string> tickets_; // issued and not launched yet
    int requests_ = 0;
    int shown_ = 0;
    int nextTicket_ = 1;
};

/// LocalReview whose next answers can be set to an error (each setting applies once).
class ScriptedReview : public LocalReview {
  public:
    using LocalReview::LocalReview;
    /// The next RequestReviewFlow answers `error` with an empty ticket.
    void SetNextRequestError(int error) { requestError_ = error; }
    /// The next LaunchReviewFlow answers `error` and shows nothing.
    void SetNextLaunchError(int error) { launchError_ = error; }

  protected:
    int NextRequestError() override { return std::exchange(requestError_, kOk); }
    int NextLaunchError() override { return std::exchange(launchError_, kOk); }

  private:
    int requestError_ = kOk;
    int launchError_ = kOk;
};

} // namespace fx

#pragma once
// Plain HTTP GET requests answered asynchronously on the main thread.
#include "platform/core/CallbackQueue.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fx {

class WebClient {
  public:
    /// `httpStatus` is 0 and `error` non-empty when no answer came (refused, time-out, bad URL);
    /// `body` holds the raw bytes (text or a picture).
    using Done = std::function<void(int httpStatus, std::string body, std::string error)>;

    virtual ~WebClient() = default;
    /// Starts a GET; `done` runs later on the main thread.
    virtual void Get(const std::string& url, Done done) = 0;
};

/// The platform's client: libcurl on the desktop, the browser's fetch in the page. `post` and
/// `counters` as for CurlWebClient.
std::unique_ptr<WebClient> MakePlatformWebClient(PostFn post, CounterMap* counters);

/// GETs over libcurl on a small pool of worker threads. Only http and https are followed
/// (redirects included), bodies are capped, and a stalled transfer is dropped after the low-speed
/// time. A request that finds every worker busy starts another, up to `workers`, so a stalled
/// server holds only its own requests, not the others queued behind them. Destruction aborts
/// transfers in flight; their callbacks are not called.
class CurlWebClient : public WebClient {
  public:
    struct Options {
        int workers = 8; // at most this many transfers at once (threads start as they are needed)
        long connectTimeoutSeconds = 10;
        long lowSpeedBytesPerSecond = 1; // below this for lowSpeedSeconds, the transfer is dropped
        long lowSpeedSeconds = 15;
        long totalTimeoutSeconds = 60;
        size_t maxBodyBytes = 16u << 20;
    };

    /// `post` delivers the callbacks (from the worker threads, so it must be thread-safe);
    /// `counters` (optional) gets "Web.Get".
    explicit CurlWebClient(PostFn post, Options options, CounterMap* counters = nullptr);
    explicit CurlWebClient(PostFn post, CounterMap* counters = nullptr)
        : CurlWebClient(std::move(post), Options{}, counters) {}
    ~CurlWebClient() override;
    CurlWebClient(const CurlWebClient&) = delete;
    CurlWebClient& operator=(const CurlWebClient&) = delete;

    void Get(const std::string& url, Done done) override;

  private:
    struct Job {
        std::string url;
        Done done;
    };
    void Work();
    /// Runs one transfer on the calling thread.
    void Fetch(const Job& job);

    PostFn post_;
    Options options_;
    CounterMap* counters_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    int idle_ = 0; // workers waiting for a job
    std::vector<std::thread> threads_;
};

} // namespace fx

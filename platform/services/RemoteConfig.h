#pragma once
// Remote configuration: string values by key, fetched asynchronously, used once activated.
#include "platform/core/CallbackQueue.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace fx {

class WebClient;

enum class FetchStatus { Success, Failure, Pending };

class RemoteConfig {
  public:
    using FetchDone = std::function<void(FetchStatus status, std::string failureReason)>;

    virtual ~RemoteConfig() = default;
    /// Checks that the service can run; `done(ok)` runs later on the main thread.
    virtual void CheckDependencies(std::function<void(bool ok)> done) = 0;
    /// Fetches the values unless the last successful fetch is younger than
    /// `cacheExpirationSeconds`; `done` runs later on the main thread. Fetched values are not
    /// seen by GetString until Activate.
    virtual void FetchAsync(int cacheExpirationSeconds, FetchDone done) = 0;
    /// Makes the last fetched values the active ones; true when that changed anything.
    virtual bool Activate() = 0;
    /// The active value of a key; empty when absent.
    virtual std::string GetString(const std::string& key) const = 0;
    /// The outcome of the last fetch (Pending while one runs, and before the first).
    virtual FetchStatus LastFetchStatus() const = 0;
    /// Why the last fetch failed; empty otherwise.
    virtual std::string LastFailureReason() const = 0;
};

/// Reads a JSON object of keys to values. With a URL, over HTTP through a WebClient; without one,
/// from a local file (the build's defaults). String members are taken as they are; other members
/// (numbers, booleans, objects, arrays) as their JSON text. Anyone who answers the URL chooses the
/// text, so it is taken only within kLimits (a larger or deeper one fails the fetch: the game plays
/// on with the values it has), and a text too long to parse within a frame is parsed on a thread
/// of its own.
class LocalRemoteConfig : public RemoteConfig {
  public:
    struct Options {
        std::string url;          // http(s) address of the JSON object; empty: read defaultsFile
        std::string defaultsFile; // used when url is empty
    };

    /// `web` (not owned, needed only with a URL) must outlive this object's fetches or this object;
    /// `post` delivers callbacks that do not come from `web`; `counters` (optional) gets
    /// "RemoteConfig.Fetch" and "RemoteConfig.FetchFailed".
    LocalRemoteConfig(Options options, WebClient* web, PostFn post, CounterMap* counters = nullptr);
    ~LocalRemoteConfig() override;

    void CheckDependencies(std::function<void(bool ok)> done) override;
    void FetchAsync(int cacheExpirationSeconds, FetchDone done) override;
    bool Activate() override;
    std::string GetString(const std::string& key) const override;
    FetchStatus LastFetchStatus() const override { return status_; }
    std::string LastFailureReason() const override { return failure_; }

    /// Waits for a parse running on its thread (its result is posted, then this returns). The
    /// owner calls it before the receiver of the posts goes away.
    void WaitForParse();

    /// What a config may be: its text and how deep its values nest.
    static constexpr std::size_t kMaxBytes = 1u << 20;
    static constexpr int kMaxDepth = 32;
    /// Texts longer than this are parsed off the calling thread (where there are threads).
    static constexpr std::size_t kThreadBytes = 64 * 1024;

    /// Parses a JSON object of values within the limits above; false with `error` set for
    /// anything else.
    static bool ParseValues(const std::string& text, std::map<std::string, std::string>& out,
                            std::string& error);

  private:
    /// Parses `text` (a fetched answer or the defaults file) and finishes the fetch with it: later,
    /// from the queue, and on a thread of its own when the text is long.
    void ParseAndFinish(std::string text);
    /// Records the outcome of a fetch and answers every caller waiting for it.
    void Finish(bool ok, std::map<std::string, std::string> values, std::string failure);

    Options options_;
    WebClient* web_;
    PostFn post_;
    CounterMap* counters_;
    // Callbacks that outlive this object (posted, or held by the web client) check this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    FetchStatus status_ = FetchStatus::Pending;
    std::string failure_;
    bool inFlight_ = false;
    std::vector<FetchDone> waiting_;
    std::optional<std::chrono::steady_clock::time_point> lastSuccess_;
    std::map<std::string, std::string> fetched_, active_;
    std::thread parsing_; // a long answer's parse; joined before the next and by the destructor
};

} // namespace fx

#include "platform/services/RemoteConfig.h"

#include "platform/core/InputLimits.h"
#include "platform/core/Log.h"
#include "platform/core/Threads.h"
#include "platform/net/UrlScheme.h"
#include "platform/net/WebClient.h"

#include <nlohmann/json.hpp>

#include <system_error>
#include <vector>

namespace fx {

LocalRemoteConfig::LocalRemoteConfig(Options options, WebClient* web, PostFn post, CounterMap* counters)
    : options_(std::move(options)), web_(web), post_(std::move(post)), counters_(counters) {}

LocalRemoteConfig::~LocalRemoteConfig() {
    *alive_ = false;
    WaitForParse();
}

void LocalRemoteConfig::WaitForParse() {
    if (parsing_.joinable()) parsing_.join();
}

void LocalRemoteConfig::CheckDependencies(std::function<void(bool ok)> done) {
    // A fetch needs a source: a URL with a client to reach it, or a defaults file.
    bool ok = options_.url.empty() ? !options_.defaultsFile.empty() : web_ != nullptr;
    // The check takes a frame of its own: its answer is queued from the main thread, so it comes
    // after the frame in which it began has started every new object (the ad network included).
    std::weak_ptr<bool> alive = alive_;
    PostFn post = post_;
    post_([alive, post, done = std::move(done), ok]() mutable {
        if (auto a = alive.lock(); !a || !*a) return;
        post([alive, done = std::move(done), ok] {
            if (auto a = alive.lock(); a && *a) done(ok);
        });
    });
}

bool LocalRemoteConfig::ParseValues(const std::string& text, std::map<std::string, std::string>& out,
                                    std::string& error) {
    out.clear();
    // The depth is checked first: the parser and the serializer below recurse once per level.
    if (std::string why; !JsonWithinLimits(text, {kMaxBytes, kMaxDepth}, why)) {
        error = "the answer is refused: " + why;
        return false;
    }
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "the answer is not JSON";
        return false;
    }
    if (!j.is_object()) {
        error = "the answer is not a JSON object";
        return false;
    }
    for (const auto& [key, value] : j.items())
        out[key] = value.is_string() ? value.get<std::string>()
                                     : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return true;
}

void LocalRemoteConfig::FetchAsync(int cacheExpirationSeconds, FetchDone done) {
    Count(counters_, "RemoteConfig.Fetch");
    std::weak_ptr<bool> alive = alive_;
    auto now = std::chrono::steady_clock::now();
    if (!inFlight_ && lastSuccess_ && now - *lastSuccess_ < std::chrono::seconds(cacheExpirationSeconds)) {
        // Young enough: the fetched values stand, nothing is asked of the source.
        status_ = FetchStatus::Success;
        failure_.clear();
        post_([alive, done = std::move(done)] {
            if (auto a = alive.lock(); a && *a) done(FetchStatus::Success, "");
        });
        return;
    }
    waiting_.push_back(std::move(done));
    if (inFlight_) return; // answered together with the fetch already running
    inFlight_ = true;
    status_ = FetchStatus::Pending;

    if (!options_.url.empty() && ClassifySource(options_.url) != SourceKind::Http) {
        post_([this, alive] {
            if (auto a = alive.lock(); a && *a) Finish(false, {}, "only http and https URLs are fetched");
        });
        return;
    }
    if (options_.url.empty()) {
        std::string text, why;
        if (!ReadRegularFile(options_.defaultsFile, kMaxBytes, text, why)) {
            // Answered through the queue all the same: a fetch never calls back inside FetchAsync.
            post_([this, alive, error = "cannot read " + options_.defaultsFile + ": " + why]() mutable {
                if (auto a = alive.lock(); a && *a) Finish(false, {}, std::move(error));
            });
            return;
        }
        ParseAndFinish(std::move(text));
        return;
    }
    if (!web_) {
        post_([this, alive] {
            if (auto a = alive.lock(); a && *a) Finish(false, {}, "no web client");
        });
        return;
    }
    web_->Get(options_.url, [this, alive](int httpStatus, std::string body, std::string error) {
        if (auto a = alive.lock(); !a || !*a) return;
        if (error.empty() && httpStatus != 200) error = "HTTP status " + std::to_string(httpStatus);
        if (!error.empty()) {
            Finish(false, {}, std::move(error));
            return;
        }
        ParseAndFinish(std::move(body));
    });
}

void LocalRemoteConfig::ParseAndFinish(std::string text) {
    std::weak_ptr<bool> alive = alive_;
    // What the parse leaves for Finish, which runs on the main thread.
    struct Parsed {
        bool ok = false;
        std::map<std::string, std::string> values;
        std::string error;
    };
    auto finish = [this, alive](Parsed p) {
        if (auto a = alive.lock(); a && *a) Finish(p.ok, std::move(p.values), std::move(p.error));
    };
    if (!kHaveThreads || text.size() <= kThreadBytes) {
        Parsed p;
        p.ok = ParseValues(text, p.values, p.error);
        post_([finish, p = std::move(p)]() mutable { finish(std::move(p)); });
        return;
    }
    // A long answer would hold a frame for its whole parse: it is parsed beside the game. One
    // fetch runs at a time, so an earlier parse has posted its result already.
    if (parsing_.joinable()) parsing_.join();
    PostFn post = post_;
    try {
        parsing_ = std::thread([post, finish, text = std::move(text)]() mutable {
            Parsed p;
            p.ok = ParseValues(text, p.values, p.error);
            post([finish, p = std::move(p)]() mutable { finish(std::move(p)); });
        });
    } catch (const std::system_error&) {
        post_([this, alive] {
            if (auto a = alive.lock(); a && *a) Finish(false, {}, "cannot start a thread to parse the answer");
        });
    }
}

void LocalRemoteConfig::Finish(bool ok, std::map<std::string, std::string> values, std::string failure) {
    inFlight_ = false;
    if (ok) {
        status_ = FetchStatus::Success;
        failure_.clear();
        fetched_ = std::move(values);
        lastSuccess_ = std::chrono::steady_clock::now();
    } else {
        status_ = FetchStatus::Failure;
        failure_ = failure;
        Count(counters_, "RemoteConfig.FetchFailed");
        Log("remote config: fetch failed: " + failure);
    }
    // Callbacks may start another fetch: answer a moved-out list.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    const FetchStatus status = status_;
    const std::string reason = failure_;
    for (auto& done : waiting)
        done(status, reason);
}

bool LocalRemoteConfig::Activate() {
    if (fetched_ == active_) return false;
    active_ = fetched_;
    return true;
}

std::string LocalRemoteConfig::GetString(const std::string& key) const {
    auto it = active_.find(key);
    return it == active_.end() ? std::string() : it->second;
}

} // namespace fx

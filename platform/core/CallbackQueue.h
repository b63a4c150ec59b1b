#pragma once
// How asynchronous services hand their results to the main thread: a `PostFn` that queues a
// callable. The scene's Post is one (drained at the start of each frame); CallbackQueue is a
// stand-alone one for tests and tools that run no scene.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace fx {

/// Queues `fn` to run later on the main thread; must be safe to call from any thread.
using PostFn = std::function<void(std::function<void()>)>;
/// Call counts a service adds to, keyed "<Service>.<Call>" (e.g. "Haptics.HeavyImpact").
using CounterMap = std::map<std::string, int, std::less<>>;

class CallbackQueue {
  public:
    /// Queues a callable (any thread).
    void Post(std::function<void()> fn);
    /// Runs the callables queued before this call, in order; those they queue wait for the next
    /// Drain. Returns how many ran.
    size_t Drain();
    /// Number of callables waiting.
    size_t size() const;
    /// A PostFn that queues here; the queue must outlive every service given it.
    PostFn poster() {
        return [this](std::function<void()> fn) { Post(std::move(fn)); };
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

/// Adds one to `counters[key]` when a counter map was given.
inline void Count(CounterMap* counters, std::string_view key) {
    if (!counters) return;
    auto it = counters->find(key);
    if (it == counters->end()) it = counters->emplace(std::string(key), 0).first;
    ++it->second;
}

} // namespace fx

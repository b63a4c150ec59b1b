#pragma once
// The social-network service: initialised once, then told of the app's launch. LocalSocialNetwork
// keeps its state in memory and reports the launch to the log and the counters.
#include "platform/core/CallbackQueue.h"

#include <functional>
#include <memory>

namespace fx {

class SocialNetwork {
  public:
    virtual ~SocialNetwork() = default;
    virtual bool IsInitialized() const = 0;
    /// Starts the service; `done` runs later on the main thread, whether or not it came up.
    virtual void Init(std::function<void()> done) = 0;
    /// Reports an app-launch event (ignored while the service is not initialised).
    virtual void LogAppLaunch() = 0;
};

class LocalSocialNetwork : public SocialNetwork {
  public:
    struct Options {
        bool initSucceeds = true; // false: Init answers with the service still down
    };
    /// `counters` (optional) gets "Social.Init" and "Social.AppLaunch".
    LocalSocialNetwork(PostFn post, Options options, CounterMap* counters = nullptr);
    explicit LocalSocialNetwork(PostFn post, CounterMap* counters = nullptr)
        : LocalSocialNetwork(std::move(post), Options{}, counters) {}
    ~LocalSocialNetwork() override;

    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> done) override;
    void LogAppLaunch() override;
    int launches() const { return launches_; }

  private:
    PostFn post_;
    Options options_;
    CounterMap* counters_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool initialized_ = false;
    int launches_ = 0;
};

} // namespace fx

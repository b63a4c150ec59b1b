#pragma once
// Opening a web page (a promoted game's store page). LocalUrlOpener logs and records the URL but
// does not start a browser: the URL comes from the remote list, and handing it to a shell or an
// opener program would run a command built from outside input.
#include "platform/services/CallbackQueue.h"

#include <string>
#include <vector>

namespace fx {

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    /// Asks the system to show the page.
    virtual void Open(const std::string& url) = 0;
};

class LocalUrlOpener : public UrlOpener {
  public:
    /// `counters` (optional, not owned) gets "UrlOpener.Open" for every call.
    explicit LocalUrlOpener(CounterMap* counters = nullptr) : counters_(counters) {}
    /// Logs "open url: <url>" and records it.
    void Open(const std::string& url) override;
    /// Every URL asked for, oldest first.
    const std::vector<std::string>& opened() const { return opened_; }

  private:
    CounterMap* counters_;
    std::vector<std::string> opened_;
};

} // namespace fx

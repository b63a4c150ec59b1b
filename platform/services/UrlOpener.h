#pragma once
// Opening a web page (a promoted game's store page). The address comes from the remote list, so
// only http and https pages are opened (never javascript:, file: or anything a shell could read
// as a command). LocalUrlOpener logs and records every page it opens; given a browser program
// (the window uses xdg-open) it also starts that program with the address as its one argument,
// with no shell in between.
#include "platform/core/CallbackQueue.h"

#include <string>
#include <vector>

namespace fx {

/// True for an absolute http or https address with a host, made only of the characters an
/// address may hold (no spaces, quotes, control characters or shell metacharacters such as `|`).
bool IsWebUrl(const std::string& url);

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    /// Asks the system to show the page.
    virtual void Open(const std::string& url) = 0;
};

class LocalUrlOpener : public UrlOpener {
  public:
    /// `counters` (optional, not owned) gets "UrlOpener.Open" for every page opened and
    /// "UrlOpener.Refused" for every address refused. `browser`: the program that shows a page
    /// (looked up on PATH), or empty to only log and record.
    explicit LocalUrlOpener(CounterMap* counters = nullptr, std::string browser = "")
        : counters_(counters), browser_(std::move(browser)) {}
    /// Logs "open url: <url>", records it and starts the browser; an address that is not a web
    /// page is refused with a log line and goes nowhere.
    void Open(const std::string& url) override;
    /// Every URL opened, oldest first (refused ones are not).
    const std::vector<std::string>& opened() const { return opened_; }

  private:
    CounterMap* counters_;
    std::string browser_;
    std::vector<std::string> opened_;
};

} // namespace fx

#include "platform/services/UrlOpener.h"

#include "platform/core/Log.h"

namespace fx {

void LocalUrlOpener::Open(const std::string& url) {
    Log("open url: " + url);
    opened_.push_back(url);
    Count(counters_, "UrlOpener.Open");
}

} // namespace fx

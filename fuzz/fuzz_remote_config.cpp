// The remote config as it comes from the network (or a local file): whatever the text, parsing it
// ends in values or a reason, never a crash, and a text it takes is within its limits.
#include "platform/core/InputLimits.h"
#include "platform/services/RemoteConfig.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> values;
    std::string error;
    const bool ok = fx::LocalRemoteConfig::ParseValues(text, values, error);
    if (ok == !error.empty()) std::abort(); // a reason exactly when it is refused
    if (ok && fx::JsonNestingDepth(text, fx::LocalRemoteConfig::kMaxDepth) > fx::LocalRemoteConfig::kMaxDepth)
        std::abort();
    if (!ok && !values.empty()) std::abort();
    return 0;
}

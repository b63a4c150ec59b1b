// settings.json as a player (or anything else) may have written it: every text ends in settings
// within their ranges or a message naming the file, never a crash.
#include "app/ServiceSettings.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    app::ServiceArgs args;
    std::string error;
    if (!app::ParseSettings(text, "settings.json", args, error)) {
        if (error.rfind("settings.json: ", 0) != 0) std::abort(); // the message names the file
        return 0;
    }
    if (!error.empty()) std::abort();
    // What it takes is in range: a share of the loads, and seconds that are not negative.
    if (!std::isnan(args.adFill) && !(args.adFill >= 0 && args.adFill <= 1)) std::abort();
    if (!std::isnan(args.adLatency) && !(args.adLatency >= 0 && std::isfinite(args.adLatency))) std::abort();
    return 0;
}

#include "platform/core/ProcessClock.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fx {

namespace {

using Clock = std::chrono::steady_clock;

// Fallback for the process start when /proc cannot tell: this library's static initialisation.
const Clock::time_point gLoadedAt = Clock::now();

} // namespace

double MillisSinceProcessStart() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = stat.rfind(')'); // the command name may hold spaces
    timespec now{};
    if (close != std::string::npos && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
        std::istringstream rest(stat.substr(close + 2));
        std::string field;
        // Fields after the name start at 3 (state); the start time is field 22.
        for (int i = 3; i < 22 && rest >> field;)
            ++i;
        unsigned long long ticks = 0;
        if (rest >> ticks) {
            double startMs = double(ticks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
            double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
            if (nowMs >= startMs) return nowMs - startMs;
        }
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - gLoadedAt).count();
}

} // namespace fx

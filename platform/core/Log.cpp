#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <deque>
#include <mutex>

namespace fx {

namespace {
constexpr std::size_t kKeep = 200;
std::mutex gMutex;
std::deque<std::string> gLines;
bool gToStderr = true;

// Standard error, so that a dump written to standard output stays clean.
spdlog::logger& Logger() {
    static std::shared_ptr<spdlog::logger> l = [] {
        auto lg = spdlog::stderr_color_mt("fendrix");
        lg->set_pattern("[%H:%M:%S.%e] %^%l%$ %v");
        return lg;
    }();
    return *l;
}

void Keep(const std::string& line) {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.push_back(line);
    if (gLines.size() > kKeep) gLines.pop_front();
}
} // namespace

void Log(const std::string& line) {
    Keep(line);
    if (gToStderr) Logger().info("{}", line);
}

void LogWarning(const std::string& line) {
    Keep(line);
    if (gToStderr) Logger().warn("{}", line);
}

std::vector<std::string> RecentLog() {
    std::lock_guard<std::mutex> lock(gMutex);
    return {gLines.begin(), gLines.end()};
}

void ClearRecentLog() {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.clear();
}

void SetLogToStderr(bool on) {
    gToStderr = on;
}

} // namespace fx

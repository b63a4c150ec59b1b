#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <deque>
#include <mutex>

namespace fx {

namespace {
constexpr std::size_t kKeep = 200;
std::mutex gMutex;
std::deque<std::string> gLines;
std::atomic<LogEcho> gEcho{LogEcho::All};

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
    if (gEcho == LogEcho::All) Logger().info("{}", line);
}

void LogWarning(const std::string& line) {
    Keep(line);
    if (gEcho != LogEcho::None) Logger().warn("{}", line);
}

void LogError(const std::string& line) {
    Keep(line);
    if (gEcho != LogEcho::None) Logger().error("{}", line);
}

std::vector<std::string> RecentLog() {
    std::lock_guard<std::mutex> lock(gMutex);
    return {gLines.begin(), gLines.end()};
}

void ClearRecentLog() {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.clear();
}

void SetLogEcho(LogEcho echo) {
    gEcho = echo;
}

void SetLogToStderr(bool on) {
    gEcho = on ? LogEcho::All : LogEcho::None;
}

} // namespace fx

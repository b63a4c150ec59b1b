#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <mutex>

namespace fx {

namespace {
constexpr std::size_t kKeep = 200;
std::mutex gMutex;
// The last kKeep lines in a ring of strings whose buffers are reserved at the first line: a line
// of up to kLineReserve characters logged in a running level (a haptic) is copied, not allocated.
std::string gRing[kKeep];
std::size_t gFirst = 0, gCount = 0;
constexpr std::size_t kLineReserve = 96;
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
    static const bool reserved = [] {
        for (std::string& l : gRing) l.reserve(kLineReserve);
        return true;
    }();
    (void)reserved;
    std::string* slot;
    if (gCount < kKeep) {
        slot = &gRing[(gFirst + gCount++) % kKeep];
    } else {
        slot = &gRing[gFirst];
        gFirst = (gFirst + 1) % kKeep;
    }
    slot->assign(line);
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
    std::vector<std::string> out;
    out.reserve(gCount);
    for (std::size_t i = 0; i < gCount; ++i) out.push_back(gRing[(gFirst + i) % kKeep]);
    return out;
}

void ClearRecentLog() {
    std::lock_guard<std::mutex> lock(gMutex);
    gFirst = gCount = 0;
}

void SetLogEcho(LogEcho echo) {
    gEcho = echo;
}

void SetLogToStderr(bool on) {
    gEcho = on ? LogEcho::All : LogEcho::None;
}

} // namespace fx

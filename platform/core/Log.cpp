/*
 * Keeps each logged line in a book, then prints it if the echo level allows. The book is that of
 * the innermost scope open on the calling thread, or the process's when there is none. A
 * thread-local pointer selects it, so a scope has no effect on other threads. One mutex per book
 * guards both its lines and its once-only keys.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <mutex>

namespace fx {

namespace {
constexpr std::size_t kLineReserve = 96;
std::atomic<LogEcho> gEcho{LogEcho::All};
// The book the open scope of this thread keeps its lines in (none: the process's).
thread_local LogBook* tBook = nullptr;

// Standard error, so that a dump written to standard output stays clean.
spdlog::logger& Logger() {
    // Built once, as spdlog throws when a second logger is registered under the same name.
    static std::shared_ptr<spdlog::logger> l = [] {
        auto lg = spdlog::stderr_color_mt("fendrix");
        lg->set_pattern("[%H:%M:%S.%e] %^%l%$ %v");
        return lg;
    }();
    return *l;
}

LogBook& Book() {
    return tBook ? *tBook : ProcessLog();
}
} // namespace

LogBook::LogBook() = default;
LogBook::~LogBook() = default;

void LogBook::Keep(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ring_.empty()) {
        ring_.resize(kKeep);
        for (std::string& l : ring_) l.reserve(kLineReserve);
    }
    std::string* slot;
    if (count_ < kKeep) {
        slot = &ring_[(first_ + count_++) % kKeep];
    } else {
        slot = &ring_[first_];
        first_ = (first_ + 1) % kKeep;
    }
    slot->assign(line);
}

std::vector<std::string> LogBook::Recent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) out.push_back(ring_[(first_ + i) % kKeep]);
    return out;
}

void LogBook::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The strings keep their buffers for reuse, and said_ stays, so a once-only warning is not
    // repeated after a clear.
    first_ = count_ = 0;
}

bool LogBook::FirstTime(std::string_view what) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (said_.find(what) != said_.end()) return false;
    said_.emplace(what);
    return true;
}

LogBook::Scope::Scope(LogBook& book) : previous_(tBook) {
    tBook = &book;
}

LogBook::Scope::~Scope() {
    tBook = previous_;
}

LogBook& ProcessLog() {
    // Made on first use and never taken apart: a line logged while the process ends still finds it.
    static LogBook* book = new LogBook();
    return *book;
}

void Log(const std::string& line) {
    Book().Keep(line);
    // The line is passed as an argument, so braces in it are not read as a format.
    if (gEcho == LogEcho::All) Logger().info("{}", line);
}

void LogWarning(const std::string& line) {
    Book().Keep(line);
    if (gEcho != LogEcho::None) Logger().warn("{}", line);
}

void LogError(const std::string& line) {
    Book().Keep(line);
    if (gEcho != LogEcho::None) Logger().error("{}", line);
}

void LogWarningOnce(std::string_view key, const std::string& line) {
    // FirstTime releases the book's mutex before LogWarning locks it again; std::mutex is not
    // recursive.
    if (Book().FirstTime(key)) LogWarning(line);
}

std::vector<std::string> RecentLog() {
    return ProcessLog().Recent();
}

void ClearRecentLog() {
    ProcessLog().Clear();
}

void SetLogEcho(LogEcho echo) {
    gEcho = echo;
}

void SetLogToStderr(bool on) {
    gEcho = on ? LogEcho::All : LogEcho::None;
}

} // namespace fx

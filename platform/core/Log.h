#pragma once
// Log lines: written to standard error (through spdlog) and kept, the latest few hundred, for the
// simulator's dump. Each scene keeps the lines of its own game in a LogBook of its own, so that two
// games in one process never see each other's lines; lines logged where no game runs (the window's
// set-up, a store opened by itself, a worker thread) are kept in the process's book.
#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fx {

/// The latest lines logged for one game (or for the process), oldest first. Thread-safe.
class LogBook {
  public:
    static constexpr std::size_t kKeep = 200;
    LogBook();
    ~LogBook();
    LogBook(const LogBook&) = delete;
    LogBook& operator=(const LogBook&) = delete;

    void Keep(const std::string& line);
    std::vector<std::string> Recent() const;
    void Clear();
    /// True the first time `what` is asked for in this book: for a warning given once per game.
    bool FirstTime(std::string_view what);

    /// While a Scope lives, what this thread logs is kept in `book`: the host opens one for its
    /// start and for each frame, the scene for each of its frames (scopes nest, and the inner one
    /// wins until it ends). Without one, lines are kept in the process's book.
    class Scope {
      public:
        explicit Scope(LogBook& book);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        LogBook* previous_;
    };

  private:
    mutable std::mutex mutex_;
    // A ring of strings whose buffers are reserved at the first line: a line of up to a hundred
    // characters logged in a running level (a haptic) is copied, not allocated.
    std::vector<std::string> ring_;
    std::size_t first_ = 0, count_ = 0;
    std::set<std::string, std::less<>> said_;
};

/// The book of the lines logged where no scope is open.
LogBook& ProcessLog();

/// Writes one line to the platform log.
void Log(const std::string& line);
/// Writes one warning line.
void LogWarning(const std::string& line);
/// Writes one error line (something the player loses, such as progress that cannot be saved).
void LogError(const std::string& line);
/// Writes a warning the first time `key` is given for the game this thread logs for (a content
/// mistake reported once per game, not once per frame).
void LogWarningOnce(std::string_view key, const std::string& line);
/// The latest lines of the process's book (ProcessLog()), oldest first.
std::vector<std::string> RecentLog();
void ClearRecentLog();
/// Which lines are also printed on standard error (all are kept). The window prints all; the
/// simulator prints warnings and errors (its standard output is the dump); --quiet prints none.
enum class LogEcho { All, WarningsAndErrors, None };
void SetLogEcho(LogEcho echo);
/// SetLogEcho(on ? All : None).
void SetLogToStderr(bool on);

} // namespace fx

#pragma once
// Log lines: written to standard error (through spdlog) and kept, the latest few hundred, for the
// simulator's dump.
#include <string>
#include <vector>

namespace fx {

/// Writes one line to the platform log.
void Log(const std::string& line);
/// Writes one warning line.
void LogWarning(const std::string& line);
/// The latest lines, oldest first.
std::vector<std::string> RecentLog();
void ClearRecentLog();
/// When false, lines are only kept, not printed (the simulator's default, so stdout stays clean).
void SetLogToStderr(bool on);

} // namespace fx

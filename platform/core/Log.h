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
/// Writes one error line (something the player loses, such as progress that cannot be saved).
void LogError(const std::string& line);
/// The latest lines, oldest first.
std::vector<std::string> RecentLog();
void ClearRecentLog();
/// Which lines are also printed on standard error (all are kept). The window prints all; the
/// simulator prints warnings and errors (its standard output is the dump); --quiet prints none.
enum class LogEcho { All, WarningsAndErrors, None };
void SetLogEcho(LogEcho echo);
/// SetLogEcho(on ? All : None).
void SetLogToStderr(bool on);

} // namespace fx

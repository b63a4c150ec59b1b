#pragma once
// The services' settings a player may change: where the remote config comes from and how the
// simulated ad network behaves. From the command line, or from settings.json in the data folder
// (same keys: "remote-config", "ad-fill", "ad-latency"); the command line wins.
#include <cstddef>
#include <limits>
#include <string>

namespace fx {
struct HostOptions;
}

namespace app {

struct ServiceArgs {
    std::string remoteConfig; // empty: not given
    double adFill = std::numeric_limits<double>::quiet_NaN();    // NaN: not given
    double adLatency = std::numeric_limits<double>::quiet_NaN(); // NaN: not given
};

/// The largest settings.json taken (it holds three short values).
inline constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

/// Parses the text of a settings file (`who` names it in messages) into `out`; false with a
/// message for anything but a JSON object of known settings with values of the right type and range.
bool ParseSettings(const std::string& text, const std::string& who, ServiceArgs& out, std::string& error);
/// Checks what the command line gave: false with a message for a refused remote-config source or
/// a value out of range.
bool CheckServiceArgs(const ServiceArgs& args, std::string& error);
/// Reads `dataDir`/settings.json when there is one, then the command line over it, into the host's
/// options. False with a message naming the file for a broken or refused settings file.
bool ApplyServiceSettings(const ServiceArgs& cli, const std::string& dataDir, fx::HostOptions& ho, std::string& error);

} // namespace app

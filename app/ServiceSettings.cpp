/*
 * Settles the remote config source and the two ad settings from the command line and an optional
 * settings.json, then copies them into the host options. The command line is checked first, then
 * the file is read and parsed into a fresh set of values, and command-line values are laid over
 * those. An empty string or a NaN marks a value as not given throughout, so both routes share one
 * struct. The first problem found stops the work with a message that names where the value came
 * from.
 */
#include "app/ServiceSettings.h"

#include "platform/core/InputLimits.h"
#include "platform/host/Host.h"
#include "platform/net/UrlScheme.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

namespace app {

namespace {

bool CheckSource(const std::string& source, const std::string& who, std::string& error) {
    if (source.empty()) {
        error = who + ": remote-config needs a file path or an http(s) URL";
        return false;
    }
    if (fx::ClassifySource(source) == fx::SourceKind::Refused) {
        error = who + ": remote-config takes a local JSON file or an http or https URL, not a " +
                fx::UrlSchemeOf(source) + ": URL (" + source + ")";
        return false;
    }
    return true;
}

bool CheckRanges(const ServiceArgs& a, const std::string& who, std::string& error) {
    // Only the upper bound is tested, since the parse loop has already turned negatives away: -0.1
    // fails there, 1.5 fails here.
    if (!std::isnan(a.adFill) && a.adFill > 1) {
        error = who + ": ad-fill is a share of the loads, 0 to 1 (got " + std::to_string(a.adFill) + ")";
        return false;
    }
    return true;
}

} // namespace

bool ParseSettings(const std::string& text, const std::string& who, ServiceArgs& out, std::string& error) {
    // Three flat settings: a text past these limits is no settings file (and is not parsed).
    if (std::string why; !fx::JsonWithinLimits(text, {kMaxSettingsBytes, 1}, why)) {
        error = who + ": not a settings file (" + why + ")";
        return false;
    }
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // test turns into an error message.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = who + ": not a JSON object";
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        if (key == "remote-config" && value.is_string()) {
            out.remoteConfig = value.get<std::string>();
            // An empty string in the file is an error, not "not given". The value is already
            // stored when the check fails, so a caller must drop `out` after a false return.
            if (!CheckSource(out.remoteConfig, who, error)) return false;
        } else if ((key == "ad-fill" || key == "ad-latency") && value.is_number()) {
            const double v = value.get<double>();
            if (!(v >= 0 && std::isfinite(v))) {
                error = who + ": " + key + " cannot be negative";
                return false;
            }
            (key == "ad-fill" ? out.adFill : out.adLatency) = v;
        } else if (key == "remote-config" || key == "ad-fill" || key == "ad-latency") {
            // Reached only when a known key failed its type test above, such as "ad-fill": "0.5"
            // with the number in quotes.
            error = who + ": " + key + " has the wrong type (" + std::string(value.type_name()) + ")";
            return false;
        } else {
            error = who + ": unknown setting \"" + key + "\" (known: remote-config, ad-fill, ad-latency)";
            return false;
        }
    }
    return CheckRanges(out, who, error);
}

namespace {

// Fills what the settings file gives; values it lacks stay "not given".
bool ReadSettingsFile(const std::filesystem::path& file, ServiceArgs& out, std::string& error) {
    // Only a regular file: a pipe would hang the start, a device fill the memory.
    std::string text, why;
    if (!fx::ReadRegularFile(file.string(), kMaxSettingsBytes, text, why)) {
        error = file.string() + ": cannot read the file (" + why + ")";
        return false;
    }
    return ParseSettings(text, file.string(), out, error);
}

} // namespace

bool CheckServiceArgs(const ServiceArgs& a, std::string& error) {
    if (!a.remoteConfig.empty() && !CheckSource(a.remoteConfig, "--remote-config", error)) return false;
    if (!std::isnan(a.adFill) && !(a.adFill >= 0 && a.adFill <= 1)) {
        error = "--ad-fill is a share of the loads, 0 to 1";
        return false;
    }
    // Infinity would pass the >= 0 test, so it needs its own check; the fill's upper bound already
    // excludes it.
    if (!std::isnan(a.adLatency) && !(a.adLatency >= 0 && std::isfinite(a.adLatency))) {
        error = "--ad-latency is in seconds and cannot be negative";
        return false;
    }
    return true;
}

// `ho` is written only after the last check that can fail, so a false return leaves it as it was.
bool ApplyServiceSettings(const ServiceArgs& cli, const std::string& dataDir, fx::HostOptions& ho,
                          std::string& error) {
    if (!CheckServiceArgs(cli, error)) return false;
    ServiceArgs s;
    std::error_code ec;
    if (!dataDir.empty()) {
        const std::filesystem::path file = std::filesystem::path(dataDir) / "settings.json";
        // A missing file is no error, but one that exists must be valid in full, even where the
        // command line overrides its values.
        if (std::filesystem::exists(file, ec) && !ReadSettingsFile(file, s, error)) return false;
    }
    // With ad-fill 0.3 in the file and --ad-fill 0.8, the result is 0.8, while a latency given
    // only in the file stays.
    if (!cli.remoteConfig.empty()) s.remoteConfig = cli.remoteConfig;
    if (!std::isnan(cli.adFill)) s.adFill = cli.adFill;
    if (!std::isnan(cli.adLatency)) s.adLatency = cli.adLatency;

    if (!s.remoteConfig.empty()) {
        if (fx::ClassifySource(s.remoteConfig) == fx::SourceKind::Http) {
            ho.remoteConfigUrl = s.remoteConfig;
        } else {
            // Refused schemes were rejected on both routes, so what is left is a local path; a
            // relative one is resolved against the working directory, not `dataDir`.
            if (!std::filesystem::is_regular_file(s.remoteConfig, ec)) {
                error = "remote-config: no such file: " + s.remoteConfig;
                return false;
            }
            ho.remoteConfigDefaults = s.remoteConfig;
        }
    }
    // A value given by neither route leaves the host's existing setting in place.
    if (!std::isnan(s.adFill)) ho.adFillRate = s.adFill;
    if (!std::isnan(s.adLatency)) ho.adLatency = s.adLatency;
    return true;
}

} // namespace app

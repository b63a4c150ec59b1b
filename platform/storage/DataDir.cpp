/*
 * Picks the data folder from the environment, creates folders and checks that a name cannot lead
 * out of its folder.
 */
#include "platform/storage/DataDir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fx {

std::string DefaultDataDir() {
    // The XDG base-directory rules ignore relative values.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/fendrix";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.local/share/fendrix";
    return "fendrix-data";
}

bool EnsureDir(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // The result is ignored because it is also false for a folder that already exists.
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length 3 keeps the NUL in the set.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

} // namespace fx

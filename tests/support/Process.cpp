#include "tests/support/Process.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fxtest {

namespace {

// Every scratch folder of this test process, removed when the process ends: a test run leaves
// nothing behind in the temporary folder.
struct ScratchFolders {
    std::set<std::filesystem::path> dirs;
    ~ScratchFolders() {
        for (const auto& d : dirs) {
            std::error_code ec;
            std::filesystem::remove_all(d, ec);
        }
    }
};

ScratchFolders& Scratch() {
    static ScratchFolders folders;
    return folders;
}

} // namespace

std::string ScratchDir(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("fendrix_" + name + "_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Scratch().dirs.insert(dir);
    return dir.string();
}

ProcessRun RunFendrix(const std::string& args) {
    const std::string errFile = ScratchDir("proc") + "/stderr.txt";
    // No window for these runs: without a display the game falls back to its headless modes.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(FENDRIX_BINARY) + " " + args + " 2>" + errFile;
    ProcessRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // Waits for the command to end, so the error file is complete before it is read below.
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
}

} // namespace fxtest

// `fendrix` has no window libraries (the simulator starts in a few milliseconds without them); the
// window and screenshot modes run in `fendrix-window`, built beside it from the same sources.
#include "app/Modes.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace app {

int RunRenderBenchCommand(const CommonOptions& o, int) {
    return RunWindowMode(o, WindowRun{});
}

namespace {

/// Replaces this process with `fendrix-window` and the same arguments; returns its path when that
/// cannot be done (errno says why).
std::string ExecWindow();

} // namespace

bool HandOffToWindow(int argc, char** argv) {
    // A command word or a call for help anywhere (an option's value may be one: the parse below
    // then decides) leaves the command line to this executable; so does a desktop with no display.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "sim" || a == "demo" || a == "bench" || a == "balance" || a == "-h" || a == "--help" || a == "--help-all")
            return false;
    }
    if (!DisplayAvailable()) return false;
    ExecWindow();
    return false; // not there: the parse below says so where the window is asked for
}

int RunWindowMode(const CommonOptions&, const WindowRun&) {
    const std::string path = ExecWindow();
    std::cerr << "fendrix: cannot start " << path << ": " << std::strerror(errno)
              << " (the window is built as fendrix-window; try `fendrix demo` or `fendrix sim`)\n";
    return 2;
}

namespace {

std::string ExecWindow() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = gArgv && gArgv[0] ? gArgv[0] : "fendrix";
    std::filesystem::path window = self.parent_path() / "fendrix-window";
    std::vector<char*> args;
    std::string path = window.string();
    args.push_back(path.data());
    for (int i = 1; i < gArgc; ++i)
        args.push_back(gArgv[i]);
    args.push_back(nullptr);
    ::execv(path.c_str(), args.data());
    return path;
}

} // namespace

} // namespace app

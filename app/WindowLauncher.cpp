// `fendrix` has no window libraries (the simulator starts in a few milliseconds without them); the
// window and screenshot modes run in `fendrix-window`, built beside it from the same sources.
#include "app/Modes.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>
#include <vector>

namespace app {

int RunRenderBenchCommand(const CommonOptions& o, int) {
    return RunWindowMode(o, WindowRun{});
}

int RunWindowMode(const CommonOptions&, const WindowRun&) {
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
    std::cerr << "fendrix: cannot start " << path << ": " << std::strerror(errno)
              << " (the window is built as fendrix-window; try `fendrix demo` or `fendrix sim`)\n";
    return 2;
}

} // namespace app

#pragma once
// Runs a command line through the shell for the command-line tests: exit code, standard output and
// standard error.
#include <string>

namespace fxtest {

struct ProcessRun {
    int code = -1; // the exit code, -1 when the process did not exit normally
    std::string out, err;
};

/// Runs `FENDRIX_BINARY` with `args` (already quoted for the shell).
ProcessRun RunFendrix(const std::string& args);
/// A scratch folder of this test process (created; removed with everything in it when the
/// process ends).
std::string ScratchDir(const std::string& name);

} // namespace fxtest

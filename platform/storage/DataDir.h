#pragma once
// The persistent-data folder and the checks made before a name from outside becomes a file name.
#include <string>

namespace fx {

/// $XDG_DATA_HOME/fendrix when that variable is set and absolute, else $HOME/.local/share/fendrix,
/// else "fendrix-data" (in the working folder) when neither is set.
std::string DefaultDataDir();
/// Creates the folder and its parents when missing; true when it exists as a folder afterwards.
bool EnsureDir(const std::string& path);
/// True for a name that stays inside its folder: not empty, not "." or "..", no '/', '\\' or NUL.
bool IsPlainFileName(const std::string& name);

} // namespace fx

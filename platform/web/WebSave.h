#pragma once
// The page's save folder: a folder of emscripten's file system kept in IndexedDB, so the SQLite
// prefs store (and the other files of the data folder) survive reloads and browser restarts.
#include <functional>
#include <string>

namespace fx {

/// Mounts the folder and loads what IndexedDB holds for it; `ready` runs when that is done (with
/// false when IndexedDB could not be read: the folder then starts empty and is still saved).
void MountSaveFolder(const std::string& path, std::function<void(bool ok)> ready);
/// Copies the folder to IndexedDB, after the copy in progress if there is one.
void FlushSaveFolder();

} // namespace fx

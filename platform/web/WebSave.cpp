/*
 * Hands mounting and flushing of the save folder to JavaScript functions, and keeps the caller's
 * callback until fx_web_save_loaded is called with the result.
 */
#include "platform/web/WebSave.h"

#include "platform/core/Log.h"

#include <emscripten/emscripten.h>

extern "C" {
void fxjs_save_mount(const char* path);
void fxjs_save_flush();
}

namespace fx {

namespace {
std::function<void(bool)>& Ready() {
    static std::function<void(bool)> f;
    return f;
}
} // namespace

void MountSaveFolder(const std::string& path, std::function<void(bool ok)> ready) {
    Ready() = std::move(ready);
    fxjs_save_mount(path.c_str());
}

void FlushSaveFolder() {
    fxjs_save_flush();
}

} // namespace fx

extern "C" EMSCRIPTEN_KEEPALIVE void fx_web_save_loaded(int ok) {
    if (!ok) fx::LogWarning("save: cannot read the saved files from IndexedDB, starting from defaults");
    // Moved into a local first, so a callback that mounts again replaces the stored one, not the
    // one running.
    auto ready = std::move(fx::Ready());
    if (ready) ready(ok != 0);
}

#pragma once
// The GL driver's files opened on a thread of their own while SDL connects to the display, so that
// the window's opening finds them loaded (some 30 ms of loading and linking on Mesa).
//
// SDL opens the GL library when it makes the window, and with it (through GLX) the driver: on Mesa
// one 25 MB library under every driver's name (swrast, iris, radeonsi, ...) linked with LLVM. A
// thread of this opens the same files first, while SDL connects to the display (which opens no
// library: the dynamic loader serialises every dlopen and dlsym of the process), so that SDL's and
// Mesa's own dlopen find them loaded. Where GL is not Mesa's the driver file is not there, or GL
// does not use it: the handles are closed once the window's context is made, and what GL did not
// open again goes with them.
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace fx {

class GlDriverPreload {
  public:
    GlDriverPreload() = default;
    GlDriverPreload(const GlDriverPreload&) = delete;
    GlDriverPreload& operator=(const GlDriverPreload&) = delete;
    ~GlDriverPreload() { Release(); }

    void Start();
    /// Ready once the files are opened (or found missing); valid once Start ran.
    std::shared_future<void> Loaded() const { return loadedFuture_; }
    void Wait();
    /// Closes the handles (after the window's context is made).
    void Release();

  private:
    /// Mesa's drivers sit in LIBGL_DRIVERS_PATH's first folder when it is set, else in dri/ beside
    /// Mesa's own libraries; "" when there is none.
    static std::string MesaDriverPath(void* mesaLibrary);

    std::thread worker_;
    std::promise<void> loaded_;
    std::shared_future<void> loadedFuture_ = loaded_.get_future().share();
    std::vector<void*> handles_;
};

} // namespace fx

#include "platform/window/GlDriverPreload.h"

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace fx {

void GlDriverPreload::Start() {
    worker_ = std::thread([this] {
        // What SDL's X11 video driver opens, with its flags, then Mesa's GLX library (as GLX opens
        // it) and its driver, the way Mesa's loader opens that.
        handles_.push_back(dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL));
        void* mesa = dlopen("libGLX_mesa.so.0", RTLD_LAZY);
        handles_.push_back(mesa);
        const std::string driver = MesaDriverPath(mesa);
        if (!driver.empty()) handles_.push_back(dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL));
        loaded_.set_value();
    });
}

void GlDriverPreload::Wait() {
    if (worker_.joinable()) worker_.join();
}

void GlDriverPreload::Release() {
    Wait();
    for (void* h : handles_)
        if (h) dlclose(h);
    handles_.clear();
}

std::string GlDriverPreload::MesaDriverPath(void* mesaLibrary) {
    std::string dir;
    char origin[4096] = {};
    if (const char* env = std::getenv("LIBGL_DRIVERS_PATH"); env && *env) {
        dir = env;
        dir = dir.substr(0, dir.find(':'));
    } else if (mesaLibrary && dlinfo(mesaLibrary, RTLD_DI_ORIGIN, origin) == 0) {
        dir = std::string(origin) + "/dri";
    }
    const std::string path = dir + "/swrast_dri.so";
    return !dir.empty() && access(path.c_str(), R_OK) == 0 ? path : std::string();
}

} // namespace fx

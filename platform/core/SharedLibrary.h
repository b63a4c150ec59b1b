#pragma once
// Libraries opened at their first use instead of linked (libcurl, libpng, libsqlite3): most runs
// never need some of them, and each one linked is loaded and relocated at every start.
#include <dlfcn.h>

#include <string>

namespace fx {

/// Opens a library by its soname and keeps it open for the process. Null when it cannot be
/// opened, with `error` set to "the WHAT library is not available (why)".
inline void* OpenSharedLibrary(const char* soname, const char* what, std::string& error) {
    void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        error = std::string("the ") + what + " library is not available (" + (why ? why : soname) + ")";
    }
    return lib;
}

/// One function of an opened library, into a typed pointer; false when the library lacks it.
template <class F> bool BindSymbol(void* lib, const char* name, F& fn) {
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

} // namespace fx

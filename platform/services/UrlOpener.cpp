#include "platform/services/UrlOpener.h"

#include "platform/core/Log.h"
#include "platform/net/UrlScheme.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cctype>
#include <cstring>
#include <thread>

#ifdef __EMSCRIPTEN__
// In the browser the page opens the address in a new tab; the address goes in as data, not code.
EM_JS(void, fx_open_in_tab, (const char* url), {
    if (typeof window !== "undefined") window.open(UTF8ToString(url), "_blank", "noopener");
});
#else
extern char** environ;
#endif

namespace fx {

namespace {

/// The address as a log can show it: control characters replaced, long ones cut.
std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s.substr(0, 200))
        out.push_back(c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c));
    return s.size() > 200 ? out + "..." : out;
}

#ifndef __EMSCRIPTEN__
/// Starts `program url` without a shell; the child is reaped on a thread of its own.
void Spawn(const std::string& program, const std::string& url) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The browser's chatter stays out of the game's output.
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string prog = program, arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, prog.c_str(), &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) {
        LogWarning("open url: cannot start " + program + ": " + std::strerror(rc));
        return;
    }
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}
#endif

} // namespace

bool IsWebUrl(const std::string& url) {
    auto starts = [&](const char* scheme) {
        const size_t n = std::strlen(scheme);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    size_t rest = 0;
    if (starts("https://"))
        rest = 8;
    else if (starts("http://"))
        rest = 7;
    else
        return false;
    // A host must follow (not "http:///path", not "http://?x").
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
    // Unreserved and reserved characters of an address, and % for escapes; nothing else.
    static const char* kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
    for (unsigned char c : url)
        if (!std::isalnum(c) && !std::strchr(kAllowed, c)) return false;
    return true;
}

void LocalUrlOpener::Open(const std::string& url) {
    if (!IsWebUrl(url)) {
        LogWarning("open url: refused \"" + Printable(url) + "\" (only http and https pages are opened)");
        Count(counters_, "UrlOpener.Refused");
        return;
    }
    Log("open url: " + url);
    opened_.push_back(url);
    Count(counters_, "UrlOpener.Open");
#ifdef __EMSCRIPTEN__
    fx_open_in_tab(url.c_str());
#else
    if (!browser_.empty()) Spawn(browser_, url);
#endif
}

} // namespace fx

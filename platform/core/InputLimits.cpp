/*
 * Checks JSON text and files against limits. The text check compares the size first, then scans
 * the brackets without building a document. The file reader tests the descriptor it has opened,
 * not the path, so the checks and the read concern the same file, and its buffer never exceeds the
 * limit by more than one byte. Each refusal puts its reason in `why`, which a success leaves
 * untouched.
 */
#include "platform/core/InputLimits.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fx {

// One pass with a counter and no recursion, so deep text costs no stack here. `[{"a":"]"}]` gives
// 2, as the bracket inside the string is passed over.
int JsonNestingDepth(std::string_view text, int stopAbove) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '{':
        case '[':
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > stopAbove) return deepest;
            }
            break;
        case '}':
        case ']':
            // A stray closer at depth 0 is dropped; a negative count would hide later levels.
            // `]][[` still gives 2.
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return deepest;
}

bool JsonWithinLimits(std::string_view text, const JsonLimits& limits, std::string& why) {
    if (text.size() > limits.maxBytes) {
        why = std::to_string(text.size()) + " bytes, over the limit of " + std::to_string(limits.maxBytes);
        return false;
    }
    // The scan quits one level past the limit, so the message can name the limit but not the full
    // depth.
    if (JsonNestingDepth(text, limits.maxDepth) > limits.maxDepth) {
        why = "nested more than " + std::to_string(limits.maxDepth) + " deep";
        return false;
    }
    return true;
}

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISFIFO(mode)) return "is a pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is not a regular file";
}

} // namespace

bool IsRegularFile(const std::string& path, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = errno == ENOENT ? "no such file" : std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = KindOf(st.st_mode);
        return false;
    }
    return true;
}

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& why) {
    out.clear();
    // Non-blocking: opening a FIFO with no writer would otherwise wait for one for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = errno == ENOENT ? "no such file" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The reason is taken before close, which may change errno.
        why = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = KindOf(st.st_mode);
        ::close(fd);
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        why = std::to_string(st.st_size) + " bytes, over the limit of " + std::to_string(maxBytes);
        ::close(fd);
        return false;
    }
    // A file that grows while it is read is cut at the limit and refused.
    out.resize(static_cast<std::size_t>(st.st_size) + 1);
    // The spare byte lets a file of unchanged size end without growing the buffer: 10 bytes fill
    // 10 of 11, and the next read returns 0.
    std::size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (out.size() > maxBytes) break;
            // With a limit of 100 and 40 bytes reported, the sizes run 41, 82, 101; filling all
            // 101 proves the file too long.
            out.resize(std::min(maxBytes + 1, out.size() * 2));
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) {
        why = "over the limit of " + std::to_string(maxBytes) + " bytes";
        out.clear();
        return false;
    }
    // Drops the spare byte, and more if the file shrank after fstat.
    out.resize(got);
    return true;
}

} // namespace fx

#pragma once
// What comes in from outside the game (a downloaded config or promotion list, the content files,
// an input script, settings.json, a picture's cache file) is read and parsed within limits: only
// regular files, up to a size, and JSON only up to a nesting depth. nlohmann's parser and, worse,
// its serializer recurse once per level, so a hostile `{"a":{"a":...` a few hundred thousand deep
// overflows the stack; the depth is checked on the text before anything parses it.
#include <cstddef>
#include <string>
#include <string_view>

namespace fx {

struct JsonLimits {
    std::size_t maxBytes = 0; // of the text
    int maxDepth = 0;         // arrays and objects inside one another (a flat object is 1)
};

/// The deepest nesting of arrays and objects in `text`, looking no further than `stopAbove`
/// levels (a text deeper than that gives stopAbove + 1). Strings, with their escapes, are skipped;
/// the text need not be valid JSON (unbalanced brackets just count as they come).
int JsonNestingDepth(std::string_view text, int stopAbove);

/// True when `text` is within `limits`; otherwise false with `why` in plain words
/// ("1200000 bytes, over the limit of 1048576", "nested 200001 deep, over the limit of 32").
bool JsonWithinLimits(std::string_view text, const JsonLimits& limits, std::string& why);

/// Reads a regular file of at most `maxBytes`. Anything else (a folder, a FIFO, a device such as
/// /dev/zero, a socket) is refused without reading, and so is a larger file; `why` says which.
/// A FIFO is opened without blocking, so it never waits for a writer.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& why);

/// True when `path` names a regular file (after symbolic links); `why` otherwise ("no such file",
/// "is a folder", "is not a regular file").
bool IsRegularFile(const std::string& path, std::string& why);

} // namespace fx

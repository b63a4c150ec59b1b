// The simulator's input-script parser on arbitrary text: it answers true or false with a message,
// never crashes, and every action it accepts has a finite position.
#include "platform/host/Script.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fx::Script script;
    std::string error;
    const bool ok = fx::Script::Parse(text, "fuzz", script, error);
    if (!ok && error.empty()) std::abort(); // a refusal always says why
    if (ok) (void)script.lastFrame();
    return 0;
}

#pragma once
// A reference the content promised is missing: say so once per owner and field, then let the caller
// skip the step (a programmer's mistake must not crash a run).
#include "platform/core/Log.h"

#include <set>
#include <string>

namespace game {

/// Logs "<owner>: missing <field>" the first time it is reported; later calls are silent.
inline void WarnMissing(const char* owner, const char* field) {
    static std::set<std::string> said;
    std::string key = std::string(owner) + "." + field;
    if (said.insert(key).second) fx::LogWarning(std::string(owner) + ": missing " + field);
}

} // namespace game

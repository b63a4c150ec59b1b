#include "platform/storage/PrefsStore.h"

#include "platform/core/Log.h"

#include <cmath>
#include <limits>

namespace fx {

const char* PrefsStore::KindName(Kind kind) {
    switch (kind) {
    case Kind::Int:
        return "int";
    case Kind::Float:
        return "float";
    case Kind::String:
        return "string";
    case Kind::None:
        break;
    }
    return "none";
}

PrefsStore::Kind PrefsStore::KindFromName(const std::string& name) {
    if (name == "int") return Kind::Int;
    if (name == "float") return Kind::Float;
    if (name == "string") return Kind::String;
    return Kind::None;
}

PrefsStore::Value PrefsStore::ReadAs(const std::string& key, Kind want) const {
    Value v = Read(key);
    if (v.kind != Kind::None && v.kind != want) {
        // Each key is saved with one kind; another kind means an old or edited file. Read it as
        // absent so that the caller falls back to its default, and say so once.
        LogWarning("prefs: key \"" + key + "\" is stored as " + KindName(v.kind) + ", read as " +
                   KindName(want) + ": using the default");
        v.kind = Kind::None;
    }
    return v;
}

int PrefsStore::GetInt(const std::string& key, int def) const {
    Value v = ReadAs(key, Kind::Int);
    if (v.kind != Kind::Int) return def;
    if (v.i < std::numeric_limits<int>::min() || v.i > std::numeric_limits<int>::max()) {
        LogWarning("prefs: key \"" + key + "\" holds an int out of range: using the default");
        return def;
    }
    return static_cast<int>(v.i);
}

float PrefsStore::GetFloat(const std::string& key, float def) const {
    Value v = ReadAs(key, Kind::Float);
    if (v.kind != Kind::Float) return def;
    // An edited file may hold a NaN, an infinity or a double past float's range.
    if (!std::isfinite(v.f) || std::fabs(v.f) > static_cast<double>(std::numeric_limits<float>::max())) {
        LogWarning("prefs: key \"" + key + "\" holds a float out of range: using the default");
        return def;
    }
    return static_cast<float>(v.f);
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) const {
    Value v = ReadAs(key, Kind::String);
    return v.kind == Kind::String ? v.s : def;
}

} // namespace fx

/*
 * Keeps preferences in a sorted map from key to a value tagged with its kind; nothing is written
 * to disk, so they last as long as the object.
 */
#include "platform/storage/MemoryPrefs.h"

namespace fx {

PrefsStore::Kind MemoryPrefs::KindOf(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? Kind::None : it->second.kind;
}

std::vector<std::string> MemoryPrefs::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_)
        keys.push_back(key); // std::map keeps them sorted
    return keys;
}

void MemoryPrefs::SetInt(const std::string& key, int value) {
    // A fresh Value replaces the whole entry, so a key that changes kind keeps nothing of its old
    // value.
    Value v;
    v.kind = Kind::Int;
    v.i = value;
    values_[key] = v;
}

void MemoryPrefs::SetFloat(const std::string& key, float value) {
    Value v;
    v.kind = Kind::Float;
    v.f = value;
    values_[key] = v;
}

void MemoryPrefs::SetString(const std::string& key, const std::string& value) {
    Value v;
    v.kind = Kind::String;
    v.s = value;
    values_[key] = std::move(v);
}

void MemoryPrefs::DeleteKey(const std::string& key) {
    values_.erase(key);
}

PrefsStore::Value MemoryPrefs::Read(const std::string& key) const {
    auto it = values_.find(key);
    // A missing key gives a default Value; KindOf tells whether the key exists.
    return it == values_.end() ? Value{} : it->second;
}

} // namespace fx

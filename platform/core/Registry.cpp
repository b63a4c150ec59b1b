/*
 * Keeps the tables that turn names from the content into behaviours and method calls, and the
 * names noted for behaviour types. CallMethod looks the method up by its full name first, then
 * searches the target for a behaviour whose type name is the part before the dot.
 */
#include "platform/core/Registry.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Log.h"

#include <cstring>
#include <unordered_map>

namespace fx {

namespace {
// Built on first use, so a name can be noted during static initialisation in any order.
std::unordered_map<const void*, const char*>& BehaviourNames() {
    static std::unordered_map<const void*, const char*> names;
    return names;
}
} // namespace

const char* BehaviourNameOf(const void* key) {
    auto it = BehaviourNames().find(key);
    return it == BehaviourNames().end() ? "" : it->second;
}

// Only the pointer is kept, so the text must outlive the table; a second note for a key replaces
// the first.
void NoteBehaviourName(const void* key, const char* name) {
    BehaviourNames()[key] = name;
}

Registry& Registry::Get() {
    static Registry r;
    return r;
}

std::unique_ptr<Behaviour> Registry::Create(const std::string& type) const {
    auto it = factories_.find(type);
    return it == factories_.end() ? nullptr : it->second();
}

const Registry::Method* Registry::FindMethod(std::string_view name) const {
    auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : &it->second;
}

const Registry::Method* Registry::FindMethod(std::string_view type, std::string_view method) const {
    char buf[128];
    // The joined name is built on the stack when it fits: "GameSetup" and "RetryButton" take 21 of
    // the 128 bytes.
    if (type.size() + 1 + method.size() > sizeof buf) return FindMethod(std::string(type) + "." + std::string(method));
    std::memcpy(buf, type.data(), type.size());
    buf[type.size()] = '.';
    std::memcpy(buf + type.size() + 1, method.data(), method.size());
    return FindMethod(std::string_view(buf, type.size() + 1 + method.size()));
}

bool CallMethod(GameObject& target, const std::string& typeDotMethod, const std::string& arg) {
    const Registry::Method* m = Registry::Get().FindMethod(typeDotMethod);
    if (!m) return false;
    std::string type = typeDotMethod.substr(0, typeDotMethod.find('.'));
    for (auto& b : target.behaviours())
        if (type == b->typeName()) {
            (*m)(*b, arg);
            // Returning here also means the loop never goes on over a list that the method may
            // have changed.
            return true;
        }
    return false;
}

} // namespace fx

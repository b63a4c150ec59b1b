#pragma once
// What a module's content reader works with (ContentLoader builds one for each object it reads):
// checked access to the members of a JSON object, each wrong type reported with the file, the
// object and the member ("mesh.\"kind\" must be a text") while the value keeps its default, so
// nothing in a content file can throw out of a reader. The loader implements it.
#include "platform/core/JsonArena.h"
#include "platform/core/Math.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace fx {

class GameObject;
class Scene;

/// A content document's value, as the loader parsed it.
using ContentJson = ArenaJson;

class ContentReader {
  public:
    virtual ~ContentReader() = default;
    virtual Scene& scene() = 0;
    /// The content folder (pictures are named relative to it).
    virtual const std::string& contentDir() const = 0;
    /// Reports a fault of the content at the file and object being read (or at path()).
    virtual void Error(const std::string& message) = 0;
    /// Finds the object a reference names ("template:NAME", "@NAME", "/A/B", "./a", ".."), seen
    /// from `self`; nullptr with `why` set when it names nothing, nullptr alone for "null".
    virtual GameObject* Resolve(const std::string& ref, GameObject& self, std::string& why) = 0;
    /// Where Error reports; a reader of something that is not an object names its own place.
    const std::string& path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

    /// Reads the member already found (`value` is nullptr when absent) into `out` when it is of
    /// the right type; false otherwise (reported when present). `where` names the component
    /// in the message ("mesh.").
    bool ReadAt(const ContentJson* value, const char* key, bool& out, std::string_view where = {});
    bool ReadAt(const ContentJson* value, const char* key, int& out, std::string_view where = {});
    bool ReadAt(const ContentJson* value, const char* key, float& out, std::string_view where = {});
    bool ReadAt(const ContentJson* value, const char* key, std::string& out, std::string_view where = {});
    /// The same for `obj[key]`.
    template <class T>
    bool Read(const ContentJson& obj, const char* key, T& out, std::string_view where = {}) {
        if (!obj.is_object()) return false;
        auto it = obj.find(key);
        return it != obj.end() && ReadAt(&*it, key, out, where);
    }
    /// `obj[key]` converted, or `def` when absent or of the wrong type (reported).
    template <class T> T Value(const ContentJson& obj, const char* key, T def, std::string_view where = {}) {
        Read(obj, key, def, where);
        return def;
    }
    std::string Value(const ContentJson& obj, const char* key, const char* def, std::string_view where = {}) {
        return Value(obj, key, std::string(def), where);
    }
    /// The member when it is a JSON object; nullptr when absent or not an object (reported).
    const ContentJson* Object(const ContentJson& obj, const char* key, std::string_view where = {}) {
        return Typed(obj, key, true, where);
    }
    /// The member when it is a JSON array; nullptr when absent or not an array (reported).
    const ContentJson* Array(const ContentJson& obj, const char* key, std::string_view where = {}) {
        return Typed(obj, key, false, where);
    }
    /// A colour, [r, g, b] or [r, g, b, a] in bytes (white, reported, when it is neither).
    Color ColorOf(const ContentJson& j);

    /// A number that fits a float (finite, within range); false for anything else.
    static bool ToFloat(const ContentJson& j, float& out);
    /// A whole number that fits an int.
    static bool ToInt(const ContentJson& j, int& out);
    /// An array of exactly `n` such numbers.
    static bool ReadVec(const ContentJson& j, float* out, int n);
    /// Reports each member of the object `j` not in `known`: unknown member "x" of `what`.
    template <class Known> void OnlyMembers(const ContentJson& j, const Known& known, std::string_view what) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!known.count(it.key())) Error("unknown member \"" + std::string(it.key()) + "\" of " + std::string(what));
    }
    /// The members `names` of the object `j`, found in one walk (nullptr: absent).
    template <std::size_t N>
    static std::array<const ContentJson*, N> Members(const ContentJson& j,
                                                     const std::array<std::string_view, N>& names) {
        std::array<const ContentJson*, N> at{};
        for (auto it = j.begin(); it != j.end(); ++it)
            for (std::size_t i = 0; i < N; ++i)
                if (it.key() == names[i]) {
                    at[i] = &it.value();
                    break;
                }
        return at;
    }

  private:
    const ContentJson* Typed(const ContentJson& obj, const char* key, bool object, std::string_view where);
    std::string path_;
};

/// What a member must be, as the messages say it.
const char* ContentExpected(bool*);
const char* ContentExpected(int*);
const char* ContentExpected(float*);
const char* ContentExpected(std::string*);
/// A member's value of that type; false when it is of another.
bool ContentConvert(const ContentJson& j, bool& out);
bool ContentConvert(const ContentJson& j, int& out);
bool ContentConvert(const ContentJson& j, float& out);
bool ContentConvert(const ContentJson& j, std::string& out);

} // namespace fx

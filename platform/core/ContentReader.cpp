// Checked member reads for the content's readers (see ContentReader.h).
#include "platform/core/ContentReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace fx {

// Strings, booleans and null are refused before any conversion. The range test runs on the double
// because 1e39 is finite there yet beyond the largest float. On refusal out keeps its old value,
// which lets a caller pass in a default.
bool ContentReader::ToFloat(const ContentJson& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(d);
    return true;
}

bool ContentReader::ToInt(const ContentJson& j, int& out) {
    // Unsigned values count as integers too, so they are dealt with first: read as a signed 64-bit
    // number, 18446744073709551615 would turn into -1 and pass the range test below.
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(v);
        return true;
    }
    // 3.0 is held as a floating-point number, so it is refused here although its value is whole.
    if (!j.is_number_integer()) return false;
    const auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

bool ContentReader::ReadVec(const ContentJson& j, float* out, int n) {
    // The length is tested before anything is written, but a bad element stops the loop midway:
    // [1, 2, "x"] with n = 3 fails with out[0] and out[1] already overwritten.
    if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
    for (int i = 0; i < n; ++i)
        if (!ToFloat(j[static_cast<std::size_t>(i)], out[i])) return false;
    return true;
}

const char* ContentExpected(bool*) {
    return "true or false";
}
const char* ContentExpected(float*) {
    return "a number";
}
const char* ContentExpected(int*) {
    return "a whole number";
}
const char* ContentExpected(std::string*) {
    return "a text";
}

bool ContentConvert(const ContentJson& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}
bool ContentConvert(const ContentJson& j, float& out) {
    return ContentReader::ToFloat(j, out);
}
bool ContentConvert(const ContentJson& j, int& out) {
    return ContentReader::ToInt(j, out);
}
bool ContentConvert(const ContentJson& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

namespace {
template <class T>
bool Checked(ContentReader& r, const ContentJson* value, const char* key, T& out, std::string_view where) {
    if (!value) return false;
    if (ContentConvert(*value, out)) return true;
    // The address of out only picks the ContentExpected overload for T; nothing is read through
    // it.
    r.Error(std::string(where) + "\"" + key + "\" must be " + ContentExpected(&out));
    return false;
}
} // namespace

bool ContentReader::ReadAt(const ContentJson* value, const char* key, bool& out, std::string_view where) {
    return Checked(*this, value, key, out, where);
}
bool ContentReader::ReadAt(const ContentJson* value, const char* key, int& out, std::string_view where) {
    return Checked(*this, value, key, out, where);
}
bool ContentReader::ReadAt(const ContentJson* value, const char* key, float& out, std::string_view where) {
    return Checked(*this, value, key, out, where);
}
bool ContentReader::ReadAt(const ContentJson* value, const char* key, std::string& out,
                           std::string_view where) {
    return Checked(*this, value, key, out, where);
}

const ContentJson* ContentReader::Typed(const ContentJson& obj, const char* key, bool object,
                                        std::string_view where) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end()) return nullptr;
    // The pointer returned leads into obj, so it lasts no longer than that value. A member present
    // as null is reported, unlike an absent one.
    if (object ? it->is_object() : it->is_array()) return &*it;
    Error(std::string(where) + "\"" + key + "\" must be " + (object ? "an object" : "an array"));
    return nullptr;
}

Color ContentReader::ColorOf(const ContentJson& j) {
    float v[4] = {255, 255, 255, 255};
    // A list of three fails the first read on its length, before any write, so v[3] stays 255 and
    // the colour is opaque.
    if (!(ReadVec(j, v, 4) || ReadVec(j, v, 3))) {
        Error("a colour is [r, g, b] or [r, g, b, a] in bytes");
        return Color{};
    }
    // Clamping comes first because casting an out-of-range float to a byte is undefined: 300 gives
    // 255, -5 gives 0, and 127.9 drops its fraction to 127.
    auto b = [](float f) { return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 255.0f)); };
    return Color{b(v[0]), b(v[1]), b(v[2]), b(v[3])};
}

} // namespace fx

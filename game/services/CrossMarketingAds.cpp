/*
 * Turns untrusted JSON text into the promotion records without throwing. Both parsers check size
 * and depth first, then parse, then copy members through type-checked lookups, so a bad member
 * costs only itself while a bad document fails the call.
 */
#include "game/services/CrossMarketingAds.h"

#include "platform/core/InputLimits.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace {

using nlohmann::json;

void ReadString(const json& j, const char* name, std::string& out) {
    auto it = j.find(name);
    if (it != j.end() && it->is_string()) out = it->get<std::string>();
}

void ReadBool(const json& j, const char* name, bool& out) {
    auto it = j.find(name);
    if (it != j.end() && it->is_boolean()) out = it->get<bool>();
}

// A 32-bit key: numbers outside that range (or with a fraction) keep the default.
void ReadInt32(const json& j, const char* name, int& out) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_number_integer()) return;
    // The library stores non-negative integers as unsigned, so they are compared as such before
    // narrowing: 3000000000 exceeds 2147483647 and leaves the default.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            out = static_cast<int>(v);
        return;
    }
    const auto v = it->get<std::int64_t>();
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        out = static_cast<int>(v);
}

bool Blank(const std::string& s) {
    // The unsigned char parameter matters: isspace is undefined for negative values, which UTF-8
    // bytes could give. Empty text counts as blank.
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

} // namespace

bool ParseCrossMarketingAds(const std::string& text, std::optional<CrossMarketingAds>& out) {
    // Cleared first, so a failed call leaves no old list behind; callers tell failure from "no
    // list" by the return value.
    out.reset();
    if (Blank(text)) return true;
    if (std::string why; !fx::JsonWithinLimits(text, {kMaxListBytes, kMaxListDepth}, why)) return false;
    // With exceptions off, a syntax error comes back as a discarded value.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return false;
    if (j.is_null()) return true;
    if (!j.is_object()) return false;
    CrossMarketingAds ads;
    ReadBool(j, "Enable", ads.Enable);
    auto list = j.find("Ads");
    if (list != j.end() && list->is_array()) {
        for (const json& e : *list) {
            // Counts kept entries, so skipped non-objects do not use up the limit.
            if (ads.Ads.size() == kMaxListEntries) break;
            if (!e.is_object()) continue; // a broken entry is no game
            CrossMarketingAd ad;
            ReadBool(e, "Show", ad.Show);
            ReadString(e, "Name", ad.Name);
            ReadString(e, "PicIOS", ad.PicIOS);
            ReadString(e, "PicAndroid", ad.PicAndroid);
            ReadString(e, "IOS", ad.IOS);
            ReadString(e, "Android", ad.Android);
            ReadInt32(e, "SortValue", ad.SortValue);
            ads.Ads.push_back(std::move(ad));
        }
    }
    out = std::move(ads);
    return true;
}

bool ParseJsonObject(const std::string& text, JsonObject& out) {
    if (std::string why; !fx::JsonWithinLimits(text, {kMaxMetadataBytes, kMaxListDepth}, why)) return false;
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    auto it = j.find("updated");
    if (it == j.end() || !it->is_string()) return false;
    // Written only after every check has passed; on failure the caller's record stays as it was.
    out.updated = it->get<std::string>();
    return true;
}

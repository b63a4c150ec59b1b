#pragma once
// The records of the cross-promotion list as they arrive in JSON: the list, one promoted game and
// the metadata of a picture. Member names in the JSON are the field names; absent members keep
// the defaults below, unknown members are ignored.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// One promoted game.
struct CrossMarketingAd {
    bool Show = false;
    std::string Name;       // display name, cache key and cache file name
    std::string PicIOS;     // not read on this platform
    std::string PicAndroid; // picture URL; the part before the first '?' answers with metadata
    std::string IOS;        // not read on this platform
    std::string Android;    // store page opened by a tap
    int SortValue = 0;      // buttons are ordered by ascending value
};

/// The whole promotion list.
struct CrossMarketingAds {
    std::vector<CrossMarketingAd> Ads;
    bool Enable = false;
};

/// A picture's metadata from the server.
struct JsonObject {
    std::string updated; // version stamp: any change of the text means a new picture
};

/// What a promotion list may be: it names a handful of games, so a longer or deeper text is not a
/// list (it would only cost memory, files and frames), and at most kMaxListEntries entries are kept.
inline constexpr std::size_t kMaxListBytes = 64 * 1024;
inline constexpr int kMaxListDepth = 8;
inline constexpr std::size_t kMaxListEntries = 64;
/// Picture metadata is one small object.
inline constexpr std::size_t kMaxMetadataBytes = 4096;

/// Parses the remote value. False when the text is not JSON (or not an object) or is past the
/// limits above; an empty or white-space text, or JSON null, parses to no list (`out` empty).
/// Members of the wrong type keep their defaults; entries past kMaxListEntries are dropped.
bool ParseCrossMarketingAds(const std::string& text, std::optional<CrossMarketingAds>& out);
/// Parses picture metadata; false unless the text is a JSON object with a string `updated`
/// (within kMaxMetadataBytes).
bool ParseJsonObject(const std::string& text, JsonObject& out);

#pragma once
// The records of the cross-promotion list as they arrive in JSON: the list, one promoted game and
// the metadata of a picture. Member names in the JSON are the field names; absent members keep
// the defaults below, unknown members are ignored.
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

/// Parses the remote value. False when the text is not JSON (or not an object); an empty or
/// white-space text, or JSON null, parses to no list (`out` empty). Members of the wrong type keep
/// their defaults.
bool ParseCrossMarketingAds(const std::string& text, std::optional<CrossMarketingAds>& out);
/// Parses picture metadata; false unless the text is a JSON object with a string `updated`.
bool ParseJsonObject(const std::string& text, JsonObject& out);

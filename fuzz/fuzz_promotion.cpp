// The cross-promotion list and the picture metadata, as they come from the network.
#include "game/services/CrossMarketingAds.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<CrossMarketingAds> ads;
    if (ParseCrossMarketingAds(text, ads) && ads)
        for (const CrossMarketingAd& ad : ads->Ads)
            (void)ad.Name.size();
    JsonObject meta;
    (void)ParseJsonObject(text, meta);
    return 0;
}

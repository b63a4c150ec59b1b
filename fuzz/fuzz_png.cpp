// The PNG decoder on downloaded or cached bytes: within the promotion picture's limit it decodes
// and re-encodes, over it it refuses from the header, and it never crashes or allocates for a
// picture it refuses.
#include "platform/storage/Png.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const fx::PictureLimit limit = fx::PromotionPictureLimit();
    fx::Image image;
    if (!fx::DecodePng(bytes, image, limit)) return 0;
    if (image.width <= 0 || image.height <= 0 || image.width > limit.maxWidth ||
        image.height > limit.maxHeight ||
        image.rgba.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        std::abort();
    const std::vector<std::uint8_t> again = fx::EncodePng(image);
    fx::Image back;
    if (again.empty() || !fx::DecodePng(again, back, limit) || back.rgba != image.rgba) std::abort();
    return 0;
}

/*
 * Turns decoded pixels or a PNG file into shared textures; both ways end in MakeTexture, which
 * gives each one a fresh id.
 */
#include "platform/ui/Texture.h"

#include "platform/core/Log.h"

#include <atomic>

namespace fx {

TextureRef MakeTexture(Image image) {
    static std::atomic<std::uint64_t> next{1};
    // The product is taken in size_t, not int; a 2 by 3 picture must hold exactly 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return nullptr;
    auto t = std::make_shared<Texture>();
    t->id = next++;
    t->image = std::move(image);
    return t;
}

TextureRef LoadTexture(const std::string& path) {
    std::vector<uint8_t> bytes;
    Image image;
    if (!ReadFileBytes(path, bytes) || !DecodePng(bytes, image)) {
        LogWarning("picture: cannot read a PNG from " + path);
        return nullptr;
    }
    return MakeTexture(std::move(image));
}

} // namespace fx

#pragma once
// A picture the UI shows: decoded RGBA pixels, shared and never changed once made, with an id that
// the renderer keys its GPU copy on (the copy goes when the last holder lets go of the picture).
#include "platform/storage/Png.h"

#include <cstdint>
#include <memory>

namespace fx {

struct Texture {
    std::uint64_t id = 0;
    Image image;
};
using TextureRef = std::shared_ptr<const Texture>;

/// A texture of the picture; null for an empty picture.
TextureRef MakeTexture(Image image);
/// Reads and decodes a PNG file into a texture; null (with one log line) when it cannot.
TextureRef LoadTexture(const std::string& path);

} // namespace fx

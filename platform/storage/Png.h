#pragma once
// PNG encoding and decoding (on libpng) and the small file helpers around it.
#include <cstdint>
#include <string>
#include <vector>

namespace fx {

/// An 8-bit RGBA picture, rows top to bottom, width * height * 4 bytes.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

/// The largest picture a caller takes, in pixels a side. Checked against the PNG header before
/// anything is decoded or allocated.
struct PictureLimit {
    int maxWidth = 0;
    int maxHeight = 0;
};

/// The limit of a picture that comes from outside for a UI button (a promoted game's picture,
/// downloaded or from the cache): 1024x1024. Every path that decodes such a picture uses it.
PictureLimit PromotionPictureLimit();
/// The decoder's own ceiling for pictures with no tighter limit (files of the game itself).
PictureLimit DefaultPictureLimit();

/// Width and height from the PNG signature and IHDR chunk, without decoding; false when the bytes
/// do not start like a PNG.
bool PngSize(const std::vector<uint8_t>& bytes, int& width, int& height);

/// The picture as PNG bytes; empty when the image is empty or inconsistent.
std::vector<uint8_t> EncodePng(const Image& image);
/// Decodes any PNG (palette, grey, 16-bit, with or without alpha) into RGBA. False on bad or
/// truncated data and on pictures over `limit` (refused from the header, before decoding); `out`
/// is then left empty and `why` (when given) says what was wrong.
bool DecodePng(const std::vector<uint8_t>& bytes, Image& out, PictureLimit limit, std::string* why = nullptr);
/// The same with DefaultPictureLimit().
bool DecodePng(const std::vector<uint8_t>& bytes, Image& out);
/// Encodes and writes the picture; false when encoding or writing fails.
bool WritePngFile(const std::string& path, const Image& image);

/// The whole file; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out);
/// Creates or overwrites the file with the bytes (through a temporary file renamed into place, so
/// a reader never sees half a file); false on failure.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
/// True when a regular file exists at the path.
bool FileExists(const std::string& path);

} // namespace fx

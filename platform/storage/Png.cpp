#include "platform/storage/Png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fx {

PictureLimit PromotionPictureLimit() {
    // A button of the promotion strip is a few hundred pixels; 1024x1024 RGBA is 4 MB decoded and
    // a few milliseconds of work, where a 16384x16384 picture would be 1 GB and half a minute.
    return PictureLimit{1024, 1024};
}

PictureLimit DefaultPictureLimit() {
    return PictureLimit{4096, 4096};
}

bool PngSize(const std::vector<uint8_t>& bytes, int& width, int& height) {
    // Signature (8 bytes), then the IHDR chunk: length 13, "IHDR", width and height big-endian.
    static const uint8_t kIhdr[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (bytes.size() < 24 || png_sig_cmp(bytes.data(), 0, 8) != 0 ||
        !std::equal(kIhdr, kIhdr + 8, bytes.begin() + 8))
        return false;
    auto be32 = [&](size_t at) {
        return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
               (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]};
    };
    const uint32_t w = be32(16), h = be32(20);
    // PNG caps each side at 2^31 - 1.
    if (w > 0x7fffffffu || h > 0x7fffffffu) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

std::vector<uint8_t> EncodePng(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return {};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // The simplified API reports the size needed when given no buffer, then writes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr) || size == 0) {
        png_image_free(&png);
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return {};
    }
    out.resize(size);
    return out;
}

bool DecodePng(const std::vector<uint8_t>& bytes, Image& out) {
    return DecodePng(bytes, out, DefaultPictureLimit());
}

bool DecodePng(const std::vector<uint8_t>& bytes, Image& out, PictureLimit limit, std::string* why) {
    out = Image{};
    auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    int w = 0, h = 0;
    if (!PngSize(bytes, w, h)) return refuse("not a PNG");
    if (w <= 0 || h <= 0) return refuse("an empty picture");
    if (w > limit.maxWidth || h > limit.maxHeight)
        return refuse("a " + std::to_string(w) + "x" + std::to_string(h) + " picture, over the limit of " +
                      std::to_string(limit.maxWidth) + "x" + std::to_string(limit.maxHeight));
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // Errors inside libpng end in png_image.warning_or_error, never in a longjmp through our frames.
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        std::string reason = std::string("broken PNG: ") + png.message;
        png_image_free(&png);
        return refuse(reason);
    }
    // libpng read the same header; a mismatch would mean the check above looked at other bytes.
    if (png.width != static_cast<png_uint_32>(w) || png.height != static_cast<png_uint_32>(h)) {
        png_image_free(&png);
        return refuse("broken PNG header");
    }
    png.format = PNG_FORMAT_RGBA;
    Image img;
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    img.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, img.rgba.data(), 0, nullptr)) {
        std::string reason = std::string("broken PNG: ") + png.message;
        png_image_free(&png);
        return refuse(reason);
    }
    png_image_free(&png);
    out = std::move(img);
    return true;
}

bool WritePngFile(const std::string& path, const Image& image) {
    std::vector<uint8_t> bytes = EncodePng(image);
    return !bytes.empty() && WriteFileBytes(path, bytes);
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        f.flush();
        if (!f) {
            f.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) std::remove(tmp.c_str());
    return !ec;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace fx

#include "platform/storage/Png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#if !defined(__EMSCRIPTEN__) && !defined(FX_PNG_LINKED)
#include "platform/core/SharedLibrary.h"

#include <mutex>
#endif

namespace fx {

namespace {

// libpng's simplified API. On the desktop the library is opened at the first picture (most runs
// never read or write one), which spares every start of the game the loading of libpng and zlib;
// the browser build links it, and so does the PNG fuzz target (FX_PNG_LINKED: a libpng built with
// the fuzzer's instrumentation, scripts/fuzz-deps.sh).
struct PngApi {
    std::string error; // why it is not available
    decltype(&png_image_begin_read_from_memory) beginRead = nullptr;
    decltype(&png_image_finish_read) finishRead = nullptr;
    decltype(&png_image_write_to_memory) writeToMemory = nullptr;
    decltype(&png_image_free) free = nullptr;
    bool loaded() const { return free != nullptr; }
};

#if defined(__EMSCRIPTEN__) || defined(FX_PNG_LINKED)
const PngApi& Libpng() {
    static const PngApi api{"", &png_image_begin_read_from_memory, &png_image_finish_read,
                            &png_image_write_to_memory, &png_image_free};
    return api;
}
#else
const PngApi& Libpng() {
    static std::once_flag once;
    static PngApi api;
    std::call_once(once, [] {
        // The library this file was compiled against (libpng16.so.16), kept open for the process.
#define FX_PNG_TEXT2(x) #x
#define FX_PNG_TEXT(x) FX_PNG_TEXT2(x)
        const std::string name = "libpng" FX_PNG_TEXT(PNG_LIBPNG_VER_DLLNUM) ".so." FX_PNG_TEXT(PNG_LIBPNG_VER_SONUM);
        void* lib = OpenSharedLibrary(name.c_str(), "PNG", api.error);
        if (!lib) return;
        PngApi a;
        if (!BindSymbol(lib, "png_image_begin_read_from_memory", a.beginRead) ||
            !BindSymbol(lib, "png_image_finish_read", a.finishRead) ||
            !BindSymbol(lib, "png_image_write_to_memory", a.writeToMemory) || !BindSymbol(lib, "png_image_free", a.free)) {
            api.error = "the PNG library lacks a function it should have";
            return;
        }
        api = a;
    });
    return api;
}
#endif

} // namespace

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
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0 ||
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

namespace {

// Whether every chunk's length fits in the bytes there are, up to IEND. libpng allocates a chunk's
// buffer from its stated length before it reads the chunk: a 59-byte file whose text chunk
// claims 788 MB made it ask for 788 MB (found by the fuzzer once it could see inside libpng).
// Bytes in memory hold the whole file, so a chunk longer than what is left is broken anyway.
bool ChunksFit(const std::vector<uint8_t>& bytes) {
    std::size_t at = 8; // after the signature
    while (at + 8 <= bytes.size()) {
        const uint32_t length = (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
                                (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]};
        // Length, type, data and CRC.
        if (length > 0x7fffffffu || length > bytes.size() - at - 8 || bytes.size() - at - 8 - length < 4) return false;
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) return true;
        at += 12 + std::size_t{length};
    }
    return false; // no IEND: cut short
}

} // namespace

std::vector<uint8_t> EncodePng(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return {};
    const PngApi& lib = Libpng();
    if (!lib.loaded()) return {};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // The simplified API reports the size needed when given no buffer, then writes.
    png_alloc_size_t size = 0;
    if (!lib.writeToMemory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr) || size == 0) {
        lib.free(&png);
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!lib.writeToMemory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
        lib.free(&png);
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
        return refuse("a " + std::to_string(w) + "x" + std::to_string(h) + " picture, above the limit of " +
                      std::to_string(limit.maxWidth) + "x" + std::to_string(limit.maxHeight));
    if (!ChunksFit(bytes)) return refuse("broken PNG: a chunk runs past the end of the file");
    const PngApi& lib = Libpng();
    if (!lib.loaded()) return refuse(lib.error);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // Errors inside libpng end in png_image.warning_or_error, never in a longjmp through our frames.
    if (!lib.beginRead(&png, bytes.data(), bytes.size())) {
        std::string reason = std::string("broken PNG: ") + png.message;
        lib.free(&png);
        return refuse(reason);
    }
    // libpng read the same header; a mismatch would mean the check above looked at other bytes.
    if (png.width != static_cast<png_uint_32>(w) || png.height != static_cast<png_uint_32>(h)) {
        lib.free(&png);
        return refuse("broken PNG header");
    }
    png.format = PNG_FORMAT_RGBA;
    Image img;
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    img.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!lib.finishRead(&png, nullptr, img.rgba.data(), 0, nullptr)) {
        std::string reason = std::string("broken PNG: ") + png.message;
        lib.free(&png);
        return refuse(reason);
    }
    lib.free(&png);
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

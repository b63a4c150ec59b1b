// PNG round trips through libpng and refusal of bad bytes.
#include "platform/storage/Png.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fx {
namespace {

// Makes an image whose channels depend on the position in different ways, so swapped axes, shifted
// rows or mixed-up channels change the bytes.
Image Gradient(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    // The cast comes first so that the product is computed in size_t and not in int.
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Four bytes per pixel, row after row: at width 37, the pixel x = 2, y = 1 starts at
            // (37 + 2) * 4 = 156.
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 7);
            // The cast wraps at 256: row 63 gives 819, stored as 51.
            p[1] = static_cast<uint8_t>(y * 13);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = static_cast<uint8_t>(255 - x); // alpha must survive unpremultiplied
        }
    return img;
}

TEST(Png, RoundTripKeepsEveryPixel) {
    // A single pixel, a wide image and a tall one; unequal sides show up a mix of width and
    // height.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{37, 5}, std::pair{5, 64}}) {
        Image in = Gradient(w, h);
        std::vector<uint8_t> bytes = EncodePng(in);
        ASSERT_FALSE(bytes.empty()) << w << "x" << h;
        Image out;
        ASSERT_TRUE(DecodePng(bytes, out)) << w << "x" << h;
        EXPECT_EQ(out.width, w);
        EXPECT_EQ(out.height, h);
        EXPECT_EQ(out.rgba, in.rgba) << w << "x" << h;
    }
}

TEST(Png, BadBytesAreRefused) {
    std::vector<uint8_t> good = EncodePng(Gradient(16, 16));
    // The cases below cut and flip bytes inside this file, so it must be well over the 8 bytes of
    // the signature.
    ASSERT_GT(good.size(), 60u);
    std::vector<uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0xff; // breaks the image data's checksum
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"flipped byte", flipped},
    };
    for (const auto& [what, bytes] : cases) {
        Image out;
        // A leftover width shows that a failed decode empties the image instead of leaving the old
        // one in place.
        out.width = 3;
        EXPECT_FALSE(DecodePng(bytes, out)) << what;
        EXPECT_EQ(out.width, 0) << what;
        EXPECT_TRUE(out.rgba.empty()) << what;
    }
}

TEST(Png, InconsistentImageIsNotEncoded) {
    Image img = Gradient(4, 4);
    // 63 bytes no longer match the 4 x 4 x 4 = 64 that the size calls for.
    img.rgba.pop_back();
    EXPECT_TRUE(EncodePng(img).empty());
    // An image without pixels has nothing to encode either.
    EXPECT_TRUE(EncodePng(Image{}).empty());
}

TEST(Png, FileRoundTripOverwrites) {
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("fx_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png"))
            .string();
    ASSERT_TRUE(WritePngFile(path, Gradient(8, 8)));
    // Smaller than the first image and of another shape, so the pixels read back can only come
    // from the second write.
    Image second = Gradient(3, 2);
    ASSERT_TRUE(WritePngFile(path, second));
    EXPECT_TRUE(FileExists(path));
    // No temporary file may stay beside the finished one.
    EXPECT_FALSE(FileExists(path + ".tmp"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    Image out;
    ASSERT_TRUE(DecodePng(bytes, out));
    EXPECT_EQ(out.rgba, second.rgba);
    std::filesystem::remove(path);
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(ReadFileBytes(path, bytes));
    EXPECT_FALSE(WriteFileBytes("/nonexistent-fendrix-folder/x.png", bytes));
}

} // namespace
} // namespace fx

// PNG round trips through libpng and refusal of bad bytes.
#include "platform/storage/Png.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fx {
namespace {

// Turns small generated pictures into PNG bytes and back, and hands the decoder and encoder input
// they have to reject. One helper builds a picture whose channels vary with position, so misplaced
// pixels show up in a plain comparison of the buffers. The tests take their valid bytes from it
// and then cut, flip or shorten them. The last test takes the same path through a file in the
// temporary folder, which it removes again.
Image Gradient(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows lie one after another, four bytes per pixel: in a 37x5 picture, x=2, y=1 starts
            // at (1 * 37 + 2) * 4 = 156.
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 7);
            // The cast keeps the low eight bits, so tall pictures wrap: y=63 gives 819, stored as
            // 51.
            p[1] = static_cast<uint8_t>(y * 13);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = static_cast<uint8_t>(255 - x); // alpha must survive unpremultiplied
        }
    return img;
}

TEST(Png, RoundTripKeepsEveryPixel) {
    // The wide and the tall size would expose a swap of width and height, which a square one would
    // hide.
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
    // Guards the cuts below: with at least 61 bytes, the half point is 30 or more, so both it and
    // the 8-byte cut fall inside the data.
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
        // A stale width, so that the zero expected below shows a failed decode resets the image.
        out.width = 3;
        EXPECT_FALSE(DecodePng(bytes, out)) << what;
        EXPECT_EQ(out.width, 0) << what;
        EXPECT_TRUE(out.rgba.empty()) << what;
    }
}

// A chunk whose stated length runs past the end of the bytes is refused before libpng sees it:
// libpng would allocate the stated length first (788 MB for this 59-byte file, found by fuzz_png
// once it linked an instrumented libpng).
TEST(Png, AChunkLongerThanTheFileIsRefusedBeforeDecoding) {
    const std::vector<uint8_t> claims788MB = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x03, 0x00, 0x00, 0x00, 0x45, 0x68, 0xfd,
        0x16, 0x2f, 0x00, 0x00, 0x06, 0x74, 0x45, 0x58, 0x74, 0x50, 0x4c, 0x54, 0x45, 0xff, 0x00, 0x00,
        0x00, 0xfd, 0x0a, 0x00, 0x0e, 0x49, 0x44, 0x41, 0x54, 0x60, 0x82};
    std::vector<uint8_t> noEnd = EncodePng(Gradient(4, 4));
    // That chunk carries no data, so it is 4 bytes of length, 4 of type and 4 of checksum. The
    // chunks before it stay whole, yet the same message is expected.
    noEnd.resize(noEnd.size() - 12); // the IEND chunk cut off
    for (const auto& bytes : {claims788MB, noEnd}) {
        Image out;
        std::string why;
        EXPECT_FALSE(DecodePng(bytes, out, PromotionPictureLimit(), &why));
        EXPECT_EQ(why, "broken PNG: a chunk runs past the end of the file");
    }
}

TEST(Png, InconsistentImageIsNotEncoded) {
    Image img = Gradient(4, 4);
    // Leaves 63 bytes where 4 * 4 * 4 = 64 are needed, with width and height unchanged.
    img.rgba.pop_back();
    EXPECT_TRUE(EncodePng(img).empty());
    EXPECT_TRUE(EncodePng(Image{}).empty());
}

TEST(Png, FileRoundTripOverwrites) {
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("fx_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png"))
            .string();
    ASSERT_TRUE(WritePngFile(path, Gradient(8, 8)));
    // Smaller than the first picture (24 bytes of pixels against 256), so anything left of the old
    // one would show.
    Image second = Gradient(3, 2);
    ASSERT_TRUE(WritePngFile(path, second));
    EXPECT_TRUE(FileExists(path));
    EXPECT_FALSE(FileExists(path + ".tmp"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    Image out;
    ASSERT_TRUE(DecodePng(bytes, out));
    EXPECT_EQ(out.rgba, second.rgba);
    std::filesystem::remove(path);
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(ReadFileBytes(path, bytes));
    // Fails for want of the parent folder, which the write is not expected to create.
    EXPECT_FALSE(WriteFileBytes("/nonexistent-fendrix-folder/x.png", bytes));
}

} // namespace
} // namespace fx

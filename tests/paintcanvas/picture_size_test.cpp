// The size a picture declares, read before decoding, and the caps on one
// picture and on the pictures of one page.
#include "outside/paintcanvas/picture_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace veltrane::paint {
namespace {

// Builds the signature and an IHDR chunk of 13 data bytes, with width and height high byte first:
// 640 becomes 0, 0, 2, 0x80. No checksum or image data follows, so a size can come only from the
// header.
std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0});
    return bytes;
}

// Start of image, an APP0 segment, a fill byte, then a baseline frame header.
std::vector<uint8_t> JpegHeader(uint16_t width, uint16_t height, uint8_t frameMarker = 0xC0) {
    // A segment length counts its own two bytes: 6 is those plus "JFIF", and 11 is those plus
    // precision, height, width, component count and three bytes for the component.
    std::vector<uint8_t> bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 6, 'J', 'F', 'I', 'F', 0xFF, 0xFF, frameMarker, 0, 11, 8};
    // JPEG stores the height before the width, the reverse of PNG.
    bytes.insert(bytes.end(), {static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
                               static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 1, 1, 0x11, 0});
    return bytes;
}

TEST(PictureSize, ReadFromThePngAndJpegHeaders) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t width, height;  // 0: no size read
    };
    auto truncated = PngHeader(10, 10);
    // Width fills bytes 16 to 19 and height 20 to 23, so the cut loses the height.
    truncated.resize(20);
    auto notIhdr = PngHeader(10, 10);
    notIhdr[12] = 'X';
    auto jpegCut = JpegHeader(300, 200);
    // Ends right after the height, before the width.
    jpegCut.resize(18);
    const Case cases[] = {
        {PngHeader(640, 480), 640, 480},
        {PngHeader(16384, 16384), 16384, 16384},
        {PngHeader(0xFFFFFFFFu, 2), 0xFFFFFFFFu, 2},
        {JpegHeader(300, 200), 300, 200},
        {JpegHeader(65535, 65535, 0xC2), 65535, 65535},
        {PngHeader(0, 10), 0, 0},
        {truncated, 0, 0},
        {notIhdr, 0, 0},
        {jpegCut, 0, 0},
        {JpegHeader(300, 200, 0xC4), 0, 0},  // a table, not a frame
        {{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, 0, 0},
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        const auto size = DeclaredPictureSize(c.bytes);
        if (c.width == 0) {
            EXPECT_FALSE(size.has_value()) << c.bytes.size();
            continue;
        }
        ASSERT_TRUE(size.has_value()) << c.width;
        EXPECT_EQ(size->width, c.width);
        EXPECT_EQ(size->height, c.height);
    }
}

TEST(PictureSize, OnePictureIsCappedByItsPixels) {
    // 2048 * 2048 = 4194304 is the largest count allowed; the shape does not matter, as the next
    // line shows.
    EXPECT_TRUE(PictureFits(2048, 2048));
    EXPECT_TRUE(PictureFits(4194304, 1));
    EXPECT_FALSE(PictureFits(2048, 2049));
    EXPECT_FALSE(PictureFits(16384, 16384));
    EXPECT_FALSE(PictureFits(4194305, 1));
    // Multiplied in 32 bits these sides would wrap to 1 and pass, so the product needs 64.
    EXPECT_FALSE(PictureFits(0xFFFFFFFFu, 0xFFFFFFFFu));
    EXPECT_FALSE(PictureFits(0, 10));
}

TEST(PictureSize, APageTakesFourLargestPicturesAndNoMore) {
    PixelBudget page(kMaxPagePixels);
    EXPECT_FALSE(page.Take(16384, 16384)) << "too large alone";
    // Four still fit after the refusal above, so a refused picture costs nothing.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(page.Take(2048, 2048)) << i;
    EXPECT_FALSE(page.Take(1, 1));
    EXPECT_EQ(page.left(), 0u);

    PixelBudget small(100);
    EXPECT_TRUE(small.Take(10, 5));
    // 50 are left and 60 are asked for; the refusal keeps the 50, which the next picture uses up
    // exactly.
    EXPECT_FALSE(small.Take(10, 6));
    EXPECT_TRUE(small.Take(10, 5));
}

}  // namespace
}  // namespace veltrane::paint

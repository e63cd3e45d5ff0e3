/*
 * Checks the quarantine file format. A header must survive encoding and decoding, a cut or altered
 * header must be refused, and the byte transform must undo itself.
 */
#include "outside/fileactions/quarantine_format.h"

#include <gtest/gtest.h>

using namespace veltrane::quarantine;

TEST(QuarantineFormat, HeaderRoundTripsAndRejectsDamage) {
    Header header;
    header.originalSize = 1234;
    header.checksum = 0x1122334455667788ull;
    header.originalPath = u"C:\\dir\\bad.exe";
    auto bytes = EncodeHeader(header);
    size_t size = 0;
    auto decoded = DecodeHeader(bytes, size);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(decoded->originalPath, header.originalPath);
    EXPECT_EQ(decoded->originalSize, 1234u);
    EXPECT_EQ(decoded->checksum, header.checksum);

    EXPECT_FALSE(DecodeHeader(std::span(bytes).first(bytes.size() - 1), size));  // truncated path
    // Each damaged copy starts from the intact bytes, so one fault is tested at a time.
    auto badMagic = bytes;
    badMagic[0] = 'X';
    EXPECT_FALSE(DecodeHeader(badMagic, size));
    auto hugePath = bytes;
    hugePath[31] = 0x7F;  // a path length no header can hold
    EXPECT_FALSE(DecodeHeader(hugePath, size));
}

TEST(QuarantineFormat, TransformChangesEveryByteAndIsItsOwnInverse) {
    std::vector<uint8_t> data = {'M', 'Z', 0x90, 0, 3, 0, 0, 0};
    const auto original = data;
    Transform(data, 0);
    for (size_t i = 0; i < data.size(); ++i) EXPECT_NE(data[i], original[i]);
    // The transform of a slice depends only on its position in the file.
    std::vector<uint8_t> tail(original.begin() + 3, original.end());
    // The offset 3 matches where the slice was cut, so tail[0] has to equal data[3], which was
    // transformed as part of the whole buffer.
    Transform(tail, 3);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), data.begin() + 3));
    Transform(data, 0);
    EXPECT_EQ(data, original);
}

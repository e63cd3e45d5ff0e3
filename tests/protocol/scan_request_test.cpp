/*
 * Pins down the byte layout of the scan request file and how it is read back. A request is a
 * header of numbers and flags, then the length of each of four lists, then the lists themselves in
 * blank-padded fields of fixed size. The tests encode a sample, look at fixed offsets, and decode
 * it again, also after changing stored lengths or cutting the file short. The offsets are a file
 * format, so moving a field makes existing files unreadable.
 */
#include "suite/protocol/scan_request.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace veltrane;
using namespace veltrane::scan_request_layout;

namespace {

ScanRequest SampleRequest() {
    ScanRequest r;
    r.header.ScanState = 0;
    r.header.ScanType = 2;
    r.header.LocationKind = 1;
    r.header.ScanProcesses = kRecordTrue;
    r.header.ScanAllExtensions = kRecordTrue;
    r.header.ScanArchives = kRecordTrue;
    r.header.UseSizeLimit = kRecordTrue;
    r.header.MinFileSize = 1.0;
    r.header.MaxFileSize = 5242880;
    r.header.MinArchiveSize = 0;
    r.header.MaxArchiveSize = 26214400;
    r.Targets = "C:\\data\\*.*";
    r.Extensions = "0.exe***0.dll***";
    r.ExcludedLocations = "c:\\windows\\|";
    return r;
}

// Copies the four bytes because the offset, such as 58, need not be aligned. The value is read in
// the machine's byte order.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST(ScanRequest, FileLayoutIsPackedAndLittleEndian) {
    const auto bytes = EncodeScanRequest(SampleRequest());
    // 74 bytes of header and lengths, then fields of 4096, 1024, 8192 and 8192 bytes: 21578 in
    // all. The fields therefore start at 74, 4170, 5194 and 13386.
    ASSERT_EQ(bytes.size(), 21578u);
    EXPECT_EQ(U32At(bytes, 4), 2u);
    EXPECT_EQ(U32At(bytes, 8), 1u);
    EXPECT_EQ(bytes[12], 0xFF);  // -1 as a 16-bit value
    EXPECT_EQ(bytes[13], 0xFF);
    EXPECT_EQ(bytes[14], 0x00);
    // The first double starts at offset 26: 1.0 is 00 .. 00 F0 3F.
    const uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(std::memcmp(bytes.data() + 26, one, 8), 0);
    // The stored length counts the characters of the text, 11 here, not the size of its field.
    EXPECT_EQ(U32At(bytes, 58), 11u);
    EXPECT_EQ(U32At(bytes, 62), 16u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[74]), 11), "C:\\data\\*.*");
    EXPECT_EQ(bytes[85], ' ');  // blank padding
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4170]), 16), "0.exe***0.dll***");
    EXPECT_EQ(bytes[5194], 'c');
    EXPECT_EQ(bytes[13386], ' ');
}

TEST(ScanRequest, RoundTripsByteExactly) {
    const auto bytes = EncodeScanRequest(SampleRequest());
    const auto decoded = DecodeScanRequest(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Targets, "C:\\data\\*.*");
    EXPECT_EQ(decoded->Extensions, "0.exe***0.dll***");
    EXPECT_EQ(decoded->header.MaxArchiveSize, 26214400);
    EXPECT_EQ(decoded->header.ScanProcesses, kRecordTrue);
    // Encoding the decoded request again compares every byte, including header fields not checked
    // one by one above.
    EXPECT_EQ(EncodeScanRequest(*decoded), bytes);
}

TEST(ScanRequest, LongListIsCutWhileItsLengthKeepsTheFullCount) {
    ScanRequest r = SampleRequest();
    r.ExcludedLocations = std::string(9000, 'x');
    const auto bytes = EncodeScanRequest(r);
    EXPECT_EQ(U32At(bytes, 66), 9000u);
    // The field starts at 5194 and holds 8192 bytes, so this is its last one.
    EXPECT_EQ(bytes[5194 + 8191], 'x');
    EXPECT_EQ(bytes[13386], ' ');  // the next field is untouched
    const auto decoded = DecodeScanRequest(bytes);
    ASSERT_TRUE(decoded);
    // The stored 9000 is brought down to the field's 8192 when read, so the cut characters are
    // lost.
    EXPECT_EQ(decoded->ExcludedLocations.size(), 8192u);
    EXPECT_TRUE(decoded->PriorityLocations.empty());
}

// A hostile or damaged file: every stored length stays inside its own field.
TEST(ScanRequest, StoredLengthsAreBoundedByTheirFields) {
    // One stored length to overwrite, and the size the decoded list must then have.
    struct Case {
        size_t lengthAt;
        uint32_t stored;
        size_t expected;
    };
    const Case cases[] = {
        {58, 0xFFFFFFFFu, 0},       // negative
        {58, 0x80000000u, 0},       // most negative
        {58, 5000, 4096},           // past the targets field
        {62, 0x7FFFFFFFu, 1024},    // huge
        {66, 8193, 8192},
        {70, 100000, 8192},
        {70, 12, 12},
    };
    for (const Case& c : cases) {
        auto bytes = EncodeScanRequest(SampleRequest());
        // Only the length changes; the field keeps its text and blanks. A stored 12 for the empty
        // last list therefore gives 12 characters, as padding is not trimmed.
        std::memcpy(bytes.data() + c.lengthAt, &c.stored, 4);
        const auto decoded = DecodeScanRequest(bytes);
        ASSERT_TRUE(decoded);
        const std::string* lists[] = {&decoded->Targets, &decoded->Extensions,
                                      &decoded->ExcludedLocations, &decoded->PriorityLocations};
        // The four lengths lie 4 bytes apart from offset 58 on, so 66 gives index 2, the excluded
        // locations.
        EXPECT_EQ(lists[(c.lengthAt - 58) / 4]->size(), c.expected) << "length at " << c.lengthAt;
    }
}

TEST(ScanRequest, ShortFileFailsToDecode) {
    const auto bytes = EncodeScanRequest(SampleRequest());
    // One byte less than the full 21578 is already refused, so there is no partly filled result.
    EXPECT_FALSE(DecodeScanRequest(std::span(bytes).first(21577)));
    EXPECT_FALSE(DecodeScanRequest({}));
}

}  // namespace

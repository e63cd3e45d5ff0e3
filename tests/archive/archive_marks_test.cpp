/*
 * Pins down which opening bytes make MarksAtStart report a ZIP, a RAR or no archive. Each table
 * row pairs a head, the bytes a file begins with, with the expected mark. A helper passes the head
 * on as bytes and a length, and one loop compares the results.
 */
#include "engine/archive/archive_marks.h"

#include <gtest/gtest.h>

#include <string>

using veltrane::archive::ArchiveMarks;
using veltrane::archive::MarksAtStart;

namespace {

ArchiveMarks Marks(const std::string& head) {
    return MarksAtStart({reinterpret_cast<const uint8_t*>(head.data()), head.size()});
}

// Only the first bytes count: records further in, as a compiled Python file
// holds them, make no archive.
TEST(ArchiveMarks, OnlyAnArchivesFirstBytesMakeOne) {
    // Both marks contain NUL bytes, so their lengths are given. Without the 7, rar4 would end
    // before its last byte and equal the six-byte head that the cut-short row expects to be None.
    const std::string rar4("Rar!\x1A\x07\x00", 7), rar5("Rar!\x1A\x07\x01\x00", 8);
    struct Case {
        const char* what;
        std::string head;
        ArchiveMarks marks;
    };
    const Case cases[] = {
        {"local header", std::string("PK\x03\x04", 4) + "rest", ArchiveMarks::Zip},
        {"the empty archive's end record", std::string("PK\x05\x06", 4) + std::string(18, '\0'), ArchiveMarks::Zip},
        {"a split archive's marker", std::string("PK\x07\x08PK\x03\x04", 8), ArchiveMarks::Zip},
        {"RAR 4 marks", rar4 + "more", ArchiveMarks::Rar},
        {"RAR 5 marks", rar5, ArchiveMarks::Rar},
        {"RAR 4 marks alone", rar4, ArchiveMarks::Rar},
        {"RAR marks of no known version", std::string("Rar!\x1A\x07\x02\x00", 8), ArchiveMarks::None},
        {"RAR marks cut short", rar5.substr(0, 6), ArchiveMarks::None},
        {"a central directory record", std::string("PK\x01\x02", 4) + "rest", ArchiveMarks::None},
        {"a local header one byte in", std::string("\x00PK\x03\x04", 5), ArchiveMarks::None},
        {"a compiled Python file holding records",
         std::string("\xA7\x0D\x0D\x0A\x00\x00\x00\x00", 8) + "PK\x05\x06" + rar4, ArchiveMarks::None},
        {"PK alone", "PK", ArchiveMarks::None},
        {"nothing", "", ArchiveMarks::None},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the row's label tells which head
    // failed.
    for (const Case& c : cases) EXPECT_EQ(Marks(c.head), c.marks) << c.what;
}

}  // namespace

/*
 * Checks how ParseNotifyRecords walks a chain of change records, on buffers built byte by byte
 * instead of taken from a real watch. Each test adds records, in some cases spoils the finished
 * bytes by patching a field or cutting the end, then parses them. The result is judged on two
 * things: the wellFormed flag, and the records read before the walk ended, which are kept even
 * when the flag is false.
 */
#include "outside/rtprotect/notify_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace veltrane::rtprotect;

namespace {

// Builds a record buffer the way the platform lays it out; next = 0 makes
// the offset point just past this record (4-byte aligned) unless last.
class RecordBuffer {
public:
    RecordBuffer& Add(std::uint32_t action, std::u16string_view name, bool last = false) {
        const size_t start = bytes_.size();
        // The length field counts bytes, two per UTF-16 unit, and no terminator is written.
        const auto nameBytes = static_cast<std::uint32_t>(name.size() * 2);
        // The 12 is the three header fields. For "a.txt", 12 + 10 = 22 rounds up to 24.
        const std::uint32_t next = last ? 0 : static_cast<std::uint32_t>((12 + nameBytes + 3) / 4 * 4);
        Put(next);
        Put(action);
        Put(nameBytes);
        for (char16_t unit : name) {
            bytes_.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            bytes_.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        // Zero padding puts the next record exactly where the offset points. The last record gets
        // none, so the buffer ends with its name.
        if (!last) bytes_.resize(start + next, 0);
        return *this;
    }
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    // Overwrites four bytes already in the buffer, low byte first as in Put; at + 3 must lie
    // within it.
    void Patch(size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }

private:
    void Put(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    std::vector<std::uint8_t> bytes_;
};

TEST(NotifyRecordsTest, ReadsEveryRecordInOrder) {
    RecordBuffer buffer;
    buffer.Add(kActionAdded, u"a.txt").Add(kActionModified, u"sub\\b.exe").Add(kActionRenamedNewName, u"c", true);
    NotifyRecords parsed = ParseNotifyRecords(buffer.bytes());
    EXPECT_TRUE(parsed.wellFormed);
    ASSERT_EQ(parsed.records.size(), 3u);
    EXPECT_EQ(parsed.records[0].action, kActionAdded);
    EXPECT_EQ(parsed.records[0].name, u"a.txt");
    EXPECT_EQ(parsed.records[1].name, u"sub\\b.exe");
    EXPECT_EQ(parsed.records[2].action, kActionRenamedNewName);
    EXPECT_EQ(parsed.records[2].name, u"c");
}

TEST(NotifyRecordsTest, AnEmptyBufferHoldsNoRecord) {
    NotifyRecords parsed = ParseNotifyRecords({});
    EXPECT_TRUE(parsed.wellFormed);
    EXPECT_TRUE(parsed.records.empty());
}

TEST(NotifyRecordsTest, MalformedRecordsEndTheWalkWithoutReadingPastTheBuffer) {
    struct Case {
        const char* what;
        size_t patchAt;          // in the second record unless noted
        std::uint32_t value;
        size_t recordsKept;
    };
    // Second record starts at 24 (12 + "a.txt" 10 bytes, aligned to 24).
    const std::vector<Case> cases{
        {"name longer than the buffer", 24 + 8, 0x7FFFFFFF, 1},
        {"odd name length", 24 + 8, 3, 1},
        {"next offset past the end", 24, 0x10000, 2},
        {"next offset inside its own name", 24, 14, 1},
        {"first record's next offset into the void", 0, 0xFFFFFFF0u, 1},
    };
    for (const Case& c : cases) {
        RecordBuffer buffer;
        // The records start at 0, 24 and 44 (24 + 12 + 8), and the buffer ends at 58. An offset of
        // 14 in the second therefore falls short of its 20 bytes.
        buffer.Add(kActionAdded, u"a.txt").Add(kActionModified, u"bbbb").Add(kActionModified, u"c", true);
        buffer.Patch(c.patchAt, c.value);
        NotifyRecords parsed = ParseNotifyRecords(buffer.bytes());
        EXPECT_FALSE(parsed.wellFormed) << c.what;
        EXPECT_EQ(parsed.records.size(), c.recordsKept) << c.what;
    }
}

TEST(NotifyRecordsTest, ATruncatedHeaderIsMalformed) {
    RecordBuffer buffer;
    buffer.Add(kActionAdded, u"a.txt").Add(kActionModified, u"b", true);
    // This leaves 8 of the 12 header bytes: the offset and action, but no name length.
    buffer.bytes().resize(24 + 8);  // the second header cut short
    NotifyRecords parsed = ParseNotifyRecords(buffer.bytes());
    EXPECT_FALSE(parsed.wellFormed);
    EXPECT_EQ(parsed.records.size(), 1u);
}

}  // namespace

// RAR 5.0 compressed members built from known streams: LZ matches, repeated
// distances, blocks, filters, solid members and damage.
#include <gtest/gtest.h>

#include "tests/rundak/archive_listing.h"
#include "tests/rundak/rar5_stream_writer.h"
#include "tests/rundak/rar_writer.h"

namespace rundak::testing {
namespace {

WriterMember Packed(std::u16string name, std::string data, std::string packed, bool solid = false) {
    WriterMember m(std::move(name), std::move(data));
    m.packed = std::move(packed);
    m.method = 0x33;
    m.unpackVersion = 50;
    m.solid = solid;
    return m;
}

ListedMember UnpackOne(const std::string& expected, const std::string& stream) {
    const Listing listing = ListArchive(WriteRar5({Packed(u"m.bin", expected, stream)}));
    if (listing.members.size() != 1) return {};
    return listing.members[0];
}

// What the decoder must produce, built by plain string copies.
class Expected {
public:
    void Literals(const std::string& s) { text += s; }
    void Copy(uint32_t length, size_t distance) {
        for (uint32_t i = 0; i < length; ++i) text.push_back(text[text.size() - distance]);
    }
    std::string text;
};

TEST(Rar5Unpacker, DecodesLiteralsMatchesAndRepeatedDistances) {
    Rar5StreamWriter w;
    Expected e;
    w.Literals("abcdefgh");
    e.Literals("abcdefgh");
    w.Match(5, 3);  // overlapping copy
    e.Copy(5, 3);
    w.RepeatLast();
    e.Copy(5, 3);
    w.Literals("XYZ");
    e.Literals("XYZ");
    w.Match(20, 11);
    e.Copy(20, 11);
    w.RepeatDistance(1, 7);  // distance 3 again: it was one back
    e.Copy(7, 3);
    w.RepeatDistance(1, 4);  // and back to 11
    e.Copy(4, 11);
    // Long distances, with the decoder's length bonus, and long lengths.
    const std::string block(0x50000, 'k');
    w.Literals("0123456789");
    e.Literals("0123456789");
    for (size_t i = 0; i < block.size(); i += 0x1000) {
        w.Literals(block.substr(i, 0x1000));
        e.Literals(block.substr(i, 0x1000));
    }
    for (uint64_t distance : {0x100 + 1, 0x2000 + 1, 0x40000 + 5}) {
        w.Match(300, distance);
        e.Copy(300, size_t(distance));
    }
    w.Match(4000, 1);
    e.Copy(4000, 1);
    w.EndBlock(true, true);
    const ListedMember m = UnpackOne(e.text, w.Finish());
    EXPECT_EQ(m.extract, Status::Ok) << StatusName(m.extract);
    EXPECT_EQ(m.data.size(), e.text.size());
    EXPECT_TRUE(m.data == e.text);
}

TEST(Rar5Unpacker, LaterBlocksKeepTheTablesOfEarlierOnes) {
    Rar5StreamWriter w;
    w.Literals("first block ");
    w.EndBlock(true, false);
    w.EndBlock(false, false);  // an empty block
    w.Literals("second block");
    w.EndBlock(false, true);
    const ListedMember m = UnpackOne("first block second block", w.Finish());
    EXPECT_EQ(m.extract, Status::Ok) << StatusName(m.extract);
    EXPECT_EQ(m.data, "first block second block");
}

TEST(Rar5Unpacker, FiltersRestoreTheirBlocks) {
    struct Case {
        const char* what;
        uint32_t type;
        uint32_t channels;
        std::string stored;     // the filtered bytes as the stream holds them
        std::string expected;
    };
    const std::vector<Case> cases = {
        // E8: the absolute target 0x1000 written after the call at file
        // position 2 becomes relative to the byte after the opcode (3).
        {"x86 calls", 1, 1, std::string("\x90\x90\xE8\x00\x10\x00\x00\x90\x90\x90", 10),
         std::string("\x90\x90\xE8\xFD\x0F\x00\x00\x90\x90\x90", 10)},
        {"x86 jumps too", 2, 1, std::string("\xE9\x00\x10\x00\x00\x90", 6), std::string("\xE9\xFF\x0F\x00\x00\x90", 6)},
        // ARM: a BL at file position 8 with target 0x10 words back by 2.
        {"arm branches", 3, 1, std::string("\0\0\0\0\0\0\0\0\x10\0\0\xEB", 12),
         std::string("\0\0\0\0\0\0\0\0\x0E\0\0\xEB", 12)},
        // Delta, two channels stored one after the other as differences.
        {"delta", 0, 2, std::string("\xF6\xFE\xFD\x00\x38\x0A\x0A\x0A", 8),
         std::string("\x0A\xC8\x0C\xBE\x0F\xB4\x0F\xAA", 8)},
    };
    for (const Case& c : cases) {
        Rar5StreamWriter w;
        w.Filter(c.type, 0, uint32_t(c.stored.size()), c.channels);
        w.Literals(c.stored);
        w.Literals("tail");
        w.EndBlock(true, true);
        const ListedMember m = UnpackOne(c.expected + "tail", w.Finish());
        EXPECT_EQ(m.extract, Status::Ok) << c.what << ": " << StatusName(m.extract);
        EXPECT_EQ(m.data, c.expected + "tail") << c.what;
    }
}

TEST(Rar5Unpacker, FilterOverTheWholeMemberFitsItsWindow) {
    // A member just under a power of two, filtered as one block.
    std::string data(0x40000 - 0x100, '\x90');
    Rar5StreamWriter w;
    w.Filter(1, 0, uint32_t(data.size()));
    for (size_t i = 0; i < data.size(); i += 0x1000) w.Literals(data.substr(i, 0x1000));
    w.EndBlock(true, true);
    const ListedMember m = UnpackOne(data, w.Finish());
    EXPECT_EQ(m.extract, Status::Ok) << StatusName(m.extract);
    EXPECT_TRUE(m.data == data);
}

TEST(Rar5Unpacker, SolidMemberReachesBackIntoThePreviousOne) {
    Rar5StreamWriter first;
    first.Literals("shared words here");
    first.EndBlock(true, true);
    Rar5StreamWriter second;
    second.Match(12, 17);  // "shared words" from the first member
    second.EndBlock(false, true);
    const auto archive = WriteRar5({Packed(u"one", "shared words here", first.Finish()),
                                    Packed(u"two", "shared words", second.Finish(), true)},
                                   true, true);
    const Listing listing = ListArchive(archive);
    ASSERT_EQ(listing.members.size(), 2u);
    EXPECT_EQ(listing.members[1].extract, Status::Ok) << StatusName(listing.members[1].extract);
    EXPECT_EQ(listing.members[1].data, "shared words");

    // Passing over the first member still unpacks it behind the scenes.
    MemorySource source(archive);
    ArchiveReader reader(source);
    ASSERT_EQ(reader.Open(), Status::Ok);
    MemberEntry entry;
    ASSERT_EQ(reader.Next(entry), Status::Ok);
    ASSERT_EQ(reader.Next(entry), Status::Ok);
    StringSink sink;
    EXPECT_EQ(reader.Extract(sink), Status::Ok);
    EXPECT_EQ(sink.text, "shared words");
}

TEST(Rar5Unpacker, DamagedStreamsFailTheirChecks) {
    Rar5StreamWriter badCheck;
    badCheck.BreakNextHeaderCheck();
    badCheck.Literals("abc");
    badCheck.EndBlock(true, true);
    Rar5StreamWriter noTables;
    noTables.Literals("abc");
    noTables.EndBlock(false, true);
    Rar5StreamWriter good;
    good.Literals("abc");
    good.EndBlock(true, true);
    std::string truncated = good.Finish();
    truncated.resize(truncated.size() / 2);
    struct Case {
        const char* what;
        std::string stream;
        std::string claimed;
        Status expected;
    };
    const std::vector<Case> cases = {
        {"block header check", badCheck.Finish(), "abc", Status::BadData},
        {"no tables ever", noTables.Finish(), "abc", Status::BadData},
        {"truncated", truncated, "abc", Status::BadData},
        {"other contents than the CRC says", good.Finish(), "abd", Status::BadData},
        {"empty", "", "abc", Status::BadData},
    };
    for (const Case& c : cases) {
        const Listing listing = ListArchive(WriteRar5({Packed(u"bad", c.claimed, c.stream), {u"next", "ok"}}));
        ASSERT_EQ(listing.members.size(), 2u) << c.what;
        EXPECT_EQ(listing.members[0].extract, c.expected) << c.what << ": " << StatusName(listing.members[0].extract);
        EXPECT_EQ(listing.members[1].data, "ok") << c.what;
    }
}

}  // namespace
}  // namespace rundak::testing

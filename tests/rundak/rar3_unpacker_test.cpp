// RAR 3.x compressed members built from known streams: solid continuation,
// blocks and filters this library does not unpack, short streams; and the
// standard filters on known data.
#include <gtest/gtest.h>

#include "outside/rundak/rar3_filters.h"
#include "tests/rundak/archive_listing.h"
#include "tests/rundak/rar3_stream_writer.h"
#include "tests/rundak/rar_writer.h"

namespace rundak::testing {
namespace {

// Feeds hand-made LZ streams through ListArchive and ArchiveReader, and runs the standard filters
// directly on a block of memory. For the streams, Rar3StreamWriter produces the packed bytes and
// Packed pairs them with the contents the member claims, so that a test can make them agree or
// differ. For the filters, FilterMemory lays the block at the start of a zeroed buffer, and
// RunRar3Filter takes its parameters from seven registers: register 0 is the channel count or
// width, register 4 the block length and register 6 the block's offset in the file.
WriterMember Packed(std::u16string name, std::string data, std::string packed, bool solid = false) {
    WriterMember m;
    m.name = std::move(name);
    m.data = std::move(data);
    m.packed = std::move(packed);
    m.method = 0x33;
    m.unpackVersion = 29;
    m.solid = solid;
    return m;
}

// Without tables, the stream can be decoded only if an earlier member of a solid archive left its
// tables behind. The 9-bit codes are the same either way.
std::string LiteralStream(const std::string& text, bool withTables = true) {
    Rar3StreamWriter w;
    if (withTables) w.Tables();
    w.Literals(text);
    w.EndOfFile();
    return w.Finish();
}

TEST(Rar3Unpacker, DecodesAStreamOfLiterals) {
    // The writer never forms matches, so the 5003 characters go out as 5003 separate 9-bit codes,
    // about 5.6 KB.
    const std::string text(5000, 'q');
    const Listing listing = ListArchive(WriteRar4({Packed(u"a.txt", text + "end", LiteralStream(text + "end"))}));
    ASSERT_EQ(listing.members.size(), 1u);
    EXPECT_EQ(listing.members[0].extract, Status::Ok) << StatusName(listing.members[0].extract);
    EXPECT_EQ(listing.members[0].data, text + "end");
}

TEST(Rar3Unpacker, SolidMemberContinuesWithThePreviousTables) {
    const auto archive = WriteRar4({Packed(u"one.txt", "first", LiteralStream("first")),
                                    Packed(u"two.txt", "second", LiteralStream("second", false), true)},
                                   true, true);
    const Listing all = ListArchive(archive);
    ASSERT_EQ(all.members.size(), 2u);
    EXPECT_EQ(all.members[0].data, "first");
    EXPECT_EQ(all.members[1].extract, Status::Ok) << StatusName(all.members[1].extract);
    EXPECT_EQ(all.members[1].data, "second");

    // Passing over the first member still unpacks it behind the scenes.
    MemorySource source(archive);
    // Calls Next twice with no Extract between them. The second stream carries no tables of its
    // own, so Extract can succeed only if the reader unpacked the first member on the way.
    ArchiveReader reader(source);
    ASSERT_EQ(reader.Open(), Status::Ok);
    MemberEntry entry;
    ASSERT_EQ(reader.Next(entry), Status::Ok);
    ASSERT_EQ(reader.Next(entry), Status::Ok);
    StringSink sink;
    EXPECT_EQ(reader.Extract(sink), Status::Ok);
    EXPECT_EQ(sink.text, "second");
}

TEST(Rar3Unpacker, MembersItCannotUnpackAreReportedAndSkipped) {
    struct Case {
        const char* what;
        std::string packed;
        std::string claimed;
        Status expected;
    };
    Rar3StreamWriter ppm;
    // A bare header that starts no new model, followed by nothing but the zero padding from
    // Finish.
    ppm.PpmBlock();
    Rar3StreamWriter filter;
    filter.Tables();
    // The filter covers exactly the eight literals that follow it, and its 40-byte program is none
    // of the standard ones.
    filter.UnknownFilter(8, 40);
    filter.Literals("12345678");
    filter.EndOfFile();
    // An empty filter block after some data once made the filter copy run
    // off the end of its memory.
    Rar3StreamWriter emptyBlock;
    emptyBlock.Tables();
    emptyBlock.Literals("data first");
    emptyBlock.UnknownFilter(0, 40);
    emptyBlock.Literals("12345678");
    emptyBlock.EndOfFile();
    // `claimed` sets the contents the header promises. "abcdeg" has the same length as the
    // unpacked "abcdef", so the size cannot give the difference away and the checksum must.
    // BadData stands for broken streams, Unsupported for well-formed ones that need a filter
    // program the library does not run.
    const std::vector<Case> cases = {
        {"PPMd block without a model", ppm.Finish(), "text", Status::BadData},
        {"empty filter block", emptyBlock.Finish(), "data first12345678", Status::Unsupported},
        {"non-standard filter program", filter.Finish(), "12345678", Status::Unsupported},
        {"stream ends early", LiteralStream("short"), "short but claimed longer", Status::BadData},
        {"other contents than the CRC says", LiteralStream("abcdef"), "abcdeg", Status::BadData},
        {"no tables at the start", LiteralStream("abc", false), "abc", Status::BadData},
        {"empty stream", "", "abc", Status::BadData},
    };
    for (const Case& c : cases) {
        const Listing listing =
            ListArchive(WriteRar4({Packed(u"bad.bin", c.claimed, c.packed), {u"next.txt", "next"}}));
        // Whatever became of the first member, the reader must find the next header and return the
        // stored member intact.
        ASSERT_EQ(listing.members.size(), 2u) << c.what;
        EXPECT_EQ(listing.members[0].extract, c.expected) << c.what << ": " << StatusName(listing.members[0].extract);
        EXPECT_EQ(listing.members[1].data, "next") << c.what;
    }
}

// The block must not be larger than the buffer, as the copy does not check. The zeroed rest is
// where a filter can put its output.
std::vector<uint8_t> FilterMemory(const std::vector<uint8_t>& block) {
    std::vector<uint8_t> memory(kRar3FilterMemory + 4, 0);
    std::copy(block.begin(), block.end(), memory.begin());
    return memory;
}

TEST(Rar3Filters, DeltaFilterRestoresInterleavedChannels) {
    // Two channels, each stored as differences from its previous byte,
    // one channel after the other.
    const std::vector<uint8_t> original = {10, 200, 12, 190, 15, 180, 15, 170};
    std::vector<uint8_t> encoded;
    for (uint32_t channel = 0; channel < 2; ++channel) {
        uint8_t prev = 0;
        for (size_t i = channel; i < original.size(); i += 2) {
            // Stored as previous minus current, wrapping at 8 bits. Channel 0 (10, 12, 15, 15)
            // becomes 246, 254, 253, 0 and channel 1 (200, 190, 180, 170) becomes 56, 10, 10, 10.
            // Turning the subtraction round would no longer match the filter.
            encoded.push_back(uint8_t(prev - original[i]));
            prev = original[i];
        }
    }
    auto memory = FilterMemory(encoded);
    const uint32_t registers[7] = {2, 0, 0, 0, uint32_t(original.size()), 0, 0};
    const auto span = RunRar3Filter(Rar3Filter::Delta, registers, memory);
    ASSERT_TRUE(span);
    // The result need not lie where the input was, so it is read through the returned span.
    EXPECT_EQ(std::vector<uint8_t>(memory.begin() + span->offset, memory.begin() + span->offset + span->size),
              original);
}

TEST(Rar3Filters, E8FilterTurnsAbsoluteCallTargetsBackIntoRelativeOnes) {
    struct Case {
        const char* what;
        uint32_t stored;
        uint32_t fileOffset;
        uint32_t expected;
    };
    // The position taken off is the file offset plus 1, as the operand starts one byte after the
    // E8 opcode: with offset 0x100, 0x1000 becomes 0xEFF. In the fourth case, -1 plus position
    // 0x11 is not negative, so 16 MB is added and the 32-bit sum wraps to 0x00FFFFFF. In the last,
    // the sum stays negative and the value is left alone.
    const std::vector<Case> cases = {
        {"absolute target inside the file", 0x1000, 0, 0x1000 - 1},
        {"the block's place in the file counts", 0x1000, 0x100, 0x1000 - 0x101},
        {"target beyond 16 MB stays", 0x01000000, 0, 0x01000000},
        {"small negative target wraps by 16 MB", 0xFFFFFFFF, 0x10, 0xFFFFFFFF + 0x1000000},
        {"far negative target stays", 0x80000000, 0, 0x80000000},
    };
    for (const Case& c : cases) {
        // One call opcode, its operand with the low byte first, and three filler bytes that
        // contain no further E8.
        std::vector<uint8_t> block = {0xE8, uint8_t(c.stored), uint8_t(c.stored >> 8), uint8_t(c.stored >> 16),
                                      uint8_t(c.stored >> 24), 0x90, 0x90, 0x90};
        auto memory = FilterMemory(block);
        const uint32_t registers[7] = {0, 0, 0, 0, uint32_t(block.size()), 0, c.fileOffset};
        ASSERT_TRUE(RunRar3Filter(Rar3Filter::E8, registers, memory)) << c.what;
        const uint32_t got = uint32_t(memory[1]) | (uint32_t(memory[2]) << 8) | (uint32_t(memory[3]) << 16) |
                             (uint32_t(memory[4]) << 24);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(Rar3Filters, RefusesParametersOutsideTheFilterMemory) {
    auto memory = FilterMemory({});
    // One byte over the limit. Register 0 holds a usable 3, so the length alone has to cause the
    // refusal.
    const uint32_t huge[7] = {3, 0, 0, 0, kRar3FilterMemory + 1, 0, 0};
    // The reverse: a length of 16 fits, so what must be refused is the zero in register 0.
    const uint32_t noChannels[7] = {0, 0, 0, 0, 16, 0, 0};
    for (Rar3Filter filter : {Rar3Filter::E8, Rar3Filter::E8E9, Rar3Filter::Itanium, Rar3Filter::Delta,
                              Rar3Filter::Rgb, Rar3Filter::Audio})
        EXPECT_FALSE(RunRar3Filter(filter, huge, memory));
    EXPECT_FALSE(RunRar3Filter(Rar3Filter::Delta, noChannels, memory));
    EXPECT_FALSE(RunRar3Filter(Rar3Filter::Audio, noChannels, memory));
    EXPECT_FALSE(RunRar3Filter(Rar3Filter::Rgb, noChannels, memory));  // width below 3
    EXPECT_FALSE(RunRar3Filter(Rar3Filter::Unknown, noChannels, memory));
}

}  // namespace
}  // namespace rundak::testing

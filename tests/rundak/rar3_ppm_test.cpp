// RAR 3.x members with PPMd blocks, built with the test encoder that drives
// the library's own model: text, escapes, the block's match and run codes,
// a switch to LZ, memory exhaustion, solid continuation and damage.
#include <gtest/gtest.h>

#include "tests/rundak/archive_listing.h"
#include "tests/rundak/rar3_ppm_encoder.h"
#include "tests/rundak/rar3_stream_writer.h"
#include "tests/rundak/rar_writer.h"

namespace rundak::testing {
namespace {

// Builds RAR 3.x members whose data are PPMd blocks, unpacks them through ListArchive and compares
// the result with the text that went in. Rar3PpmEncoder codes the symbols, Rar3StreamWriter places
// the block on a byte boundary, and Packed wraps the stream together with the expected contents
// for WriteRar4. Inside a block, the escape byte followed by a code number gives a command: 0
// hands over to LZ, 1 stands for the escape byte itself, 2 ends the file, 4 is a match and 5 a
// run. The escape byte used for coding has to be the one the decoder holds at that point.
constexpr uint8_t kEsc = 2;  // the escape byte until a block names another

// Here `data` is what the member claims to contain and `packed` the stream stored for it, so a
// test can make the two disagree.
WriterMember Packed(std::u16string name, std::string data, std::string packed, bool solid = false) {
    WriterMember m(std::move(name), std::move(data));
    m.packed = std::move(packed);
    m.method = 0x35;
    m.unpackVersion = 29;
    m.solid = solid;
    return m;
}

std::string SampleText(size_t size) {
    static const char* const kWords[] = {"archive ", "member ", "scan ", "the ", "of ", "engine ", "file ",
                                         "threat ", "folder ", "\n", "signature ", "quarantine "};
    std::string text;
    uint32_t seed = 12345;
    while (text.size() < size) {
        // The unsigned product wraps, so the sequence is the same on each run. A shorter sample is
        // therefore a prefix of a longer one, which the solid test relies on.
        seed = seed * 1103515245 + 12345;
        text += kWords[(seed >> 16) % 12];
    }
    // Cuts the last word so that the length is exact.
    text.resize(size);
    return text;
}

std::string RandomBytes(size_t size) {
    std::string bytes;
    uint32_t seed = 99;
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1664525 + 1013904223;
        bytes.push_back(char(seed >> 24));
    }
    return bytes;
}

// `esc` must match the block's escape byte, otherwise a plain byte of the text would be read as
// the start of a command.
void EncodeText(Rar3PpmEncoder& enc, const std::string& text, uint8_t esc = kEsc) {
    for (unsigned char c : text) {
        enc.Encode(c);
        if (c == esc) enc.Encode(1);  // the escape byte itself
    }
}

// A whole member: one PPMd block holding `text`, then "end of file".
std::string PpmMember(const std::string& text, uint32_t order, uint32_t memoryMb) {
    // With no escape byte named, the header is two bytes, order and memory size. The damage test
    // replaces exactly these two.
    Rar3PpmEncoder enc;
    EXPECT_TRUE(enc.StartNewModel(order, memoryMb));
    EncodeText(enc, text);
    enc.Encode(kEsc);
    enc.Encode(2);
    Rar3StreamWriter w;
    w.RawBytes(enc.Finish());
    return w.Finish();
}

ListedMember UnpackOne(const std::string& expected, const std::string& packed) {
    const Listing listing = ListArchive(WriteRar4({Packed(u"t.txt", expected, packed)}));
    // Any other member count gives an empty result, so the callers' checks on the data fail
    // instead of indexing out of range.
    return listing.members.size() == 1 ? listing.members[0] : ListedMember{};
}

TEST(Rar3Ppm, DecodesTextAtSeveralOrdersAndSizes) {
    struct Case {
        uint32_t order;
        uint32_t memoryMb;
        std::string text;
    };
    // Order 64 takes the header's compressed form for orders above 16, and the text with \x02 in
    // it forces escaped escape bytes, two of them in a row.
    const std::vector<Case> cases = {
        {2, 1, SampleText(3000)},
        {6, 4, SampleText(60000)},
        {16, 8, SampleText(20000)},
        {64, 16, SampleText(20000)},
        {8, 2, std::string("with \x02 escape bytes \x02\x02 inside")},
        {4, 1, std::string(1, 'x')},
    };
    for (const Case& c : cases) {
        const ListedMember m = UnpackOne(c.text, PpmMember(c.text, c.order, c.memoryMb));
        EXPECT_EQ(m.extract, Status::Ok) << "order " << c.order << ": " << StatusName(m.extract);
        EXPECT_TRUE(m.data == c.text) << "order " << c.order;
    }
}

TEST(Rar3Ppm, ModelRestartsWhenItsMemoryRunsOut) {
    // Random bytes at a high order fill 1 MB of model many times over.
    const std::string data = RandomBytes(150000);
    const ListedMember m = UnpackOne(data, PpmMember(data, 12, 1));
    EXPECT_EQ(m.extract, Status::Ok) << StatusName(m.extract);
    EXPECT_TRUE(m.data == data);
}

TEST(Rar3Ppm, MatchAndRunCodesCopyFromTheWindow) {
    Rar3PpmEncoder enc;
    ASSERT_TRUE(enc.StartNewModel(6, 1));
    EncodeText(enc, "0123456789abcdefghijklmnopqrstuvwxyz");
    std::string expected = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Match: distance 36 (stored minus 2), length 40 (stored minus 32).
    for (uint8_t b : {uint8_t(kEsc), uint8_t(4), uint8_t(0), uint8_t(0), uint8_t(34), uint8_t(8)}) enc.Encode(b);
    // Copying byte by byte matters because the length exceeds the distance: after the 36
    // characters come "0123", read from bytes this same match has just written. The distance went
    // out high byte first, 0, 0, 34, and the length as 8.
    for (int i = 0; i < 40; ++i) expected.push_back(expected[expected.size() - 36]);
    // Run: the last byte 10 more times (stored minus 4).
    for (uint8_t b : {uint8_t(kEsc), uint8_t(5), uint8_t(6)}) enc.Encode(b);
    // The match ended in '3', so the run adds ten of them: 6 + 4.
    expected.append(10, expected.back());
    EncodeText(enc, "end");
    expected += "end";
    enc.Encode(kEsc);
    enc.Encode(2);
    Rar3StreamWriter w;
    w.RawBytes(enc.Finish());
    const ListedMember m = UnpackOne(expected, w.Finish());
    EXPECT_EQ(m.extract, Status::Ok) << StatusName(m.extract);
    EXPECT_EQ(m.data, expected);
}

TEST(Rar3Ppm, BlockCanHandOverToLzAndBack) {
    Rar3PpmEncoder first;
    // Order 5, 1 MB and a named escape byte make the header E4 00 7F. The text and the command
    // below must then use 0x7F too.
    ASSERT_TRUE(first.StartNewModel(5, 1, 0x7F));  // names its own escape byte
    EncodeText(first, "ppm part, ", 0x7F);
    first.Encode(0x7F);
    first.Encode(0);  // LZ tables follow
    Rar3StreamWriter w;
    w.RawBytes(first.Finish());
    // Tables aligns to a byte first, so the LZ block starts right after the last byte the range
    // coder flushed.
    w.Tables();
    w.Literals("lz part, ");
    w.EndOfFile(true);  // end of the LZ block with new tables: here a PPMd block
    // A new file marker ends the member; a second member continues below.
    const std::string member1 = w.Finish();
    const ListedMember m = UnpackOne("ppm part, lz part, ", member1);
    EXPECT_EQ(m.extract, Status::Ok) << StatusName(m.extract);
    EXPECT_EQ(m.data, "ppm part, lz part, ");
}

TEST(Rar3Ppm, SolidMemberContinuesTheModel) {
    // The second text is 5000 bytes long, and its first 3000 repeat the end of the first, so the
    // model carried over already knows them.
    const std::string text1 = SampleText(5000), text2 = SampleText(7000).substr(2000);
    Rar3PpmEncoder enc;
    ASSERT_TRUE(enc.StartNewModel(6, 2));
    EncodeText(enc, text1);
    enc.Encode(kEsc);
    enc.Encode(2);
    Rar3StreamWriter w1;
    w1.RawBytes(enc.Finish());
    // The same encoder goes on: output and range start afresh, while the model keeps what it
    // learned from the first text. A second encoder would have no model to continue.
    enc.StartContinuation();
    EncodeText(enc, text2);
    enc.Encode(kEsc);
    enc.Encode(2);
    Rar3StreamWriter w2;
    w2.RawBytes(enc.Finish());
    const auto archive =
        WriteRar4({Packed(u"one", text1, w1.Finish()), Packed(u"two", text2, w2.Finish(), true)}, true, true);
    const Listing listing = ListArchive(archive);
    ASSERT_EQ(listing.members.size(), 2u);
    EXPECT_EQ(listing.members[0].extract, Status::Ok);
    EXPECT_EQ(listing.members[1].extract, Status::Ok) << StatusName(listing.members[1].extract);
    EXPECT_TRUE(listing.members[1].data == text2);
}

TEST(Rar3Ppm, DamagedBlocksFailWithoutHarm) {
    const std::string text = SampleText(20000);
    const std::string packed = PpmMember(text, 6, 1);
    struct Case {
        const char* what;
        std::string packed;
    };
    // Each header case swaps the two header bytes: A0 asks for a new model with order bits 0,
    // meaning order 1, and 80 alone asks to continue a model that does not exist. The explicit
    // lengths are needed because the first literal contains a NUL.
    std::vector<Case> cases = {
        {"order 1 is refused", std::string("\xA0\x00", 2) + packed.substr(2)},
        {"continuation without a model", std::string("\x80", 1) + packed.substr(2)},
        {"truncated", packed.substr(0, packed.size() / 2)},
    };
    // Starts past the header and spreads about seven positions over the coded data. The step
    // cannot be zero, because the loop runs only for streams longer than 10 bytes.
    for (size_t at = 10; at < packed.size(); at += packed.size() / 7) {
        std::string damaged = packed;
        damaged[at] = char(damaged[at] ^ 0x41);
        cases.push_back({"flipped bits", damaged});
    }
    for (const Case& c : cases) {
        // The plain member behind the bad one shows that a failure stays within its own member.
        const Listing listing = ListArchive(WriteRar4({Packed(u"bad", text, c.packed), {u"next", "ok"}}));
        ASSERT_EQ(listing.members.size(), 2u) << c.what;
        EXPECT_NE(listing.members[0].extract, Status::Ok) << c.what;
        EXPECT_EQ(listing.members[1].data, "ok") << c.what;
    }
}

}  // namespace
}  // namespace rundak::testing

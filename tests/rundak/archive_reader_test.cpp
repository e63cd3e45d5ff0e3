// Archives of both formats made by the test writer: structure, names,
// folders, checks and damage.
#include <gtest/gtest.h>

#include "outside/rundak/archive_start.h"
#include "outside/rundak/crc32.h"
#include "outside/rundak/rar_headers.h"
#include "tests/rundak/archive_listing.h"
#include "tests/rundak/rar_writer.h"

namespace rundak::testing {
namespace {

// Parameter of the BothFormats suite; the helpers below turn it into the matching writer call.
enum class Format { Rar4, Rar5 };

// Passing false for end leaves out the closing block, which the truncation test needs.
std::vector<uint8_t> Write(Format format, const std::vector<WriterMember>& members, bool end = true) {
    return format == Format::Rar4 ? WriteRar4(members, end) : WriteRar5(members, end);
}

// Lets a test reach into the first member header by offset without knowing how long the signature
// and main header of each format are.
size_t FirstMemberOffset(Format format) {
    return format == Format::Rar4 ? Rar4FirstMemberOffset() : Rar5FirstMemberOffset();
}

WriterMember File(std::u16string name, std::string data) {
    WriterMember m;
    m.name = std::move(name);
    m.data = std::move(data);
    return m;
}

WriterMember Folder(std::u16string name) {
    WriterMember m;
    m.name = std::move(name);
    m.directory = true;
    return m;
}

// Each TEST_P on this fixture runs once per format, so a test body may branch on GetParam() only
// where the two layouts differ.
class BothFormats : public ::testing::TestWithParam<Format> {};

// Covers a folder, a short file, an empty file and one of 70000 bytes, whose size does not fit in
// 16 bits. The empty file must still report Ok from extraction, not just come out with no data.
TEST_P(BothFormats, StoredMembersAndFoldersComeOutInOrder) {
    const auto bytes = Write(GetParam(), {Folder(u"docs"), File(u"docs/a.txt", "alpha"),
                                          File(u"empty.bin", ""), File(u"b.txt", std::string(70000, 'b'))});
    const Listing listing = ListArchive(bytes);
    ASSERT_EQ(listing.open, Status::Ok);
    EXPECT_EQ(listing.end, Status::EndOfArchive);
    ASSERT_EQ(listing.members.size(), 4u);
    EXPECT_EQ(listing.members[0].name, "docs");
    EXPECT_TRUE(listing.members[0].entry.isDirectory);
    // 0x10 is the Windows directory attribute; it has to agree with isDirectory.
    EXPECT_EQ(listing.members[0].entry.attributes & 0x10, 0x10u);
    EXPECT_EQ(listing.members[1].name, "docs/a.txt");
    EXPECT_EQ(listing.members[1].data, "alpha");
    EXPECT_EQ(listing.members[1].entry.attributes & 0x10, 0u);
    EXPECT_EQ(listing.members[2].data, "");
    EXPECT_EQ(listing.members[2].extract, Status::Ok);
    EXPECT_EQ(listing.members[3].data, std::string(70000, 'b'));
    for (const ListedMember& m : listing.members) EXPECT_EQ(m.extract, Status::Ok) << m.name;
}

// The name mixes katakana, accented Latin letters and U+1F600, which takes a surrogate pair in
// UTF-16. The comparison uses entry.name, the UTF-16 form, so the conversion to UTF-8 in
// ListArchive plays no part in the result.
TEST_P(BothFormats, UnicodeNamesSurviveTheRoundTrip) {
    const std::u16string name = u"\u30C6\u30B9\u30C8/\u00E9t\u00E9 \U0001F600.txt";
    const Listing listing = ListArchive(Write(GetParam(), {File(name, "x")}));
    ASSERT_EQ(listing.members.size(), 1u);
    EXPECT_EQ(listing.members[0].entry.name, name);
}

// Attributes written by a Unix host are not Windows attribute bits, so the reader has to supply
// 0x10 for folders itself. The file next to it shows that the bit is not simply set for everything
// from such a host.
TEST_P(BothFormats, UnixHostFoldersAreReportedWithTheDirectoryAttribute) {
    WriterMember folder = Folder(u"bin");
    folder.unixHost = true;
    WriterMember file = File(u"bin/tool", "#!");
    file.unixHost = true;
    const Listing listing = ListArchive(Write(GetParam(), {folder, file}));
    ASSERT_EQ(listing.members.size(), 2u);
    EXPECT_EQ(listing.members[0].entry.attributes & 0x10, 0x10u);
    EXPECT_EQ(listing.members[1].entry.attributes & 0x10, 0u);
    EXPECT_EQ(listing.members[1].data, "#!");
}

// Next must step over data that was never extracted, or the plain member behind the encrypted one
// would be lost. The sink has to stay empty, so that ciphertext never passes for content.
TEST_P(BothFormats, EncryptedMemberIsNotUnpackedButTheNextOneIs) {
    WriterMember secret = File(u"secret.txt", "ciphertext");
    secret.encrypted = true;
    const Listing listing = ListArchive(Write(GetParam(), {secret, File(u"plain.txt", "plain")}));
    ASSERT_EQ(listing.members.size(), 2u);
    EXPECT_EQ(listing.members[0].extract, Status::Encrypted);
    EXPECT_TRUE(listing.members[0].data.empty());
    EXPECT_EQ(listing.members[1].data, "plain");
}

// An unsupported method concerns one member only: its status says so and the walk goes on to the
// next header.
TEST_P(BothFormats, UnknownCompressionIsReportedUnsupported) {
    WriterMember packed = File(u"packed.bin", "not really packed");
    packed.method = 0x33;
    // RAR 2.0 compression in format 4; algorithm version 1 (RAR 7) in format 5.
    packed.unpackVersion = GetParam() == Format::Rar4 ? 20 : 51;
    const Listing listing = ListArchive(Write(GetParam(), {packed, File(u"after.txt", "ok")}));
    ASSERT_EQ(listing.members.size(), 2u);
    EXPECT_EQ(listing.members[0].extract, Status::Unsupported);
    EXPECT_EQ(listing.members[1].data, "ok");
}

TEST_P(BothFormats, ServiceHeadersAreNotMembers) {
    WriterMember comment(u"CMT", "archive comment");
    comment.service = true;
    // The same service block stands before and after the file, so it must be passed over both at
    // the start of the walk and right before the end of the archive.
    const Listing listing = ListArchive(Write(GetParam(), {comment, File(u"a.txt", "a"), comment}));
    ASSERT_EQ(listing.members.size(), 1u);
    EXPECT_EQ(listing.members[0].name, "a.txt");
    EXPECT_EQ(listing.end, Status::EndOfArchive);
}

// The split is reported twice, in the entry and as the extraction status, and the partial bytes
// present in this volume must not be handed out.
TEST_P(BothFormats, MemberContinuedInAnotherVolumeIsNotUnpacked) {
    WriterMember part = File(u"big.bin", "first part only");
    part.splitAfter = true;
    const Listing listing = ListArchive(Write(GetParam(), {part}));
    ASSERT_EQ(listing.members.size(), 1u);
    EXPECT_TRUE(listing.members[0].entry.splitAfter);
    EXPECT_EQ(listing.members[0].extract, Status::SplitMember);
    EXPECT_TRUE(listing.members[0].data.empty());
}

TEST_P(BothFormats, DamagedDataFailsTheCrcCheck) {
    auto bytes = Write(GetParam(), {File(u"a.txt", "hello world")});
    // The closing block takes 7 bytes in format 4 and 8 in format 5. With a format 4 archive of N
    // bytes it fills N-7 to N-1, so N-8 is the last data byte. Flipping one bit there leaves every
    // header valid and only the data check can notice.
    bytes[bytes.size() - 1 - (GetParam() == Format::Rar4 ? 7 : 8)] ^= 1;  // last data byte
    const Listing listing = ListArchive(bytes);
    ASSERT_EQ(listing.members.size(), 1u);
    EXPECT_EQ(listing.members[0].extract, Status::BadData);
}

TEST_P(BothFormats, DamagedMemberHeaderStopsTheWalk) {
    auto bytes = Write(GetParam(), {File(u"a.txt", "one"), File(u"b.txt", "two")});
    // A header that fails its own check cannot be trusted for its size either, so the position of
    // the next header is unknown. That is why not even the undamaged second member is listed.
    bytes[FirstMemberOffset(GetParam()) + 12] ^= 0x10;  // inside the first member header
    const Listing listing = ListArchive(bytes);
    ASSERT_EQ(listing.open, Status::Ok);
    EXPECT_TRUE(listing.members.empty());
    EXPECT_EQ(listing.end, Status::BadArchive);
}

TEST_P(BothFormats, TruncatedArchiveEndsWithoutInventingData) {
    // Without a closing block the archive ends with the last byte of b.txt, so even the longest
    // cut, one byte short, removes part of that member. With the block, a cut inside it would
    // leave b.txt whole and the expectation below would be wrong.
    const auto whole = Write(GetParam(), {File(u"a.txt", "first"), File(u"b.txt", std::string(500, 'z'))}, false);
    // Every cut keeps the reader inside the bytes it has; the second member
    // is never reported complete.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + cut);
        const Listing listing = ListArchive(bytes);
        // Open may fail for short cuts; the list is then empty and the loop checks nothing. The
        // first member may be complete once the cut lies behind it, so only b.txt is tested.
        for (const ListedMember& m : listing.members) {
            if (m.name == "b.txt") {
                EXPECT_NE(m.extract, Status::Ok) << "cut " << cut;
            }
        }
    }
}

TEST_P(BothFormats, ArchiveBehindAnExecutableStubIsFound) {
    std::vector<uint8_t> bytes = {'M', 'Z'};
    // The filler also covers offset 0x3C, where a program keeps the position of its PE header. It
    // reads 0x90909090 there, far past the end, so the stub has no usable section table and the
    // archive must be found by searching.
    bytes.resize(5000, 0x90);
    const auto archive = Write(GetParam(), {File(u"inside.txt", "sfx")});
    bytes.insert(bytes.end(), archive.begin(), archive.end());
    const Listing listing = ListArchive(bytes);
    ASSERT_EQ(listing.open, Status::Ok);
    ASSERT_EQ(listing.members.size(), 1u);
    EXPECT_EQ(listing.members[0].data, "sfx");
}

// The archiver opens an archive behind any bytes put in front of it, not
// only behind a program's stub, as far as its search reaches.
TEST_P(BothFormats, ArchiveBehindAnyPrefixIsFoundWithinTheSearchLimit) {
    struct Case {
        const char* what;
        std::vector<uint8_t> prefix;
        Status expected;
    };
    // The third prefix holds the first five signature bytes and is followed at once by a full
    // signature: a failed partial match must not swallow the real one. The last prefix puts the
    // archive at kArchiveSearchLimit + 1, one byte further than the search may start a match.
    const std::vector<Case> cases = {
        {"one junk byte", {'x'}, Status::Ok},
        {"a 512-byte stub that is no program", std::vector<uint8_t>(512, 0xCC), Status::Ok},
        {"marks cut short before it", {0x52, 0x61, 0x72, 0x21, 0x1A}, Status::Ok},
        {"past the search limit", std::vector<uint8_t>(kArchiveSearchLimit + 1, 0), Status::NotArchive},
    };
    const auto archive = Write(GetParam(), {File(u"inside.txt", "behind a prefix")});
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.prefix;
        bytes.insert(bytes.end(), archive.begin(), archive.end());
        const Listing listing = ListArchive(bytes);
        EXPECT_EQ(listing.open, c.expected) << c.what;
        // A refused archive has no members to compare, and the ASSERT below would end the whole
        // test.
        if (c.expected != Status::Ok) continue;
        ASSERT_EQ(listing.members.size(), 1u) << c.what;
        EXPECT_EQ(listing.members[0].data, "behind a prefix") << c.what;
    }
}

// A source that only copies: the search then reads into a buffer of its
// own instead of searching the source's bytes in place.
class CopyingSource final : public ByteSource {
public:
    explicit CopyingSource(std::vector<uint8_t> bytes) : inner_(std::move(bytes)) {}
    uint64_t Size() const override { return inner_.Size(); }
    // Only Size and ReadAt are forwarded; whatever else ByteSource offers keeps its base
    // behaviour, which is what sends the search down the copying path.
    size_t ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override { return inner_.ReadAt(offset, buffer, size); }

private:
    MemorySource inner_;
};

// The marks are found at the same place within the search limit (the marks
// must end inside it) whether the search reads the source's own bytes in
// place or a copy of them, and not behind it.
TEST(ArchiveStart, TheSearchFindsTheSameMarksInPlaceAndInACopy) {
    // The lengths 7 and 8 are the full signatures of the two formats, and the limits in the table
    // below depend on them.
    const std::vector<uint8_t> rar4(kRar4Signature, kRar4Signature + 7), rar5(kRar5Signature, kRar5Signature + 8);
    struct Case {
        const char* what;
        uint64_t at;
        const std::vector<uint8_t>* marks;
        std::optional<uint64_t> found;
    };
    // The marks must end no later than offset 1 + kArchiveSearchLimit. Seven bytes starting at 1 +
    // limit - 7 end exactly there and are found; starting one byte later they end at limit + 2 and
    // are not. For the eight bytes of RAR 5 both positions move down by one.
    const Case cases[] = {
        {"at the start", 0, &rar5, 0},
        {"one byte in", 1, &rar4, 1},
        {"ending at the limit", 1 + kArchiveSearchLimit - 7, &rar4, 1 + kArchiveSearchLimit - 7},
        {"RAR 5 ending at the limit", 1 + kArchiveSearchLimit - 8, &rar5, 1 + kArchiveSearchLimit - 8},
        {"one byte past the limit", 1 + kArchiveSearchLimit - 6, &rar4, std::nullopt},
        {"RAR 5 one byte past the limit", 1 + kArchiveSearchLimit - 7, &rar5, std::nullopt},
    };
    for (const Case& c : cases) {
        // Stray first bytes of the marks before them must not hide them.
        std::vector<uint8_t> bytes(kArchiveSearchLimit + 64, 'R');
        // The latest marks end at limit + 2, well within the 64 spare bytes, so it is the limit
        // and not the end of the data that hides them.
        std::copy(c.marks->begin(), c.marks->end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.at));
        MemorySource inPlace(bytes);
        CopyingSource copied(bytes);
        for (ByteSource* source : {static_cast<ByteSource*>(&inPlace), static_cast<ByteSource*>(&copied)}) {
            const auto found = FindArchiveStart(*source);
            // Comparing optionals covers both directions: marks that were missed or found at the
            // wrong place, and marks found where none should be.
            EXPECT_EQ(found ? std::optional<uint64_t>(found->offset) : std::nullopt, c.found)
                << c.what << (source == &inPlace ? ", in place" : ", copied");
        }
    }
}

TEST_P(BothFormats, ArchiveIsLookedForOnlyAfterTheStubsImage) {
    // A PE stub whose one section ends at 1024; an archive inside the
    // section is part of the program, the one after it is the payload.
    std::vector<uint8_t> bytes(1024, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // Offset 0x3C of the DOS header holds the position of the PE header, here 64.
    bytes[0x3C] = 64;
    const uint8_t pe[] = {'P', 'E', 0, 0, 0x64, 0x86, 1, 0};
    std::copy(std::begin(pe), std::end(pe), bytes.begin() + 64);
    // The section table follows the 4-byte PE signature and the 20-byte file header. The optional
    // header size is left at zero, so the table starts directly at 64 + 24 = 88.
    uint8_t* section = bytes.data() + 64 + 24;
    section[16] = 0x00;  // raw size 512
    section[17] = 0x02;
    section[20] = 0x00;  // raw data at 512
    section[21] = 0x02;
    const auto decoy = Write(GetParam(), {File(u"decoy.txt", "inside the program")});
    // Offset 600 lies inside the section, which spans 512 to 1024. The copy does not grow the
    // vector, so the decoy has to fit in the 424 bytes left.
    std::copy(decoy.begin(), decoy.end(), bytes.begin() + 600);
    const auto archive = Write(GetParam(), {File(u"payload.txt", "appended")});
    bytes.insert(bytes.end(), archive.begin(), archive.end());
    const Listing listing = ListArchive(bytes);
    ASSERT_EQ(listing.open, Status::Ok);
    // Finding the decoy would also give one member, so the name and data checks below are what
    // tell the two archives apart.
    ASSERT_EQ(listing.members.size(), 1u);
    EXPECT_EQ(listing.members[0].name, "payload.txt");
    EXPECT_EQ(listing.members[0].data, "appended");
}

// The lambda names the runs Rar4 and Rar5 in the test output, where gtest would otherwise number
// them.
INSTANTIATE_TEST_SUITE_P(Rundak, BothFormats, ::testing::Values(Format::Rar4, Format::Rar5),
                         [](const auto& info) { return info.param == Format::Rar4 ? "Rar4" : "Rar5"; });

TEST(ArchiveOpen, RejectsWhatIsNoRarArchive) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Status expected;
    };
    // The two refusals mean different things: NotArchive when no signature is found, BadArchive
    // when a complete signature is there but no header follows it. Three signature bytes behind MZ
    // do not count as a signature.
    const std::vector<Case> cases = {
        {"empty", {}, Status::NotArchive},
        {"text", {'h', 'e', 'l', 'l', 'o'}, Status::NotArchive},
        {"signature only", {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00}, Status::BadArchive},
        {"executable without archive", {'M', 'Z', 0, 0, 0x52, 0x61, 0x72}, Status::NotArchive},
        {"format 5 signature only", {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00}, Status::BadArchive},
    };
    for (const Case& c : cases) EXPECT_EQ(ListArchive(c.bytes).open, c.expected) << c.what;
}

TEST(ArchiveOpen, Rar4WithEncryptedHeadersCannotBeRead) {
    auto bytes = WriteRar4({File(u"a.txt", "a")});
    // Main header flag "headers encrypted", CRC recomputed.
    bytes[7 + 3] |= 0x80;
    // The signature takes 7 bytes. The main header behind it starts with its 2-byte CRC at 7 and
    // 8, then the type at 9 and the flags from 10. The check value is the low half of a CRC-32
    // over the 11 bytes after the CRC field, stored low byte first. Without this update the header
    // would count as damaged and the Encrypted answer would never be reached.
    const uint32_t crc = Crc32(bytes.data() + 9, 11) & 0xFFFF;
    bytes[7] = uint8_t(crc);
    bytes[8] = uint8_t(crc >> 8);
    EXPECT_EQ(ListArchive(bytes).open, Status::Encrypted);
}

// The entry marks such a name as raw, and the listing still gives it with forward slashes like any
// other name.
TEST(Rar4Names, PlainNamesUseBackslashesInTheArchive) {
    WriterMember m = File(u"dir/sub/file.txt", "data");
    m.unicodeName = false;
    const Listing listing = ListArchive(WriteRar4({m}));
    ASSERT_EQ(listing.members.size(), 1u);
    EXPECT_EQ(listing.members[0].name, "dir/sub/file.txt");
    EXPECT_TRUE(listing.members[0].entry.nameIsRaw);
}

}  // namespace
}  // namespace rundak::testing

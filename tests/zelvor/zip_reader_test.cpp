/*
 * Builds ZIP archives in memory with ZipWriter and checks how the core reads their directory,
 * unpacks their members and matches names. Bytes views an archive string as a MemorySource,
 * ReadZipDirectory turns that into entries and a status, and MemberExtractor sends each entry's
 * data to a StringSink. UnpackAll runs this whole path with one extractor for all members of an
 * archive, so what one member leaves behind can show in the next. The source and the spans own
 * nothing, so the archive string has to outlive them.
 */
#include "outside/zelvor/core/member_extractor.h"
#include "outside/zelvor/core/name_pattern.h"
#include "outside/zelvor/core/zip_directory.h"
#include "tests/zelvor/zip_writer.h"

#include <gtest/gtest.h>

#include <span>

using namespace veltrane::zelvor;
using veltrane::testing::ZipMemberSpec;
using veltrane::testing::ZipWriter;

namespace {

// The largest output allowed for one member, 1 MiB; cases above and below it are sized from this
// value.
constexpr uint64_t kCap = 1 << 20;

class StringSink final : public OutputSink {
public:
    // Data may arrive in several pieces, so each is appended. Accepting everything means that no
    // failure seen in these tests comes from the sink.
    bool Write(std::span<const uint8_t> bytes) override {
        data.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    }
    std::string data;
};

// Data holds what reached the sink even when the status is a failure, so tests can check how much
// a bad member produced.
struct Unpacked {
    std::string name;
    MemberStatus status;
    std::string data;
};

// The span points into the string, which must live as long as any source made from it.
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// The source is gone when this returns, and some callers pass a temporary string, so the resulting
// directory must not refer back to the archive bytes.
ZipDirectory Directory(const std::string& archive, uint32_t maxEntries = 1000) {
    return ReadZipDirectory(MemorySource(Bytes(archive)), maxEntries);
}

std::vector<Unpacked> UnpackAll(const std::string& archive, uint64_t cap = kCap) {
    const MemorySource source(Bytes(archive));
    const auto directory = ReadZipDirectory(source, 1000);
    // An ASSERT would not compile in a function that returns a value, so a bad directory is only
    // recorded here. Tests that index the result after an expected success check its size first
    // where it matters.
    EXPECT_EQ(directory.status, DirectoryStatus::Ok);
    // One extractor serves the whole archive: recognizing members that share bytes needs a memory
    // of the earlier ones.
    MemberExtractor extractor(source, directory);
    std::vector<Unpacked> result;
    for (const auto& entry : directory.entries) {
        StringSink sink;
        const auto status = extractor.Extract(entry, sink, cap);
        // The extractor's own count must restart with each member and match what the sink
        // received, also after a failure.
        EXPECT_EQ(sink.data.size(), extractor.written());
        EXPECT_LE(sink.data.size(), cap);
        result.push_back({entry.rawName, status, sink.data});
    }
    return result;
}

std::string Text(size_t size, char seed) {
    std::string s(size, '\0');
    // Gives data that is the same on every run yet not a single repeated byte: for seed 'a', index
    // 1 adds 7 and gives 'h', while index 9 adds 63 % 61 = 2 and gives 'c'. The pattern starts
    // over after 13 * 61 = 793 bytes, so longer texts compress well.
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + (i * 7 + i / 13) % 61);
    return s;
}

struct RoundTripCase {
    const char* label;
    ZipMemberSpec member;
    bool zip64End;
    std::string prefix;
    std::string comment;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, UnpacksTheMemberExactly) {
    const auto& c = GetParam();
    ZipWriter writer;
    // The second member shows that reading goes on at the right place after the first, whatever
    // its form. Prefix and comment put foreign bytes before and after the archive.
    writer.Add(c.member).AddStored("second.txt", "after").Prefix(c.prefix).Comment(c.comment);
    if (c.zip64End) writer.Zip64EndRecords();
    const auto unpacked = UnpackAll(writer.Build());
    ASSERT_EQ(unpacked.size(), 2u);
    EXPECT_EQ(unpacked[0].name, c.member.name);
    EXPECT_EQ(unpacked[0].status, MemberStatus::Ok);
    EXPECT_EQ(unpacked[0].data, c.member.data);
    EXPECT_EQ(unpacked[1].status, MemberStatus::Ok);
    EXPECT_EQ(unpacked[1].data, "after");
}

// The fake signature case passes an explicit length of 10, one more than the visible text, so the
// comment ends with a zero byte. Ten bytes cannot hold a 22-byte end record, so a search from the
// end has to go on to the real one.
INSTANTIATE_TEST_SUITE_P(
    Members, RoundTrip,
    ::testing::Values(
        RoundTripCase{"stored", {.name = "a.txt", .data = "hello"}, false, "", ""},
        RoundTripCase{"deflated", {.name = "dir/b.bin", .data = Text(300000, 'a'), .deflate = true}, false, "", ""},
        RoundTripCase{"empty", {.name = "empty.txt", .data = ""}, false, "", ""},
        RoundTripCase{"emptyDeflated", {.name = "e", .data = "", .deflate = true}, false, "", ""},
        RoundTripCase{"zip64Member", {.name = "big.bin", .data = Text(5000, 'k'), .deflate = true, .zip64 = true},
                      false, "", ""},
        RoundTripCase{"zip64EndRecords", {.name = "x", .data = "z64", .zip64 = true}, true, "", ""},
        RoundTripCase{"selfExtractorPrefix", {.name = "p.txt", .data = "prefixed"}, false,
                      std::string(5000, 'M'), ""},
        RoundTripCase{"prefixAndZip64End", {.name = "q", .data = "both"}, true, "MZ....", ""},
        RoundTripCase{"commentWithFakeEndSignature", {.name = "c", .data = "comment"}, false, "",
                      std::string("PK\x05\x06 fake", 10)}),
    [](const auto& info) { return std::string(info.param.label); });

// Each case puts one faulty member before a good one and checks the status of the first, the
// amount it produced, and that the second still unpacks.
TEST(ZipMembers, RefusesWhatCannotBeUnpackedFaithfully) {
    struct Case {
        const char* label;
        ZipMemberSpec member;
        MemberStatus expected;
    };
    const Case cases[] = {
        {"badCrc", {.name = "crc", .data = "payload", .crc = 0x12345678}, MemberStatus::BadCrc},
        {"badCrcDeflated", {.name = "crc2", .data = Text(9000, 'c'), .deflate = true, .crc = 1}, MemberStatus::BadCrc},
        {"encrypted", {.name = "secret", .data = "xxxxxxxxxxxx", .flags = 1}, MemberStatus::Encrypted},
        {"aes", {.name = "aes", .data = "xxxx", .method = uint16_t{99}}, MemberStatus::Encrypted},
        {"bzip2", {.name = "bz", .data = "BZh9", .method = uint16_t{12}}, MemberStatus::UnsupportedMethod},
        {"storedSizeMismatch", {.name = "s", .data = "abcdef", .declaredSize = 3}, MemberStatus::DataError},
        {"inflatesPastDeclaredSize", {.name = "bomb", .data = std::string(4 << 20, '\0'), .deflate = true,
                                      .declaredSize = 1000}, MemberStatus::DataError},
        {"inflatesShortOfDeclaredSize", {.name = "short", .data = "abc", .deflate = true, .declaredSize = 10},
         MemberStatus::DataError},
        // The cap bounds what a member produces, not what it declares: one
        // declaring more than the cap but holding a byte is unpacked (and its
        // size found wrong); one producing more stops at the cap.
        {"declaredAboveCap", {.name = "huge", .data = "x", .declaredSize = kCap + 1}, MemberStatus::DataError},
        {"honestBombAboveCap", {.name = "zeros", .data = std::string(3 << 20, '\0'), .deflate = true},
         MemberStatus::TooLarge},
        {"storedAboveCap", {.name = "stored", .data = std::string(kCap + 1, 's')}, MemberStatus::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The next member is deflated: nothing the bad one left behind may reach it.
        const auto unpacked = UnpackAll(ZipWriter().Add(c.member).AddDeflated("next", "ok").Build());
        ASSERT_EQ(unpacked.size(), 2u);
        EXPECT_EQ(unpacked[0].status, c.expected);
        // These two are refused before any data is produced; the other failures may show only
        // after part of the output has been written.
        if (c.expected == MemberStatus::Encrypted || c.expected == MemberStatus::UnsupportedMethod) {
            EXPECT_TRUE(unpacked[0].data.empty());
        }
        EXPECT_LE(unpacked[0].data.size(), kCap);
        // Set only in cases that override the size. For the bomb of 4 MiB declared as 1000 bytes,
        // at most 1000 may reach the sink.
        if (c.member.declaredSize) {
            EXPECT_LE(unpacked[0].data.size(), *c.member.declaredSize);
        }
        // One bad member never spoils the next.
        EXPECT_EQ(unpacked[1].status, MemberStatus::Ok);
        EXPECT_EQ(unpacked[1].data, "ok");
    }
}

TEST(ZipMembers, MembersSharingBytesAreUnpackedOnce) {
    // The overlapping-member bomb: one compressed kernel listed many times.
    ZipWriter writer;
    writer.AddDeflated("kernel", std::string(512 << 10, 'A'));
    // All 200 entries point at the data of member 0; unpacking each would turn 512 KiB into about
    // 100 MiB.
    for (int i = 0; i < 200; ++i) writer.AddAlias("copy" + std::to_string(i), 0);
    const auto unpacked = UnpackAll(writer.Build());
    ASSERT_EQ(unpacked.size(), 201u);
    uint64_t total = 0;
    for (const auto& u : unpacked) total += u.data.size();
    EXPECT_EQ(unpacked[0].status, MemberStatus::Ok);
    EXPECT_EQ(total, 512u << 10);
    // The aliases fail although their data is intact: the bytes have already been used by the
    // first entry.
    for (size_t i = 1; i < unpacked.size(); ++i) EXPECT_EQ(unpacked[i].status, MemberStatus::Overlapping);
}

TEST(ZipDirectoryReader, CapsTheNumberOfMembers) {
    ZipWriter writer;
    for (int i = 0; i < 20000; ++i) writer.AddStored("e" + std::to_string(i), "");
    const auto archive = writer.Build();
    const auto capped = Directory(archive, 10000);
    EXPECT_EQ(capped.status, DirectoryStatus::Ok);
    // Reaching the cap is no error. The status stays Ok and only this flag tells that entries are
    // missing.
    EXPECT_TRUE(capped.entriesCapped);
    EXPECT_EQ(capped.entries.size(), 10000u);
    const auto all = Directory(archive, 30000);
    EXPECT_FALSE(all.entriesCapped);
    EXPECT_EQ(all.entries.size(), 20000u);
}

TEST(ZipDirectoryReader, ReadsNamesFlagsAndZip64Sizes) {
    const auto directory =
        Directory(ZipWriter()
                      .Add({.name = "caf\xc3\xa9/", .data = "", .flags = 0x0800})
                      .Add({.name = "z", .data = "1234", .zip64 = true})
                      .Zip64EndRecords()
                      .Build());
    ASSERT_EQ(directory.status, DirectoryStatus::Ok);
    ASSERT_EQ(directory.entries.size(), 2u);
    // The UTF-8 mark comes from flag 0x0800, and the folder is recognized by the slash at the end
    // of its name.
    EXPECT_TRUE(directory.entries[0].utf8Name);
    EXPECT_TRUE(directory.entries[0].IsDirectory());
    // The member is stored, so both sizes are the 4 bytes of "1234", although they are given in
    // ZIP64 form.
    EXPECT_EQ(directory.entries[1].uncompressedSize, 4u);
    EXPECT_EQ(directory.entries[1].compressedSize, 4u);
    EXPECT_FALSE(directory.entries[1].IsDirectory());
}

TEST(ZipDirectoryReader, NoArchiveIsNotMistakenForOne) {
    // Covers nothing at all, a text shorter than a signature, zeros, and another archive format.
    // The Rar text needs its explicit length because it contains a zero byte, at which a plain C
    // string would end.
    for (const std::string& bytes : {std::string(), std::string("PK"), std::string(100, '\0'),
                                    std::string("Rar!\x1a\x07\x00", 7) + std::string(200, 'r')}) {
        EXPECT_EQ(Directory(bytes).status, DirectoryStatus::NotZip);
    }
}

TEST(ZipDirectoryReader, EveryTruncationIsHandled) {
    const auto archive = ZipWriter()
                             .AddDeflated("one.txt", Text(3000, 'a'))
                             .AddStored("two.txt", "second member")
                             .Add({.name = "three", .data = "z", .zip64 = true})
                             .Build();
    // Goes through every length from 0 to one byte short of the whole, so each field of each
    // record is cut somewhere.
    for (size_t length = 0; length < archive.size(); ++length) {
        const std::string cut = archive.substr(0, length);
        const MemorySource source(Bytes(cut));
        const auto directory = ReadZipDirectory(source, 100);
        if (directory.status != DirectoryStatus::Ok) continue;
        // A cut that still ends in a well-formed end record (impossible here
        // unless the cut is the whole file) would have to unpack correctly.
        ADD_FAILURE() << "a truncated archive read as whole at length " << length;
    }
}

TEST(ZipDirectoryReader, CorruptedHeadersAreReported) {
    const auto archive = ZipWriter().AddStored("a", "alpha").AddStored("b", "beta").Build();
    {
        std::string broken = archive;
        // Local headers are not examined while the directory is read: UnpackAll still expects
        // status Ok there, and the fault appears only when this member is extracted.
        broken[0] = 'X';  // first local header signature
        const auto unpacked = UnpackAll(broken);
        EXPECT_EQ(unpacked[0].status, MemberStatus::BadLocalHeader);
        EXPECT_EQ(unpacked[1].status, MemberStatus::Ok);
    }
    {
        std::string broken = archive;
        const size_t central = broken.find("PK\x01\x02");
        ASSERT_NE(central, std::string::npos);
        // This changes the third byte of the signature of the first directory entry, so here the
        // directory itself fails rather than one member.
        broken[central + 2] = 9;
        EXPECT_EQ(Directory(broken).status, DirectoryStatus::Damaged);
    }
    {
        // The first member's compressed size reaching into the directory.
        std::string broken = archive;
        const size_t central = broken.find("PK\x01\x02");
        // Byte 20 of a directory entry is the low byte of the compressed size, so the 5 bytes of
        // "alpha" are declared as 64.
        broken[central + 20] = '\x40';
        const auto unpacked = UnpackAll(broken);
        EXPECT_NE(unpacked[0].status, MemberStatus::Ok);
    }
    {
        // A directory offset past the end of the file.
        std::string broken = archive;
        const size_t end = broken.rfind("PK\x05\x06");
        // The directory offset takes bytes 16 to 19 of the end record, lowest first. Setting the
        // highest to 0x7f gives an offset of about 2 GiB.
        broken[end + 19] = '\x7f';
        EXPECT_EQ(Directory(broken).status, DirectoryStatus::Truncated);
    }
}

// Whatever follows or replaces the end of an archive, its members are found
// or the archive is reported as not readable: never an empty archive.
struct HiddenArchiveCase {
    const char* label;
    std::string bytes;
    DirectoryStatus status;
    // The number of entries expected, which is 0 for every case that is not Ok.
    size_t members;
};

std::vector<HiddenArchiveCase> HiddenArchiveCases() {
    // The signature and 18 zero bytes form a complete 22-byte end record with no members. Alone it
    // is a valid empty archive; after other bytes it must not be believed.
    const std::string emptyEnd = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    const std::string archive = ZipWriter().AddDeflated("test.com", Text(2000, 'x')).Build();
    std::string lyingComment = archive;
    lyingComment[lyingComment.size() - 2] = '\x40';  // a comment of 64 bytes that is not there
    const std::string inner = ZipWriter().AddStored("inner.txt", "inner").Build();
    // The inner archive is stored uncompressed, so its own end record stands unchanged inside the
    // outer one. Cut right after it, the file ends in a perfect end record that belongs to the
    // inner archive, and the reader must not list inner.txt.
    const std::string outer = ZipWriter().AddStored("inner.zip", inner).AddDeflated("after", Text(500, 'y')).Build();
    auto repeated = [](const std::string& text, size_t times) {
        std::string out;
        for (size_t i = 0; i < times; ++i) out += text;
        return out;
    };
    // An end record lies at most 22 + 65535 = 65557 bytes before the end of a file, its comment
    // being limited to 65535. 200 stray records take 4400 bytes, so the real one is within that
    // range; 3000 take 66000 and push it out, and the result must then be Damaged rather than an
    // empty archive.
    return {
        {"anEmptyArchive", emptyEnd, DirectoryStatus::Ok, 0},
        {"oneStrayEndRecord", archive + emptyEnd, DirectoryStatus::Ok, 1},
        {"sixteenStrayEndRecords", archive + repeated(emptyEnd, 16), DirectoryStatus::Ok, 1},
        {"twoHundredStrayEndRecords", archive + repeated(emptyEnd, 200), DirectoryStatus::Ok, 1},
        {"strayEndRecordsPastTheTail", archive + repeated(emptyEnd, 3000), DirectoryStatus::Damaged, 0},
        {"anEmptyEndRecordAfterOtherBytes", Text(100, 'r') + emptyEnd, DirectoryStatus::Damaged, 0},
        {"aCommentLengthThatLies", lyingComment, DirectoryStatus::Ok, 1},
        {"cutBeforeItsDirectory", archive.substr(0, archive.size() / 2), DirectoryStatus::Truncated, 0},
        {"cutAfterAStoredArchive", outer.substr(0, outer.find(inner) + inner.size()), DirectoryStatus::Truncated, 0},
    };
}

TEST(ZipDirectoryReader, StrayOrMissingEndRecordsNeverHideTheMembers) {
    for (const auto& c : HiddenArchiveCases()) {
        const auto directory = Directory(c.bytes);
        EXPECT_EQ(directory.status, c.status) << c.label;
        EXPECT_EQ(directory.entries.size(), c.members) << c.label;
    }
}

TEST(NamePatterns, MatchLikeTheUnzipNameLists) {
    // The cases keep only a pointer to its characters, so the string has to exist as long as they
    // do.
    static const std::string longName(200, 'a');
    struct Case {
        const char* pattern;
        const char* name;
        bool ignoreCase;
        bool matches;
    };
    // A star also matches slashes, so *.txt finds files in folders. The pattern with six stars
    // against 200 letters without a final b has a vast number of ways to fail, which a matcher
    // that tries them all would not get through in reasonable time.
    const Case cases[] = {
        {"*", "anything/at/all", false, true},
        {"*.txt", "dir/readme.txt", false, true},
        {"*.txt", "readme.TXT", false, false},
        {"*.txt", "readme.TXT", true, true},
        {"a?c", "abc", false, true},
        {"a?c", "ac", false, false},
        {"___sdata", "___sdata", false, true},
        {"___sdata", "___sdata2", false, false},
        {"*a*a*a*a*a*b", longName.c_str(), false, false},
        {"", "", false, true},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesPattern(c.pattern, c.name, c.ignoreCase), c.matches) << c.pattern;
    // The first list includes and the second excludes. An empty include list picks every name, one
    // match in a filled list is enough, and a match in the exclude list rules the name out.
    EXPECT_TRUE(IsPicked("x.exe", {}, {}, false));
    EXPECT_FALSE(IsPicked("x.exe", {}, {"*.exe"}, false));
    EXPECT_FALSE(IsPicked("x.exe", {"*.dll"}, {}, false));
    EXPECT_TRUE(IsPicked("x.dll", {"*.exe", "*.dll"}, {"y*"}, false));
}

}  // namespace

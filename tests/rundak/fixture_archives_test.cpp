// Real RAR 4 archives made by the RAR archiver, with their published contents.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/rundak/archive_listing.h"
#include "tests/rundak/md5.h"

namespace rundak::testing {
namespace {

// Unpacks real archives from the RUNDAK_FIXTURES folder and compares the results with fixed sizes,
// MD5 digests, folder names and status codes. Each test first asserts that the folder exists, so
// missing archives make it fail instead of passing unnoticed. FixturePath then builds the path,
// ReadFileBytes loads the archive and ListArchive turns the bytes into a Listing, whose statuses
// and members the checks read. The tests share no state and can run in any order.
std::string FixturePath(const std::string& name) { return std::string(RUNDAK_FIXTURES) + "/" + name; }

bool FixturesPresent() { return std::filesystem::is_directory(RUNDAK_FIXTURES); }

// One row per member, not per archive: an archive with two rows is read and unpacked once for
// each. The size is that of the unpacked data.
struct ExpectedFile {
    const char* archive;
    const char* member;
    size_t size;
    const char* md5;
};

class FixtureFileTest : public ::testing::TestWithParam<ExpectedFile> {};

TEST_P(FixtureFileTest, UnpacksMemberWithPublishedDigest) {
    ASSERT_TRUE(FixturesPresent()) << RUNDAK_FIXTURES << " is missing: the real archives are part of this test";
    const ExpectedFile& expected = GetParam();
    const Listing listing = ListArchive(ReadFileBytes(FixturePath(expected.archive)));
    ASSERT_EQ(listing.open, Status::Ok);
    EXPECT_EQ(listing.end, Status::EndOfArchive);
    // Stays null when no name matches, and the assertion after the loop then ends the test before
    // the pointer is used. It points into listing.members, so the listing has to outlive it.
    const ListedMember* found = nullptr;
    for (const ListedMember& m : listing.members)
        if (m.name == expected.member) found = &m;
    ASSERT_NE(found, nullptr) << expected.member;
    EXPECT_EQ(found->extract, Status::Ok) << StatusName(found->extract);
    EXPECT_EQ(found->data.size(), expected.size);
    EXPECT_EQ(Md5Hex(found->data), expected.md5);
    EXPECT_FALSE(found->entry.isDirectory);
}

// The last row spells its member name as UTF-8 bytes, so the comparison does not depend on the
// encoding of this source.
INSTANTIATE_TEST_SUITE_P(
    Published, FixtureFileTest,
    ::testing::Values(
        ExpectedFile{"lz-jpeg-text.rar", "testContent/hello.txt", 40, "8f69c16308dee631deaa868836bf6bf6"},
        ExpectedFile{"lz-jpeg-text.rar", "testContent/pug.jpg", 34830, "47f42324c6d113838506452c28679495"},
        ExpectedFile{"stored-folders.rar", "example/foo/bar.txt", 6, "3858f62230ac3c915f300c664312c63f"},
        ExpectedFile{"stored-folders.rar", "example/hoge.txt", 8, "329435e5e66be809a656af105f42401e"},
        ExpectedFile{"stored-cp932-names.rar",
                     "\xE3\x83\x87\xE3\x82\xA3\xE3\x83\xAC\xE3\x82\xAF\xE3\x83\x88\xE3\x83\xAA/"
                     "\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88\xE3\x83\x95\xE3\x82\xA1"
                     "\xE3\x82\xA4\xE3\x83\xAB.txt",
                     41, "6727a7a3fddcf5b05c952f1d787a6a58"}));

TEST(FixtureArchives, ListsFoldersAsDirectoriesWithoutData) {
    ASSERT_TRUE(FixturesPresent()) << RUNDAK_FIXTURES << " is missing: the real archives are part of this test";
    const Listing listing = ListArchive(ReadFileBytes(FixturePath("stored-folders.rar")));
    ASSERT_EQ(listing.open, Status::Ok);
    std::vector<std::string> folders;
    for (const ListedMember& m : listing.members) {
        if (!m.entry.isDirectory) continue;
        folders.push_back(m.name);
        EXPECT_TRUE(m.entry.attributes & 0x10) << m.name;
        EXPECT_EQ(m.extract, Status::Ok);
        EXPECT_TRUE(m.data.empty());
    }
    // Comparing vectors checks the order too: the two subfolders are listed before their parent.
    EXPECT_EQ(folders, (std::vector<std::string>{"example/empty", "example/foo", "example"}));
}

TEST(FixtureArchives, ArchiveWithEncryptedHeadersIsNotOpened) {
    ASSERT_TRUE(FixturesPresent()) << RUNDAK_FIXTURES << " is missing: the real archives are part of this test";
    // This archive encrypts its headers too: without the password not even
    // the names can be read.
    EXPECT_EQ(ListArchive(ReadFileBytes(FixturePath("encrypted.rar"))).open, Status::Encrypted);
}

TEST(FixtureArchives, CompressedMemberWithDamagedDataFailsItsCheck) {
    ASSERT_TRUE(FixturesPresent()) << RUNDAK_FIXTURES << " is missing: the real archives are part of this test";
    std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("lz-jpeg-text.rar"));
    const Listing clean = ListArchive(bytes, false);
    // Both members are indexed below, so any other count has to stop the test here.
    ASSERT_EQ(clean.members.size(), 2u);
    const MemberEntry& jpeg = clean.members[1].entry;
    // Damage bytes throughout the packed data, one archive per position.
    for (uint64_t at = jpeg.dataOffset + 100; at < jpeg.dataOffset + jpeg.packedSize; at += 4001) {
        // Each round starts from the intact bytes, so exactly one byte differs; XOR with a
        // non-zero value changes it whatever it was.
        std::vector<uint8_t> damaged = bytes;
        damaged[at] ^= 0x5A;
        const Listing listing = ListArchive(damaged);
        ASSERT_EQ(listing.members.size(), 2u);
        EXPECT_NE(listing.members[1].extract, Status::Ok) << "offset " << at;
        // The damage lies within the second member's packed data, so the first must still unpack.
        EXPECT_EQ(listing.members[0].extract, Status::Ok);
    }
}

}  // namespace
}  // namespace rundak::testing

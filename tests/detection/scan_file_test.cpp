// The engine's file layer and CryptoAPI hashing on real files: executable
// sections of hand-built 32-bit and 64-bit programs hash to the MD5 that an
// independent computation gives over the same bytes.
#include "engine/database/byte_pattern_list.h"
#include "engine/detection/pe_sections.h"
#include "engine/detection/scan_file.h"
#include "engine/detection/section_hasher.h"
#include "tests/detection/md5_reference.h"
#include "tests/detection/pe_image_builder.h"
#include "tests/support/message_box_finder.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <thread>

using namespace veltrane::engine;
using namespace veltrane::testing;

namespace {

std::string AsText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class ScanFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files_.StartFileAccess());
        files_.PrepareSectorBuffer(folder_.wpath());
        ASSERT_TRUE(hasher_.StartCryptography(false));
    }

    // Path of a file written with the bytes.
    std::wstring Write(const std::wstring& name, const std::vector<uint8_t>& bytes) {
        return folder_.WriteFile(name, AsText(bytes)).wstring();
    }

    // (position, size, CryptoAPI digest or "failed") of every executable section.
    std::vector<std::string> HashExecutableSections(const std::wstring& path) {
        std::vector<std::string> digests;
        if (!files_.OpenScanFile(path)) return {"cannot open"};
        const uint64_t size = *files_.GetOpenFileSize();
        PeSectionWalker walker(files_);
        if (!walker.IsPortableExecutable(size)) return {"no executable"};
        const uint32_t count = walker.GetSectionCount();
        for (uint32_t i = 0; i < count; ++i) {
            if (!walker.ReadExecutableSection()) continue;
            digests.push_back(hasher_.HashSection(files_, walker.SectionDataPos(), walker.SectionDataSize())
                                  ? hasher_.DigestText()
                                  : "failed");
        }
        files_.CloseScanFile();
        return digests;
    }

    TempFolder folder_;
    ScanFileAccess files_;
    SectionHasher hasher_;
};

std::vector<uint8_t> Slice(const std::vector<uint8_t>& image, uint32_t position, uint32_t size) {
    return {image.begin() + position, image.begin() + position + size};
}

class BothLayouts : public ScanFileTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BothLayouts, ExecutableSectionsHashToTheIndependentMd5) {
    PeImageLayout layout;
    layout.pe32Plus = GetParam();
    layout.sections = {
        Section(".text", kCodeSection, SampleBytes(10000, 1)),                    // spans three sectors
        Section(".data", kDataSection, SampleBytes(3000, 2)),                     // not executable
        Section(".mid", kCodeSection, SampleBytes(700, 3), 0x7123),              // starts and ends inside one sector
        Section(".big", kCodeSection, SampleBytes(17 * 1024 * 1024 + 5, 4), 0x9011),  // more than one read block
        Section(".tail", kCodeSection, SampleBytes(1234, 5)),                     // ends in the file's partial last sector
    };
    const auto image = BuildPeImage(layout);
    ASSERT_NE(image.size() % 4096, 0u);
    const auto path = Write(GetParam() ? L"pe64.exe" : L"pe32.exe", image);

    std::vector<std::string> expected;
    for (const auto& section : layout.sections) {
        if (!(section.characteristics & kSectionExecutable)) continue;
        const auto pointer = section.rawPointer;
        // Find the slice where the builder put it: the section data is unique.
        const auto at = std::search(image.begin(), image.end(), section.data.begin(), section.data.end());
        ASSERT_NE(at, image.end());
        if (pointer) {
            EXPECT_EQ(static_cast<uint32_t>(at - image.begin()), *pointer);
        }
        expected.push_back(Md5Hex(Slice(image, static_cast<uint32_t>(at - image.begin()),
                                        static_cast<uint32_t>(section.data.size()))));
    }
    EXPECT_EQ(HashExecutableSections(path), expected);
}

INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, BothLayouts, ::testing::Values(false, true));

// The walk passes over a section whose data runs past the end of the file;
// handed one all the same, the hasher fails instead of padding it.
TEST_F(ScanFileTest, SectionRunningPastTheFileEndIsNeverHashed) {
    PeImageLayout layout;
    layout.sections = {Section(".text", kCodeSection, SampleBytes(5000, 6))};
    auto image = BuildPeImage(layout);
    const auto sectionPos = static_cast<uint32_t>(image.size() - 5000);
    image.resize(image.size() - 100);  // the last 100 bytes of the section are missing
    const auto path = Write(L"cut.exe", image);
    EXPECT_TRUE(HashExecutableSections(path).empty());
    ASSERT_TRUE(files_.OpenScanFile(path));
    EXPECT_FALSE(hasher_.HashSection(files_, sectionPos, 5000));
    EXPECT_TRUE(hasher_.HashSection(files_, sectionPos, 4900));
}

// A small file whose table lists 65,535 entries costs the system reads of a
// file listing one: the walk stops where the file ends, and a view past the
// end, once a read found it, is answered without a read.
TEST_F(ScanFileTest, EntriesListedPastTheEndCostNoReads) {
    PeImageLayout layout;
    layout.sections = {Section(".text", kCodeSection, SampleBytes(200, 5))};
    const auto one = Write(L"one.exe", BuildPeImage(layout));
    layout.sectionCount = 65535;
    const auto listed = Write(L"listed.exe", BuildPeImage(layout));

    const auto readsOfScan = [&](const std::wstring& path) {
        const uint64_t before = files_.SystemReads();
        EXPECT_EQ(HashExecutableSections(path).size(), 1u);
        return files_.SystemReads() - before;
    };
    EXPECT_EQ(readsOfScan(listed), readsOfScan(one));

    ASSERT_TRUE(files_.OpenScanFile(listed));
    EXPECT_FALSE(files_.View(0, 64).empty());  // one read, which reaches the end
    const uint64_t atEnd = files_.SystemReads();
    for (uint64_t position = 0x1000; position < 0x1000 + 1000 * 40; position += 40)
        EXPECT_TRUE(files_.View(position, 40).empty());
    EXPECT_EQ(files_.SystemReads(), atEnd);
    EXPECT_FALSE(files_.ReadFailed());
}

TEST_F(ScanFileTest, HashOfAnEmptySectionIsNeverComputed) {
    const auto path = Write(L"some.bin", SampleBytes(100, 7));
    ASSERT_TRUE(files_.OpenScanFile(path));
    EXPECT_FALSE(hasher_.HashSection(files_, 10, 0));
    EXPECT_TRUE(hasher_.HashSection(files_, 10, 90));
    EXPECT_EQ(hasher_.DigestText(), Md5Hex(Slice(SampleBytes(100, 7), 10, 90)));
}

// The scan file is shared: a file another program holds open (and lets
// others read) is scanned, and while it is scanned that program may still
// open it. Only a holder that denies reading keeps the scan out.
TEST_F(ScanFileTest, ScanFileIsSharedWithOtherPrograms) {
    const auto path = Write(L"held.bin", SampleBytes(100, 8));
    {
        HANDLE other = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(files_.OpenScanFile(path));
        files_.CloseScanFile();
        CloseHandle(other);
    }
    {
        HANDLE denying = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(denying, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(files_.OpenScanFile(path));
        EXPECT_FALSE(files_.OpenFoundNoFile());
        CloseHandle(denying);
    }
    ASSERT_TRUE(files_.OpenScanFile(path));
    HANDLE second = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    EXPECT_EQ(files_.GetOpenFileSize(), 100u);
    EXPECT_TRUE(files_.CloseScanFile());
    EXPECT_FALSE(files_.CloseScanFile());
    EXPECT_FALSE(files_.OpenScanFile(folder_.wpath() + L"\\missing.bin"));
    EXPECT_TRUE(files_.OpenFoundNoFile());
}

TEST_F(ScanFileTest, SectorAlignmentIsAtLeast4096) {
    EXPECT_GE(files_.SectorSize(), 4096u);
    files_.PrepareSectorBuffer(L"\\\\server\\share\\x");
    EXPECT_EQ(files_.SectorSize(), 4096u);
    files_.PrepareSectorBuffer(L"Q:\\no such drive");
    EXPECT_EQ(files_.SectorSize(), 4096u);
}

struct PatternSizeCase {
    size_t size;
    bool tested;
};

class PatternTestSizes : public ScanFileTest, public ::testing::WithParamInterface<PatternSizeCase> {};

TEST_P(PatternTestSizes, OnlyFilesOf8To32768BytesAreSearched) {
    const std::string marker = "MARKER-8";
    std::vector<uint8_t> bytes(GetParam().size, 'z');
    // The marker at the file's end (or as much of it as fits).
    const size_t take = std::min(marker.size(), bytes.size());
    std::copy(marker.begin(), marker.begin() + take, bytes.end() - take);
    const auto path = Write(L"sized.bin", bytes);
    const BytePatternMatcher patterns({BytePattern{{marker.begin(), marker.end()}, "Marker.Pattern"}});
    ASSERT_TRUE(files_.OpenScanFile(path));
    const uint64_t size = *files_.GetOpenFileSize();
    EXPECT_EQ(files_.BytePatternTest(static_cast<uint32_t>(size >> 32), static_cast<uint32_t>(size), patterns)
                  .has_value(),
              GetParam().tested);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PatternTestSizes,
                         ::testing::Values(PatternSizeCase{7, false}, PatternSizeCase{8, true},
                                           PatternSizeCase{32768, true}, PatternSizeCase{32769, false}));

TEST_F(ScanFileTest, PatternIsSoughtOnlyInTheFileItself) {
    const BytePatternMatcher patterns({BytePattern{{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, "Letters.Pattern"}});
    // A large file leaves the pattern in the read buffer...
    std::vector<uint8_t> big(40000, 0);
    std::copy_n("ABCDEFGH", 8, big.begin() + 200);
    ASSERT_TRUE(files_.OpenScanFile(Write(L"big.bin", big)));
    ASSERT_TRUE(files_.View(0, 32768).size() == 32768);
    // ...where a small file must not find it.
    ASSERT_TRUE(files_.OpenScanFile(Write(L"small.bin", std::vector<uint8_t>(300, 0))));
    EXPECT_FALSE(files_.BytePatternTest(0, 300, patterns));
    // Nor with a size claimed larger than the file.
    EXPECT_FALSE(files_.BytePatternTest(0, 1000, patterns));
    EXPECT_FALSE(files_.BytePatternTest(1, 300, patterns));
}

TEST_F(ScanFileTest, FreshInstallDetectsTheStandardTestFile) {
    const auto patterns = LoadBytePatterns(StagedProgramFolder());
    ASSERT_TRUE(patterns);
    const BytePatternMatcher matcher(*patterns);
    // Assembled from pieces so that this source is not itself the test file.
    const std::string testFile = std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-" +
                                 "TEST-FILE!$H+H*";
    ASSERT_EQ(testFile.size(), 68u);
    ASSERT_TRUE(files_.OpenScanFile(Write(L"eicar.com", {testFile.begin(), testFile.end()})));
    const auto found = files_.BytePatternTest(0, 68, matcher);
    ASSERT_TRUE(found);
    EXPECT_GE(matcher.pattern(*found).name.size(), 8u);
}

TEST(Cryptography, FailureShowsTheErrorBoxAndEveryHashFails) {
    std::optional<FoundMessageBox> box;
    std::thread closer([&] {
        box = WaitForMessageBox(GetCurrentProcessId(), 20000);
        if (box) CloseMessageBox(*box);
    });
    SectionHasher hasher;
    EXPECT_FALSE(hasher.StartCryptography(true, L"No Such Cryptographic Provider"));
    closer.join();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, L"Error!");
    EXPECT_EQ(box->text, L"Cryptography Module Loading Error!");
    const auto bytes = SampleBytes(64, 9);
    MemoryByteSource source(bytes);
    EXPECT_FALSE(hasher.HashSection(source, 0, 64));
}

}  // namespace

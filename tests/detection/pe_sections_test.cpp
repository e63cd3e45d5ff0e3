#include "engine/detection/pe_sections.h"
#include "engine/detection/section_feed.h"
#include "tests/detection/md5_reference.h"
#include "tests/detection/pe_image_builder.h"

#include <gtest/gtest.h>

using namespace veltrane::engine;
using namespace veltrane::testing;

namespace {

struct Walk {
    bool valid = false;
    uint32_t count = 0;
    std::vector<std::pair<uint64_t, uint32_t>> executable;  // (position, size)
    bool cut = false;
    bool pastEnd = false;
};

Walk WalkImage(const std::vector<uint8_t>& image, uint64_t fileSize) {
    MemoryByteSource source(image);
    PeSectionWalker walker(source);
    Walk walk;
    walk.valid = walker.IsPortableExecutable(fileSize);
    if (!walk.valid) return walk;
    walk.count = walker.GetSectionCount();
    for (uint32_t i = 0; i < walk.count; ++i)
        if (walker.ReadExecutableSection())
            walk.executable.emplace_back(walker.SectionDataPos(), walker.SectionDataSize());
    walk.cut = walker.SectionsCut();
    walk.pastEnd = walker.SectionPastEnd();
    return walk;
}

Walk WalkImage(const std::vector<uint8_t>& image) { return WalkImage(image, image.size()); }

PeImageLayout TwoSections(bool plus) {
    PeImageLayout layout;
    layout.pe32Plus = plus;
    layout.sections = {Section(".text", kCodeSection, SampleBytes(700, 1)), Section(".data", kDataSection, SampleBytes(300, 2))};
    return layout;
}

class PeLayouts : public ::testing::TestWithParam<bool> {};

TEST_P(PeLayouts, FindsTheExecutableSectionThroughTheOptionalHeaderSize) {
    const auto image = BuildPeImage(TwoSections(GetParam()));
    const auto walk = WalkImage(image);
    ASSERT_TRUE(walk.valid);
    EXPECT_EQ(walk.count, 2u);
    ASSERT_EQ(walk.executable.size(), 1u);
    EXPECT_EQ(walk.executable[0].second, 700u);
    EXPECT_EQ(walk.executable[0].first % 0x200, 0u);
}

INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, PeLayouts, ::testing::Values(false, true));

TEST(PeSections, HeaderPositionZeroOrOneOrAtFileSizeIsNoExecutable) {
    auto image = BuildPeImage(TwoSections(false));
    for (uint32_t position : {0u, 1u, static_cast<uint32_t>(image.size())}) {
        for (int i = 0; i < 4; ++i) image[60 + i] = static_cast<uint8_t>(position >> (8 * i));
        EXPECT_FALSE(WalkImage(image).valid) << position;
    }
}

TEST(PeSections, MissingMagicOrSignatureIsNoExecutable) {
    auto noMz = BuildPeImage(TwoSections(false));
    noMz[0] = 'X';
    EXPECT_FALSE(WalkImage(noMz).valid);
    auto noPe = BuildPeImage(TwoSections(false));
    noPe[0x81] = 'X';
    EXPECT_FALSE(WalkImage(noPe).valid);
    EXPECT_FALSE(WalkImage({'M', 'Z'}).valid);
}

TEST(PeSections, HeadersCutByTheEndOfTheFileAreNoExecutable) {
    auto image = BuildPeImage(TwoSections(false));
    image.resize(0x80 + 10);  // signature present, file header cut short
    EXPECT_FALSE(WalkImage(image).valid);
}

TEST(PeSections, ACountOfZeroTestsNothing) {
    auto layout = TwoSections(false);
    layout.sectionCount = 0;
    const auto walk = WalkImage(BuildPeImage(layout));
    EXPECT_TRUE(walk.valid);
    EXPECT_EQ(walk.count, 0u);
}

// The system loads programs whose tables list up to 65,535 sections: a table
// of any length is read to its end, so entries added behind a program's own
// hide none of its sections, and a section behind them is reached too.
TEST(PeSections, TablesOfAnyLengthAreReadToTheirEnd) {
    struct Case {
        const char* what;
        size_t entries;
        size_t codeAt;
    };
    const Case cases[] = {
        {"511 entries, code first", 511, 0},        {"512 entries, code first", 512, 0},
        {"65535 entries, code first", 65535, 0},    {"512 entries, code last", 512, 511},
        {"65535 entries, code last", 65535, 65534}, {"65535 entries, code in the middle", 65535, 40000},
    };
    for (const Case& c : cases) {
        PeImageLayout layout;
        layout.sections.resize(c.entries, Section("", kDataSection, {}));
        layout.sections[c.codeAt] = Section(".text", kCodeSection, SampleBytes(700, 1));
        const auto walk = WalkImage(BuildPeImage(layout));
        EXPECT_EQ(walk.count, c.entries) << c.what;
        ASSERT_EQ(walk.executable.size(), 1u) << c.what;
        EXPECT_EQ(walk.executable[0].second, 700u) << c.what;
        EXPECT_FALSE(walk.cut) << c.what;
    }
}

// At most 511 sections of a file are hashed, however small: those after
// them are passed over and the table is cut.
TEST(PeSections, SectionsPast511AreCountedOutAndCutTheTable) {
    for (const int count : {511, 512, 5000}) {
        PeImageLayout layout;
        for (int i = 0; i < count; ++i)
            layout.sections.push_back(Section("s" + std::to_string(i), kCodeSection, SampleBytes(16, 3)));
        const auto walk = WalkImage(BuildPeImage(layout));
        EXPECT_EQ(walk.count, static_cast<uint32_t>(count));
        EXPECT_EQ(walk.executable.size(), 511u) << count;
        EXPECT_EQ(walk.cut, count > 511) << count;
    }
}

// Sections that each cover most of the file are hashed, in order, up to four
// reads of the file in all; the rest are passed over and the table is cut.
// A later section that still fits the budget is hashed all the same.
TEST(PeSections, OverlappingSectionsAreHashedUpToFourReadsOfTheFile) {
    constexpr uint32_t kDataPos = 0x8000, kDataSize = 0x80000;
    struct Case {
        const char* what;
        int overlapping;
        bool smallAfter;
        size_t accepted;
        bool cut;
    };
    const Case cases[] = {
        {"four fit", 4, false, 4, false},
        {"the fifth does not", 5, false, 4, true},
        {"as many as a table holds", 510, false, 4, true},
        {"a small one after them fits", 510, true, 5, true},
    };
    for (const Case& c : cases) {
        PeImageLayout layout;
        layout.sections.push_back(Section("s0", kCodeSection, SampleBytes(kDataSize, 1), kDataPos));
        for (int i = 1; i < c.overlapping; ++i)
            layout.sections.push_back(Section("s" + std::to_string(i), kCodeSection, {}, kDataPos, kDataSize - i));
        if (c.smallAfter) layout.sections.push_back(Section("small", kCodeSection, SampleBytes(16, 2), 0x6000));
        const auto image = BuildPeImage(layout);
        const auto walk = WalkImage(image);
        EXPECT_EQ(walk.executable.size(), c.accepted) << c.what;
        EXPECT_EQ(walk.cut, c.cut) << c.what;
        uint64_t total = 0;
        for (size_t i = 0; i < walk.executable.size(); ++i) {
            total += walk.executable[i].second;
            if (i < 4) EXPECT_EQ(walk.executable[i].second, kDataSize - i) << c.what;  // in table order
        }
        EXPECT_LE(total, kSectionHashBudgetFactor * image.size()) << c.what;
    }
}

// A table that runs past the end of the file is read as far as the file
// holds whole entries; the system loads no program whose headers it cannot
// read, so nothing is marked.
TEST(PeSections, SectionTableCutShortEndsTheWalk) {
    PeImageLayout layout;
    layout.sections = {Section(".text", kCodeSection, std::vector<uint8_t>(700, 0))};
    layout.sectionCount = 40;  // more headers recorded than the file holds (zeros, then its end)
    auto image = BuildPeImage(layout);
    const auto walk = WalkImage(image);
    const uint32_t tableAt = layout.peHeaderPos + 24 + 224;
    EXPECT_EQ(walk.count, (image.size() - tableAt) / kSectionHeaderSize);
    EXPECT_EQ(walk.executable.size(), 1u);
    EXPECT_FALSE(walk.cut);
    EXPECT_FALSE(walk.pastEnd);
}

// Counts what the walker asks of its source.
class CountingSource final : public ByteSource {
public:
    explicit CountingSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    std::span<const uint8_t> View(uint64_t position, size_t maxCount) override {
        ++views;
        return bytes_.View(position, maxCount);
    }
    int views = 0;

private:
    MemoryByteSource bytes_;
};

// The entries a table lists past the end of the file are never asked for: a
// small file listing 65,535 entries costs what one listing a single entry
// costs, whatever the size the walk is given (a file's listed size may be
// older than the file).
TEST(PeSections, EntriesListedPastTheEndCostNothing) {
    PeImageLayout layout;
    layout.sections = {Section(".text", kCodeSection, SampleBytes(200, 5))};
    const auto one = BuildPeImage(layout);
    layout.sectionCount = 65535;
    const auto listed = BuildPeImage(layout);
    ASSERT_EQ(listed.size(), one.size());

    const auto viewsOfWalk = [](const std::vector<uint8_t>& image) {
        CountingSource source(image);
        PeSectionWalker walker(source);
        EXPECT_TRUE(walker.IsPortableExecutable(image.size()));
        const uint32_t count = walker.GetSectionCount();
        for (uint32_t i = 0; i < count; ++i) (void)walker.ReadExecutableSection();
        EXPECT_FALSE(walker.ReadCameShort());
        return source.views;
    };
    const int walkOfOne = viewsOfWalk(one);
    // The entries the file does hold are read: at most one view each.
    EXPECT_LE(viewsOfWalk(listed), walkOfOne + static_cast<int>(listed.size() / kSectionHeaderSize));
}

// A header that the size of the file says is there but that cannot be read
// (the file was cut while it was open, a read failed) leaves the walk
// unfinished, and it says so: nothing it passed over counts as looked at.
TEST(PeSections, AHeaderThatComesShortIsNoticed) {
    PeImageLayout layout;
    layout.sections = {Section(".data", kDataSection, SampleBytes(300, 2)),
                       Section(".text", kCodeSection, SampleBytes(700, 1))};
    const auto image = BuildPeImage(layout);
    const uint32_t tableAt = layout.peHeaderPos + 24 + 224;
    struct Case {
        const char* what;
        size_t bytesLeft;
        bool valid;
    };
    const Case cases[] = {
        {"cut inside the DOS header", 30, false},
        {"cut inside the file header", layout.peHeaderPos + 10, false},
        {"cut inside the first section header", tableAt + 20, true},
        {"cut inside the second section header", tableAt + kSectionHeaderSize + 8, true},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> left(image.begin(), image.begin() + static_cast<long>(c.bytesLeft));
        MemoryByteSource source(left);
        PeSectionWalker walker(source);
        EXPECT_EQ(walker.IsPortableExecutable(image.size()), c.valid) << c.what;
        if (c.valid) {
            const uint32_t count = walker.GetSectionCount();
            for (uint32_t i = 0; i < count; ++i) EXPECT_FALSE(walker.ReadExecutableSection()) << c.what;
        }
        EXPECT_TRUE(walker.ReadCameShort()) << c.what;
    }
    // The whole file read whole says nothing of the kind.
    MemoryByteSource whole(image);
    PeSectionWalker walker(whole);
    ASSERT_TRUE(walker.IsPortableExecutable(image.size()));
    EXPECT_EQ(walker.GetSectionCount(), 2u);
    EXPECT_FALSE(walker.ReadCameShort());
}

struct RawCase {
    const char* what;
    std::optional<uint32_t> rawPointer;
    std::optional<uint32_t> rawSize;
    bool accepted;
    bool pastEnd;
    size_t dataSize = 64;
};

class SectionRawFields : public ::testing::TestWithParam<RawCase> {};

// A section is hashed only when its raw data lies wholly in the file. One
// whose data runs past the end may still be loaded (the system fills the rest
// with zeros), so what would run was not hashed: the walk says so.
TEST_P(SectionRawFields, NeedRawDataInsideTheFile) {
    const auto& c = GetParam();
    PeImageLayout layout;
    layout.sections = {Section(".text", kCodeSection, SampleBytes(c.dataSize, 4), c.rawPointer, c.rawSize)};
    const auto image = BuildPeImage(layout);
    const auto walk = WalkImage(image);
    ASSERT_TRUE(walk.valid) << c.what;
    EXPECT_EQ(walk.executable.size(), c.accepted ? 1u : 0u) << c.what;
    EXPECT_EQ(walk.pastEnd, c.pastEnd) << c.what;
    EXPECT_FALSE(walk.cut) << c.what;
    for (const auto& [position, size] : walk.executable) {
        EXPECT_LE(position + size, image.size()) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, SectionRawFields,
    ::testing::Values(RawCase{"plain", {}, {}, true, false}, RawCase{"ending at the file end", 0x200u, 64u, true, false},
                      RawCase{"size 0", {}, 0u, false, false}, RawCase{"position 0", 0u, 64u, false, false, 0},
                      RawCase{"one byte past the end", 0x200u, 65u, false, true},
                      RawCase{"size beyond the file", {}, 0x100000u, false, true},
                      RawCase{"position at the file end", 0x100000u, 16u, false, true, 0},
                      RawCase{"position and size past 32 bits", 0x200u, 0xFFFFFF00u, false, true}));

TEST(PeSections, NonExecutableSectionsAreSkipped) {
    PeImageLayout layout;
    layout.sections = {Section(".data", kDataSection, SampleBytes(64, 5)), Section(".rsrc", 0x40000040, SampleBytes(64, 6))};
    EXPECT_TRUE(WalkImage(BuildPeImage(layout)).executable.empty());
}

class CollectingSink final : public DigestSink {
public:
    bool Update(std::span<const uint8_t> bytes) override {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return true;
    }
    std::vector<uint8_t> data;
};

// A source that hands out at most a few bytes per view, as a read at a buffer's end does.
class ChoppySource final : public ByteSource {
public:
    ChoppySource(std::span<const uint8_t> bytes, size_t step) : inner_(bytes), step_(step) {}
    std::span<const uint8_t> View(uint64_t position, size_t maxCount) override {
        return inner_.View(position, maxCount < step_ ? maxCount : step_);
    }

private:
    MemoryByteSource inner_;
    size_t step_;
};

TEST(SectionFeed, FeedsExactlyTheSliceInPieces) {
    const auto bytes = SampleBytes(5000, 7);
    ChoppySource source(bytes, 333);
    CollectingSink sink;
    ASSERT_TRUE(FeedSection(source, 100, 4000, sink));
    EXPECT_EQ(sink.data, std::vector<uint8_t>(bytes.begin() + 100, bytes.begin() + 4100));
}

TEST(SectionFeed, SectionEndingAtTheFileEndIsWholeAndOnePastFails) {
    const auto bytes = SampleBytes(1000, 8);
    MemoryByteSource source(bytes);
    CollectingSink whole;
    EXPECT_TRUE(FeedSection(source, 600, 400, whole));
    EXPECT_EQ(whole.data.size(), 400u);
    CollectingSink beyond;
    EXPECT_FALSE(FeedSection(source, 600, 401, beyond));
}

TEST(SectionFeed, EmptyInputIsNeverHashed) {
    const auto bytes = SampleBytes(100, 9);
    MemoryByteSource source(bytes);
    CollectingSink sink;
    EXPECT_FALSE(FeedSection(source, 10, 0, sink));
}

TEST(Md5Reference, KnownDigests) {
    const std::string abc = "abc";
    EXPECT_EQ(Md5Hex({}), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex({reinterpret_cast<const uint8_t*>(abc.data()), abc.size()}), "900150983cd24fb0d6963f7d28e17f72");
    const std::string longer = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
    EXPECT_EQ(Md5Hex({reinterpret_cast<const uint8_t*>(longer.data()), longer.size()}),
              "57edf4a22be3c955ac49da2e2107b67a");
}

}  // namespace

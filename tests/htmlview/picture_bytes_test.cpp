// What the pictures of one page may read: each file within the largest
// picture file and what the page has left, a file too long never read.
#include "outside/htmlview/core/picture_bytes.h"

#include <gtest/gtest.h>

#include <map>

namespace veltrane::htmlview {
namespace {

// Files of given lengths; records the limit of every read asked for.
struct FakeDisk {
    std::map<std::wstring, uint64_t> lengths;
    std::vector<uint64_t> limits;

    PictureFileReader Reader() {
        return [this](const std::wstring& path, uint64_t limit) -> std::optional<std::vector<uint8_t>> {
            limits.push_back(limit);
            const auto file = lengths.find(path);
            if (file == lengths.end() || file->second == 0 || file->second > limit) return std::nullopt;
            return std::vector<uint8_t>(static_cast<std::size_t>(file->second), 0x5a);
        };
    }
};

TEST(PictureBytes, APageReadsFourOfTheLargestFilesAndNoMore) {
    FakeDisk disk;
    for (const wchar_t* name : {L"1", L"2", L"3", L"4", L"5"}) disk.lengths[name] = kLargestPictureFile;
    PictureByteBudget budget(disk.Reader());
    for (const wchar_t* name : {L"1", L"2", L"3", L"4"}) EXPECT_TRUE(budget.Read(name).has_value()) << name;
    EXPECT_EQ(budget.left(), 0u);
    EXPECT_FALSE(budget.Read(L"5").has_value());
    EXPECT_EQ(disk.limits.size(), 4u) << "a spent page reads nothing more";
}

TEST(PictureBytes, EachFileFitsTheLargestFileAndWhatIsLeft) {
    struct Case {
        const wchar_t* path;
        bool read;
        uint64_t limitAsked;  // 0: the reader is not asked
        uint64_t leftAfter;
    };
    FakeDisk disk;
    disk.lengths = {{L"small", 600}, {L"too long", kLargestPictureFile + 1}, {L"rest", 400}, {L"more", 1}};
    PictureByteBudget budget(disk.Reader(), kLargestPictureFile + 1000);
    const Case cases[] = {
        {L"too long", false, kLargestPictureFile, kLargestPictureFile + 1000},
        {L"missing", false, kLargestPictureFile, kLargestPictureFile + 1000},
        {L"small", true, kLargestPictureFile, kLargestPictureFile + 400},
        {L"too long", false, kLargestPictureFile, kLargestPictureFile + 400},
        {L"rest", true, kLargestPictureFile, kLargestPictureFile},
    };
    for (const Case& c : cases) {
        disk.limits.clear();
        EXPECT_EQ(budget.Read(c.path).has_value(), c.read) << c.path;
        ASSERT_EQ(disk.limits.size(), 1u) << c.path;
        EXPECT_EQ(disk.limits[0], c.limitAsked) << c.path;
        EXPECT_EQ(budget.left(), c.leftAfter) << c.path;
    }
    // What is left bounds the next read: a file longer than it is not read.
    PictureByteBudget small(disk.Reader(), 500);
    EXPECT_FALSE(small.Read(L"small").has_value());
    EXPECT_EQ(disk.limits.back(), 500u);
    EXPECT_TRUE(small.Read(L"rest").has_value());
    EXPECT_FALSE(small.Read(L"small").has_value());
    EXPECT_TRUE(small.Read(L"more").has_value());
    EXPECT_EQ(small.left(), 99u);
}

TEST(PictureBytes, AReaderHandingBackMoreThanAllowedIsNotTrusted) {
    PictureByteBudget budget([](const std::wstring&, uint64_t limit) { return std::vector<uint8_t>(limit + 1, 0); },
                             100);
    EXPECT_FALSE(budget.Read(L"a").has_value());
    EXPECT_EQ(budget.left(), 100u);
}

}  // namespace
}  // namespace veltrane::htmlview

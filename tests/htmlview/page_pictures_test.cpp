// The pictures of one page under Wine: one file named many times, in every
// case of its letters, is read from the disk once.
#include "outside/htmlview/page_pictures.h"

#include "tests/common/com_test_support.h"
#include "tests/htmlview/test_pictures.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cctype>

namespace veltrane::htmlview {
namespace {

TEST(PagePictures, AFileNamedInManyCasesIsReadOnce) {
    testing::ComApartment apartment;
    testing::TempFolder folder;
    folder.WriteFile("images/Picture.png", RedPicture(4u << 20));
    int reads = 0;
    PagePictures pictures(folder.wpath() + L"\\", [&reads](const std::wstring& path, uint64_t limit) {
        ++reads;
        return ReadPictureFile(path, limit);
    });

    // 512 spellings: each of the name's first nine letters in either case.
    const std::string name = "images/picture.png";
    const PageBitmap* first = nullptr;
    for (unsigned spelling = 0; spelling < 512; ++spelling) {
        std::string source = name;
        for (unsigned letter = 0; letter < 9; ++letter)
            if (spelling & (1u << letter)) {
                const std::size_t at = letter < 6 ? letter : letter + 1;  // past the "/"
                source[at] = static_cast<char>(std::toupper(static_cast<unsigned char>(source[at])));
            }
        const PageBitmap* bitmap = pictures.Find(source);
        ASSERT_NE(bitmap, nullptr) << source;
        if (!first) first = bitmap;
        EXPECT_EQ(bitmap, first) << source;
    }
    EXPECT_EQ(first->width, 8);
    EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace veltrane::htmlview

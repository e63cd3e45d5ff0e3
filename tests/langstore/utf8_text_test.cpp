/*
 * Checks the conversion between UTF-8 and wide text in both directions, and what a surrogate
 * without its partner turns into.
 */
#include "outside/langstore/utf8_text.h"

#include <gtest/gtest.h>

namespace veltrane::langstore {
namespace {

TEST(Utf8Text, RoundTripsEveryEncodingLength) {
    // The four characters take one, two, three and four bytes.
    const std::string utf8 = "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";
    const auto wide = Utf8ToWide(utf8);
    // Stops here on failure, since the next lines dereference the result.
    ASSERT_TRUE(wide);
    EXPECT_EQ(*wide, std::wstring(L"A\u00E4\u20AC") + L"\U0001F600");
    EXPECT_EQ(WideToUtf8(*wide), utf8);
}

TEST(Utf8Text, UnpairedSurrogateBecomesReplacementCharacter) {
    std::wstring wide = L"a";
    wide.push_back(static_cast<wchar_t>(0xD800));
    EXPECT_EQ(WideToUtf8(wide), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace veltrane::langstore

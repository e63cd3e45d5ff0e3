// Member names: the RAR 4 Unicode name encoding. The path rule that keeps
// unpacked members inside their folder is the suite's one rule for every
// archive library (tests/archive).
#include <gtest/gtest.h>

#include "outside/rundak/member_name.h"

namespace rundak {
namespace {

std::u16string Decode(const std::string& ansi, const std::vector<uint8_t>& encoded, size_t max = 256) {
    return DecodeRar4UnicodeName(reinterpret_cast<const uint8_t*>(ansi.data()), ansi.size(), encoded.data(),
                                 encoded.size(), max);
}

TEST(Rar4UnicodeName, DecodesEachOfTheFourPatterns) {
    struct Case {
        const char* what;
        std::string ansi;
        std::vector<uint8_t> encoded;
        std::u16string expected;
    };
    const std::vector<Case> cases = {
        // high byte 0x30; flags 00 01 10 11...: byte, byte+high, 16-bit
        {"byte, high page, full", "", {0x30, 0x18, 'a', 0x42, 0x34, 0x12}, u"a\u3042\u1234"},
        // pattern 3 without correction copies characters of the plain name
        {"copy from plain name", "abcdef", {0x00, 0xC0, 0x02}, u"abcd"},
        // pattern 3 with correction adds to the plain name's bytes in the high page
        {"corrected copy", "\x10\x11", {0x30, 0xC0, 0x80, 0x02}, u"\u3012\u3013"},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.ansi, c.encoded), c.expected) << c.what;
}

TEST(Rar4UnicodeName, StopsAtTheEndOfEitherInput) {
    // A full 16-bit character announced but only one byte left.
    EXPECT_EQ(Decode("", {0x00, 0x80, 0x41}), u"");
    // A copy longer than the plain name yields NULs, not bytes beyond it.
    EXPECT_EQ(Decode("ab", {0x00, 0xC0, 0x03}), std::u16string(u"ab\0\0\0", 5));
    // The character limit bounds a long copy.
    EXPECT_EQ(Decode("abcdefgh", {0x00, 0xC0, 0x7F}, 3), u"abc");
    EXPECT_EQ(Decode("", {}), u"");
}

TEST(Utf8Names, RejectsMalformedSequences) {
    const std::vector<std::string> bad = {"\xC0\xAF", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE3\x81",
                                          "\xFF"};
    for (const std::string& s : bad)
        EXPECT_FALSE(DecodeUtf8(reinterpret_cast<const uint8_t*>(s.data()), s.size())) << s;
    const std::string good = "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80";
    EXPECT_EQ(*DecodeUtf8(reinterpret_cast<const uint8_t*>(good.data()), good.size()), u"a\u00E9\u3042\U0001F600");
}


}  // namespace
}  // namespace rundak

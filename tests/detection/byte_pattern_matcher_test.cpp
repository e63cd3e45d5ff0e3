/*
 * Checks the search for a list of byte patterns in a block of data. The result is the index of a
 * pattern in the list given to the constructor, or nothing when none occurs. The position in the
 * list decides between several hits, not the position in the data.
 */
#include "engine/detection/byte_pattern_matcher.h"

#include <gtest/gtest.h>

#include <string>

using namespace veltrane::engine;

namespace {

BytePattern Pattern(const std::string& bytes, const std::string& name = "Some.Name") {
    return {std::vector<uint8_t>(bytes.begin(), bytes.end()), name};
}

std::vector<uint8_t> Data(const std::string& text) { return {text.begin(), text.end()}; }

TEST(BytePatternMatcher, FirstPatternInListOrderWinsWhereverItLies) {
    const BytePatternMatcher matcher({Pattern("ZZZZZZZZ"), Pattern("late-one"), Pattern("early-on")});
    // "early-on" comes first in the data, "late-one" first in the list.
    EXPECT_EQ(matcher.FindFirst(Data("..early-on....late-one..")), 1u);
}

TEST(BytePatternMatcher, FindsPatternsAtBothEndsAndSharingPrefixes) {
    // The first two patterns agree in eight bytes and differ in the ninth, so a hit on the common
    // start is not enough to choose one.
    const BytePatternMatcher matcher({Pattern("ABCDEFGH1"), Pattern("ABCDEFGH2"), Pattern("tail-end")});
    EXPECT_EQ(matcher.FindFirst(Data("ABCDEFGH2xxxx")), 1u);
    EXPECT_EQ(matcher.FindFirst(Data("xxxxtail-end")), 2u);
    EXPECT_EQ(matcher.FindFirst(Data("ABCDEFGH1")), 0u);
}

TEST(BytePatternMatcher, PatternMustLieWhollyInsideTheData) {
    const BytePatternMatcher matcher({Pattern("12345678")});
    EXPECT_FALSE(matcher.FindFirst(Data("xx1234567")));
    // The pattern fills offsets 2 to 9 of these ten bytes. The span ends before offset 9, although
    // the missing byte does follow in memory, so reading past the end would give a false hit.
    const auto full = Data("xx12345678");
    EXPECT_FALSE(matcher.FindFirst(std::span(full).first(full.size() - 1)));
}

TEST(BytePatternMatcher, ShortAndEmptyPatterns) {
    // The empty pattern never matches but still takes index 0, so "q!" is reported as 1.
    const BytePatternMatcher matcher({Pattern(""), Pattern("q!"), Pattern("abcdefgh")});
    EXPECT_EQ(matcher.FindFirst(Data("abcdefgh q!")), 1u);
    EXPECT_EQ(matcher.FindFirst(Data("abcdefgh")), 2u);
    EXPECT_FALSE(matcher.FindFirst(Data("")));
}

TEST(BytePatternMatcher, ZeroBytesAreOrdinaryBytes) {
    // The explicit length is needed, as a plain literal would end at its first zero byte.
    const BytePatternMatcher matcher({Pattern(std::string("\0\0\0\0\0\0\0\1", 8))});
    EXPECT_FALSE(matcher.FindFirst(std::vector<uint8_t>(64, 0)));
    auto data = std::vector<uint8_t>(64, 0);
    // The match covers offsets 33 to 40: seven zeros and then the 1.
    data[40] = 1;
    EXPECT_EQ(matcher.FindFirst(data), 0u);
}

}  // namespace

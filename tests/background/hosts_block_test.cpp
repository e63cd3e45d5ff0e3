// The hosts-file block: found wherever it stands, written byte for byte in
// its fixed shape, and removed so that the file is what it was before.
#include "suite/siteblock/hosts_block.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrane::siteblock {
namespace {

// Spelled out here rather than taken from the code under test.
const std::string kBegin = "#--------------------------SiteBlockBoundEx_v51.2.1.256";
const std::string kEnd = "#--------------------------SiteBlockBoundEx_v51.2.1.256[END]";
const std::string kList = "127.0.0.1 ads.example\r\n127.0.0.1 tracker.example\r\n";
const std::string kOtherList = "127.0.0.1 adult.example\r\n";

std::string Block(const std::string& list) { return "\r\n" + kBegin + "\r\n" + list + "\r\n" + kEnd + "\r\n"; }

TEST(HostsBlock, WritesTheBlockAtTheEndInItsFixedShape) {
    const std::string original = "# hosts\r\n127.0.0.1 localhost\r\n";
    EXPECT_EQ(HostsTextWithList(original, kList), original + Block(kList));
}

struct RoundTripCase {
    const char* name;
    std::string original;
};

class HostsRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// For every starting file: applying a list twice gives the same bytes as
// once, another list replaces the block, and no list gives the file back.
TEST_P(HostsRoundTrip, IsIdempotentAndRestoresTheOriginal) {
    const std::string& original = GetParam().original;
    const std::string once = HostsTextWithList(original, kList);
    EXPECT_EQ(once, original + Block(kList));
    EXPECT_EQ(HostsTextWithList(once, kList), once);
    const std::string switched = HostsTextWithList(once, kOtherList);
    EXPECT_EQ(switched, original + Block(kOtherList));
    EXPECT_EQ(HostsTextWithList(switched, std::nullopt), original);
    EXPECT_EQ(HostsTextWithList(original, std::nullopt), original);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostsRoundTrip,
    ::testing::Values(RoundTripCase{"Empty", ""}, RoundTripCase{"OneLineNoBreak", "127.0.0.1 localhost"},
                      RoundTripCase{"CrLfLines", "# hosts\r\n127.0.0.1 localhost\r\n"},
                      RoundTripCase{"LfLines", "# hosts\n127.0.0.1 localhost\n"},
                      RoundTripCase{"EndsWithBlankLine", "127.0.0.1 localhost\r\n\r\n"},
                      RoundTripCase{"MarkerTextInsideALine", "# see " + kBegin + " here\r\n"},
                      // A marker line ending in a lone CR, which is no line break.
                      RoundTripCase{"MarkerWithTrailingCr", kBegin + "\r"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CutCase {
    const char* name;
    std::string text;
    std::string outside;
};

class HostsCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(HostsCut, LeavesOnlyTheTextOutsideTheBlock) {
    const HostsText cut = CutSiteBlocks(GetParam().text);
    EXPECT_TRUE(cut.blockFound);
    EXPECT_EQ(cut.outsideBlock, GetParam().outside);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, HostsCut,
    ::testing::Values(
        // The file begins with the marker line itself, no line break before it.
        CutCase{"MarkerOnFirstLine", kBegin + "\r\n" + kList + "\r\n" + kEnd + "\r\n", ""},
        CutCase{"MarkerOnFirstLineThenText", kBegin + "\r\n" + kList + "\r\n" + kEnd + "\r\nkeep\r\n", "keep\r\n"},
        // Without an end marker the block runs to the end of the file.
        CutCase{"NoEndMarker", "keep" + ("\r\n" + kBegin + "\r\n" + kList), "keep"},
        // Lines after the block stay, on their own line.
        CutCase{"TextAfterBlock", "before" + Block(kList) + "after\r\n", "before\r\nafter\r\n"},
        // Two blocks (left by an older program) both go.
        CutCase{"TwoBlocks", "keep" + Block(kList) + Block(kOtherList), "keep"},
        CutCase{"LfLineEnds", "keep\n" + kBegin + "\n" + "127.0.0.1 a.example\n" + kEnd + "\n", "keep"},
        CutCase{"EndMarkerWithoutBreak", "keep\r\n" + kBegin + "\r\nx\r\n" + kEnd, "keep"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostsBlock, MarkerTextThatIsNotAWholeLineIsNoBlock) {
    for (const std::string text :
         {"x" + kBegin + "\r\n", kBegin + " \r\n", "  " + kBegin, kEnd + "\r\n", kBegin + "\r"}) {
        const HostsText cut = CutSiteBlocks(text);
        EXPECT_FALSE(cut.blockFound) << text;
        EXPECT_EQ(cut.outsideBlock, text);
    }
}

TEST(HostsBlock, EndMarkerBeforeTheBeginMarkerDoesNotCloseTheBlock) {
    const std::string text = kEnd + "\r\nkeep" + ("\r\n" + kBegin + "\r\n" + kList);
    EXPECT_EQ(CutSiteBlocks(text).outsideBlock, kEnd + "\r\nkeep");
}

}  // namespace
}  // namespace veltrane::siteblock

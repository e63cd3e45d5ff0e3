// The page layout with a fixed-width measure (every byte 6 pixels, lines 10
// or 20 high): wrapping, list markers, rules, pictures and link areas.
#include "outside/htmlview/core/html_parser.h"
#include "outside/htmlview/core/page_layout.h"

#include <gtest/gtest.h>

#include <map>

namespace veltrane::htmlview {
namespace {

// Feeds small pages through ParseHtml and LayOutPage and compares the resulting runs, rules,
// pictures and link areas with pixel positions worked out by hand. A fake measure stands in for
// real fonts and picture files, so the numbers depend only on the page text, the pane width and
// kMetrics. Lay ties these steps together for the tests, and they read its result without changing
// it. Changing the character width, the line heights or the metrics shifts most of the expected
// values.
constexpr int kCharWidth = 6;

// Width counts bytes, not characters, so a three-byte UTF-8 bullet measures 18 pixels. The picture
// callback holds its own copy of the map, so the measure stays usable after the argument is gone.
TextMeasure FixedMeasure(std::map<std::string, PictureSize> pictures = {}) {
    return {
        .width = [](std::string_view text, const FontStyle&) { return static_cast<int>(text.size()) * kCharWidth; },
        .lineHeight = [](const FontStyle& style) { return style.size == FontSize::Body ? 10 : 20; },
        .picture = [pictures](const std::string& source) -> std::optional<PictureSize> {
            // A name absent from the map yields nullopt, which is how a test describes a picture
            // that cannot be loaded.
            auto found = pictures.find(source);
            if (found == pictures.end()) return std::nullopt;
            return found->second;
        },
    };
}

// The margin applies on both sides: a pane of 80 leaves a text column from 10 to 70.
const LayoutMetrics kMetrics{.margin = 10, .listIndent = 20, .markerGap = 4, .minimumWidth = 40};

// A parse error is reported with EXPECT rather than ASSERT because ASSERT can only return from a
// void function; the layout still runs on whatever was parsed.
PageLayout Lay(std::string_view page, int width, const TextMeasure& measure = FixedMeasure()) {
    ParseResult parsed = ParseHtml(page);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    return LayOutPage(parsed.document, width, measure, kMetrics);
}

TEST(PageLayout, TextWrapsAtBlanksWithinThePane) {
    // 10 + 60 + 10: a line holds 10 characters.
    const PageLayout layout = Lay("<p>aaa bbb ccc ddd eeeee</p>", 80);
    // The count is asserted first because the indexing below would otherwise run past the end.
    // "aaa bbb" takes 42 pixels, and adding " ccc" would make 66, over the 60 available.
    ASSERT_EQ(layout.runs.size(), 3u);
    EXPECT_EQ(layout.runs[0].text, "aaa bbb");
    EXPECT_EQ(layout.runs[1].text, "ccc ddd");
    EXPECT_EQ(layout.runs[2].text, "eeeee");
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(layout.runs[i].x, 10);
        EXPECT_EQ(layout.runs[i].y, 10 + 10 * static_cast<int>(i));
        EXPECT_LE(layout.runs[i].x + layout.runs[i].width, 70);
    }
    EXPECT_EQ(layout.height, 10 + 30 + 10);
}

TEST(PageLayout, AWordWiderThanTheLineIsBrokenBetweenCharacters) {
    const PageLayout layout = Lay("<p>x 0123456789abcdefghij\xC3\xA4\xC3\xB6</p>", 80);
    ASSERT_EQ(layout.runs.size(), 4u);
    // The long word does not start beside "x" although part of it would fit: it moves to a fresh
    // line and is cut there into pieces of 10 bytes, 60 pixels each.
    EXPECT_EQ(layout.runs[0].text, "x");
    EXPECT_EQ(layout.runs[1].text, "0123456789");
    EXPECT_EQ(layout.runs[2].text, "abcdefghij");
    EXPECT_EQ(layout.runs[3].text, "\xC3\xA4\xC3\xB6");  // never split inside a character
}

TEST(PageLayout, StylesMakeSeparateRunsOnOneLine) {
    const PageLayout layout = Lay("<p>ab <b>cd</b> <i>ef</i></p>", 400);
    ASSERT_EQ(layout.runs.size(), 3u);
    EXPECT_EQ(layout.runs[1].text, "cd");
    EXPECT_TRUE(layout.runs[1].style.bold);
    // The blanks between styles still take up width: "ab " is 3 characters, so "cd" starts at 28,
    // and "ab cd " is 6, so "ef" starts at 46.
    EXPECT_EQ(layout.runs[1].x, 10 + 3 * kCharWidth);
    EXPECT_TRUE(layout.runs[2].style.italic);
    EXPECT_EQ(layout.runs[2].x, 10 + 6 * kCharWidth);
}

TEST(PageLayout, HeadingsBreaksRulesAndGaps) {
    const PageLayout layout = Lay("<h1>Top</h1><p>one<br>two<br><br>three</p><hr><p>end</p>", 300);
    ASSERT_EQ(layout.runs.size(), 5u);
    EXPECT_EQ(layout.runs[0].style.size, FontSize::Heading1);
    EXPECT_TRUE(layout.runs[0].style.bold);
    EXPECT_EQ(layout.runs[0].y, 10);
    // The heading line is 20 high in the fake measure, so "one" lands at 35, "two" at 45 and
    // "three" at 65.
    EXPECT_EQ(layout.runs[1].y, 10 + 20 + 5);          // one gap after the heading
    EXPECT_EQ(layout.runs[2].y, layout.runs[1].y + 10);
    EXPECT_EQ(layout.runs[3].y, layout.runs[2].y + 20);  // the empty line keeps its height
    ASSERT_EQ(layout.rules.size(), 1u);
    EXPECT_EQ(layout.rules[0].x, 10);
    // The rule spans the pane less both margins: 300 - 2 * 10.
    EXPECT_EQ(layout.rules[0].width, 280);
    EXPECT_GT(layout.rules[0].y, layout.runs[3].y);
    EXPECT_GT(layout.runs[4].y, layout.rules[0].y);
}

// The body's "topmargin" replaces the page margin above the first block
// (capped at 400 pixels); the side margins stay.
TEST(PageLayout, TheBodysTopMarginPlacesTheFirstBlock) {
    const struct {
        const char* page;
        int top;
    } cases[] = {
        {"<h1>Title</h1>", 10},
        {"<body topmargin=\"40\"><h1>Title</h1>", 40},
        {"<body topmargin=\"0\"><h1>Title</h1>", 0},
        {"<body topmargin=\"99999\"><h1>Title</h1>", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const PageLayout layout = Lay(c.page, 200);
        ASSERT_FALSE(layout.runs.empty());
        EXPECT_EQ(layout.runs[0].y, c.top);
        EXPECT_EQ(layout.runs[0].x, 10);
    }
}

TEST(PageLayout, ListItemsAreIndentedWithMarkers) {
    const PageLayout layout = Lay("<ul><li>a</li><li>b<ol><li>c</li><li>d</li></ol></li></ul>", 300);
    std::vector<std::pair<std::string, int>> seen;
    for (const TextRun& run : layout.runs) seen.push_back({run.text, run.x});
    // A marker is a run of its own, placed before its item's text and ending markerGap pixels
    // short of it. The bullet is 18 wide, so it starts at 30 - 4 - 18 = 8; "1." is 12 wide and one
    // level deeper, so it starts at 50 - 4 - 12 = 34. Numbering starts at 1 inside the nested
    // list.
    const std::vector<std::pair<std::string, int>> expected = {
        {"\xE2\x80\xA2", 10 + 20 - 4 - 18}, {"a", 30}, {"\xE2\x80\xA2", 8}, {"b", 30},
        {"1.", 10 + 40 - 4 - 12},          {"c", 50}, {"2.", 34},           {"d", 50}};
    EXPECT_EQ(seen, expected);
}

TEST(PageLayout, PicturesTakeTheirSizeScaledToThePane) {
    const auto measure = FixedMeasure({{"wide.png", {400, 100}}, {"small.png", {20, 30}}});
    const PageLayout layout =
        Lay("<p>x <img src=small.png> <img src=wide.png> <img src=gone.png> <img src=gone.png width=50 height=5>"
            "<img src=small.png width=40></p>",
            220, measure);
    ASSERT_EQ(layout.pictures.size(), 5u);
    const PictureBox& small = layout.pictures[0];
    // One character and one blank precede the picture: 10 + 6 + 6 = 22.
    EXPECT_EQ(small.x, 10 + kCharWidth + kCharWidth);
    EXPECT_EQ(small.height, 30);
    EXPECT_EQ(layout.runs[0].y + layout.runs[0].height, small.y + small.height);  // common bottom line
    const PictureBox& wide = layout.pictures[1];
    // The column is 220 - 20 = 200 wide, so the 400 by 100 picture is halved in both directions.
    // It then needs a whole line, hence the left margin below.
    EXPECT_EQ(wide.width, 200);
    EXPECT_EQ(wide.height, 50);
    EXPECT_EQ(wide.x, 10);
    EXPECT_GE(wide.y, small.y + small.height);
    EXPECT_TRUE(layout.pictures[2].missing);
    // Sizes given in the markup hold even though this file is unknown to the measure.
    EXPECT_EQ(layout.pictures[3].width, 50);
    EXPECT_EQ(layout.pictures[3].height, 5);
    // With only the width given, the height follows the proportions: 20 by 30 becomes 40 by 60.
    EXPECT_EQ(layout.pictures[4].width, 40);
    EXPECT_EQ(layout.pictures[4].height, 60);
}

TEST(PageLayout, LinksAreFoundByTheirAreas) {
    const PageLayout layout = Lay("<p>see <a href=a.html>first one</a> or <a href=b.html>second</a></p>", 110);
    // Lines of 15 characters: "see first one" / "or second".
    ASSERT_EQ(layout.links.size(), 2u);
    const LinkArea& first = layout.links[0];
    EXPECT_EQ(first.link, 0);
    EXPECT_EQ(first.x, 10 + 4 * kCharWidth);
    // The area covers both words and the blank between them, 9 characters or 54 pixels.
    EXPECT_EQ(first.width, 9 * kCharWidth);
    EXPECT_EQ(LinkAt(layout, first.x + 1, first.y + 1), 0);
    EXPECT_EQ(LinkAt(layout, first.x - 2, first.y + 1), kNoLink);  // the blank before it
    const LinkArea& second = layout.links[1];
    EXPECT_EQ(second.link, 1);
    EXPECT_EQ(second.y, first.y + 10);
    EXPECT_EQ(LinkAt(layout, second.x + second.width - 1, second.y + second.height - 1), 1);
    // The right edge is exclusive: the last pixel inside the area hits the link, the next one does
    // not.
    EXPECT_EQ(LinkAt(layout, second.x + second.width, second.y), kNoLink);
    EXPECT_TRUE(layout.runs[1].style.link);
}

TEST(PageLayout, NarrowPanesStillMakeProgress) {
    // These widths all lie below minimumWidth, one of them negative, and three list levels ask for
    // 60 pixels of indent. The layout must still finish and place text.
    for (int width : {-5, 0, 1, 39}) {
        const PageLayout layout = Lay("<ul><ul><ul><li>abcdefghijklmnop</li></ul></ul></ul>", width);
        ASSERT_FALSE(layout.runs.empty()) << width;
        for (const TextRun& run : layout.runs) EXPECT_FALSE(run.text.empty());
    }
}

}  // namespace
}  // namespace veltrane::htmlview

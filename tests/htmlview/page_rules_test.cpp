// Where a link may lead, which pictures load, and the viewer's own pages.
#include "outside/htmlview/core/html_parser.h"
#include "outside/htmlview/core/page_rules.h"

#include <gtest/gtest.h>

namespace veltrane::htmlview {
namespace {

// Checks the rules that decide which links are followed and which pictures load, and the two pages
// the viewer writes itself. The rules are called directly with strings, with no disk involved. The
// generated pages are instead run back through ParseHtml, so the tests compare the text and links
// a reader would get and not the markup.
TEST(PageRules, OnlyPagesOfTheSameFolderAreFollowed) {
    struct Case {
        const char* href;
        const char* page;  // nullptr: not followed
    };
    // A fragment is cut off before the page name is returned. A device name counts up to the first
    // dot, so "nul.tar.html" is refused. The bytes C2 B9 and C2 B3 are the superscript digits one
    // and three, which Windows accepts as port numbers; C2 B4 is an accent, so that name passes,
    // as does "com10" with its two digits.
    const Case cases[] = {
        {"rtp.html", "rtp.html"},      {"Setup.HTM", "Setup.HTM"},      {"scandone.html#top", "scandone.html"},
        {"#top", nullptr},             {"../en/rtp.html", nullptr},     {"sub/page.html", nullptr},
        {"..\\x.html", nullptr},       {"C:\\Windows\\x.html", nullptr}, {"http://example.com/a.html", nullptr},
        {"file:///c:/a.html", nullptr}, {"javascript:go()", nullptr},   {"picture.png", nullptr},
        {".html", nullptr},            {"", nullptr},                   {"a.html?x=1", nullptr},
        {"..html", nullptr},
        // The system's devices, whatever the letter case, extension or blank before it.
        {"NUL.html", nullptr},         {"COM1.html", nullptr},          {"CON.html", nullptr},
        {"con.htm", nullptr},          {"Aux.html", nullptr},           {"prn.html#x", nullptr},
        {"LPT9.html", nullptr},        {"com0.htm", nullptr},           {"NUL .html", nullptr},
        {"CONOUT$.html", nullptr},     {"nul.tar.html", nullptr},       {"COM\xC2\xB9.html", nullptr},
        {"LPT\xC2\xB3.html", nullptr},
        {"console.html", "console.html"}, {"com10.html", "com10.html"}, {"nullify.html", "nullify.html"},
        {"LPT\xC2\xB4.html", "LPT\xC2\xB4.html"},
    };
    for (const Case& c : cases) {
        const auto page = SameFolderPage(c.href);
        if (c.page) {
            ASSERT_TRUE(page.has_value()) << c.href;
            EXPECT_EQ(*page, c.page);
        } else {
            EXPECT_FALSE(page.has_value()) << c.href;
        }
    }
}

TEST(PageRules, PicturesStayBelowThePageFolder) {
    EXPECT_TRUE(IsLocalPictureSource("logo.png"));
    EXPECT_TRUE(IsLocalPictureSource("images/logo.png"));
    EXPECT_TRUE(IsLocalPictureSource("images/console.png"));
    // Device names are refused in any part of the path, folder or file, while "console" above
    // passes because the whole part has to match.
    for (const char* source : {"", "/logo.png", "../logo.png", "images/../../x.png", "c:/x.png", "images//x.png",
                               "a\\b.png", "http://x/y.png", "./x.png", "NUL.png", "images/con.png",
                               "COM1/x.png", "aux"})
        EXPECT_FALSE(IsLocalPictureSource(source)) << source;
}

TEST(PageRules, ErrorPageNamesThePlaceAndTheReasonAsText) {
    // The angle brackets would be parsed as a tag and vanish from the text if the page did not
    // escape them.
    const ParseResult page = ParseHtml(ErrorPage("C:\\Help\\en\\<x>.html", "The file does not exist."));
    ASSERT_TRUE(page.ok) << page.error;
    std::string all;
    // Each piece ends with a newline, so a searched phrase is found only if it lies within a
    // single inline.
    for (const Block& block : page.document.blocks)
        for (const Inline& piece : block.inlines) all += piece.text + "\n";
    EXPECT_NE(all.find("This page cannot be shown"), std::string::npos);
    EXPECT_NE(all.find("C:\\Help\\en\\<x>.html"), std::string::npos);
    EXPECT_NE(all.find("The file does not exist."), std::string::npos);
}

TEST(PageRules, FolderListLinksEachPageInNameOrder) {
    // The names go in unsorted, and the ampersand has to survive being written as markup and
    // parsed again.
    const ParseResult page = ParseHtml(FolderListPage("C:\\Help\\en\\", {"welcome.html", "a&b.html", "rtp.html"}));
    ASSERT_TRUE(page.ok) << page.error;
    const std::vector<std::string> expected = {"a&b.html", "rtp.html", "welcome.html"};
    EXPECT_EQ(page.document.links, expected);
    // A listed page is of use only if the link rule would also follow it.
    for (const std::string& link : page.document.links) EXPECT_TRUE(SameFolderPage(link).has_value());
    const ParseResult empty = ParseHtml(FolderListPage("C:\\Empty\\", {}));
    ASSERT_TRUE(empty.ok);
    EXPECT_TRUE(empty.document.links.empty());
}

}  // namespace
}  // namespace veltrane::htmlview

// The page reader: what each supported element becomes, what is skipped, and
// the damaged or oversized pages it refuses.
#include "outside/htmlview/core/html_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace veltrane::htmlview {
namespace {

// Feeds literal HTML to the page reader and checks the list of blocks, their inline pieces and the
// link table that come back. Tests of good pages go through Parse, which reports a refused page as
// a failure but still hands its document on, so an asserted block count guards the indexing after
// it. TextOf then flattens one block to a string for comparison. The refusal and cap tests call
// ParseHtml directly, because there a result that is not ok can be the right one.
Document Parse(std::string_view page) {
    ParseResult result = ParseHtml(page);
    EXPECT_TRUE(result.ok) << result.error;
    return std::move(result.document);
}

// A break becomes "|" and a piece that is neither text nor break goes in brackets. A picture's
// text is its source, so it reads as "[pic.png]".
std::string TextOf(const Block& block) {
    std::string text;
    for (const Inline& piece : block.inlines) {
        if (piece.kind == InlineKind::Text) text += piece.text;
        else if (piece.kind == InlineKind::Break) text += "|";
        else text += "[" + piece.text + "]";
    }
    return text;
}

TEST(HtmlParser, BlocksOfEachKindInOrder) {
    // Some end tags are left out on purpose: "B" is ended by </ul>, "first" by the next <li>, and
    // "second" stays open around the inner list.
    const Document doc = Parse(
        "<html><head><title> The   title </title></head><body>"
        "<h1>One</h1><h2>Two</h2><h3>Three</h3><p>Para</p><hr><ul><li>A</li><li>B</ul>"
        "<ol><li>first<li>second<ul><li>inner</li></ul></ol></body></html>");
    EXPECT_EQ(doc.title, "The title");
    // Three headings, a paragraph and a rule make five, two bullets and three items of the second
    // list the rest. The assertion also keeps the loop below inside the kinds array.
    ASSERT_EQ(doc.blocks.size(), 10u);
    const BlockKind kinds[] = {BlockKind::Heading1, BlockKind::Heading2, BlockKind::Heading3, BlockKind::Paragraph,
                               BlockKind::Rule,     BlockKind::ListItem, BlockKind::ListItem, BlockKind::ListItem,
                               BlockKind::ListItem, BlockKind::ListItem};
    for (size_t i = 0; i < doc.blocks.size(); ++i) EXPECT_EQ(doc.blocks[i].kind, kinds[i]) << i;
    EXPECT_EQ(TextOf(doc.blocks[0]), "One");
    EXPECT_EQ(TextOf(doc.blocks[6]), "B");
    EXPECT_FALSE(doc.blocks[6].ordered);
    EXPECT_TRUE(doc.blocks[8].ordered);
    // "second" is the second item of its numbered list, and "inner" sits in a list within that
    // list, hence depth 2.
    EXPECT_EQ(doc.blocks[8].number, 2);
    EXPECT_EQ(doc.blocks[9].listDepth, 2);
    EXPECT_EQ(TextOf(doc.blocks[9]), "inner");
}

TEST(HtmlParser, InlineStylesLinksBreaksAndPictures) {
    // The attributes come in double quotes, single quotes and none, and the break closes itself;
    // these forms must read alike.
    const Document doc = Parse(
        "<p>plain <b>bold <i>both</i></b> <strong>s</strong><em>e</em>"
        "<a href=\"next.html\">go <b>on</b></a><br/>after <img src='pic.png' width=20 height=\"10\" alt=x></p>");
    ASSERT_EQ(doc.blocks.size(), 1u);
    const auto& in = doc.blocks[0].inlines;
    // "sego" is no slip: "s", "e" and "go " stand in separate elements with no white space between
    // them, so none is added.
    EXPECT_EQ(TextOf(doc.blocks[0]), "plain bold both sego on|after [pic.png]");
    ASSERT_EQ(doc.links.size(), 1u);
    EXPECT_EQ(doc.links[0], "next.html");
    EXPECT_FALSE(in[0].bold);
    EXPECT_TRUE(in[1].bold && !in[1].italic);
    EXPECT_TRUE(in[2].bold && in[2].italic);
    // A change of style inside the link splits it into "go " and "on". The piece stores an index
    // into doc.links, not the address itself.
    const auto link = std::find_if(in.begin(), in.end(), [](const Inline& p) { return p.text == "go "; });
    ASSERT_NE(link, in.end());
    EXPECT_EQ(link->link, 0);
    EXPECT_EQ(in.back().kind, InlineKind::Image);
    EXPECT_EQ(in.back().width, 20);
    EXPECT_EQ(in.back().height, 10);
    // The picture follows </a>, so the link must have ended by then.
    EXPECT_EQ(in.back().link, kNoLink);
}

TEST(HtmlParser, WhiteSpaceCollapsesAndTrims) {
    // White space between the paragraphs makes no block of its own. Collapsing works across
    // pieces: the space after "x" inside <b> and the one before "y" outside it leave just one.
    const Document doc = Parse("<p>\n  many \t\r\n spaces   here  </p>   <p> <b> x </b> y</p>");
    ASSERT_EQ(doc.blocks.size(), 2u);
    EXPECT_EQ(TextOf(doc.blocks[0]), "many spaces here");
    EXPECT_EQ(TextOf(doc.blocks[1]), "x y");
}

TEST(HtmlParser, EntitiesDecodedUnknownOnesKept) {
    struct Case {
        const char* page;
        const char* text;
    };
    // Zero, a surrogate (D800) and a number past 10FFFF become the replacement character U+FFFD. A
    // reference that is unknown, has no digits or lacks its semicolon stays as typed, as does a
    // "<" followed by a space or a digit.
    const Case cases[] = {
        {"<p>a &amp; b &lt;c&gt; &quot;d&quot;</p>", "a & b <c> \"d\""},
        {"<p>Gr&uuml;&szlig;e &euro;5 &copy;</p>", "Grüße €5 ©"},
        {"<p>&#65;&#x42;&#X43;&#x1F600;</p>", "ABC\xF0\x9F\x98\x80"},
        {"<p>&#0; &#xD800; &#9999999;</p>", "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD"},
        {"<p>&unknown; & &amp &#; &#xZZ;</p>", "&unknown; & &amp &#; &#xZZ;"},
        {"<p>a&nbsp;b</p>", "a\xC2\xA0" "b"},
        {"<p>1 < 2 and <3</p>", "1 < 2 and <3"},
    };
    for (const Case& c : cases) {
        const Document doc = Parse(c.page);
        ASSERT_EQ(doc.blocks.size(), 1u) << c.page;
        EXPECT_EQ(TextOf(doc.blocks[0]), c.text) << c.page;
    }
}

TEST(HtmlParser, ScriptStyleCommentsAndUnknownTagsLeaveNoTrace) {
    // The script holds both a bare "<" and a <p>, neither of which may start anything, and its end
    // tag differs in case and has a space before ">".
    const Document doc = Parse(
        "<!DOCTYPE html><?xml x?><style>p { color: red }</style><SCRIPT>if (a < b) document.write('<p>x</p>')"
        "</script ><!-- <p>hidden</p> --><div><span class=x>kept</span> <table><tr><td>cell</td></tr></table></div>");
    ASSERT_EQ(doc.blocks.size(), 1u);
    EXPECT_EQ(TextOf(doc.blocks[0]), "kept cell");
}

TEST(HtmlParser, DamagedPagesAreRefusedWithAReason) {
    struct Case {
        std::string page;
        const char* why;
    };
    // The unclosed quote swallows the later ">" characters, so that tag never ends. The NUL page
    // gives its length of 10, or the string would stop at the NUL. The three byte sequences are a
    // lead byte with nothing after it, an encoded surrogate and an overlong form.
    const Case cases[] = {
        {"<p>cut <b", "tag is left open"},
        {"<p><a href=\"x.html>never closed</p>", "tag is left open"},
        {"<p>x</p><!-- no end", "comment is left open"},
        {"<script>run()", "script section is left open"},
        {"<style>p{}", "style section is left open"},
        {"<!DOCTYPE html", "declaration is left open"},
        {std::string("<p>a\0b</p>", 10), "NUL byte"},
        {"<p>\xC3</p>", "not UTF-8"},
        {"<p>\xED\xA0\x80</p>", "not UTF-8"},
        {"<p>\xC0\xAF</p>", "not UTF-8"},
        {std::string(17, 'x').insert(0, "<ul><ul><ul><ul><ul><ul><ul><ul><ul><ul><ul><ul><ul><ul><ul><ul><ul>"),
         "nested too deeply"},
    };
    for (const Case& c : cases) {
        const ParseResult result = ParseHtml(c.page);
        EXPECT_FALSE(result.ok) << c.page;
        EXPECT_NE(result.error.find(c.why), std::string::npos) << c.page << " -> " << result.error;
        // A refusal hands back no blocks, so what was read before the damage is not passed on.
        EXPECT_TRUE(result.document.blocks.empty());
    }
}

TEST(HtmlParser, EveryCapRefusesThePageBeyondIt) {
    // A cap is the largest value still accepted: 100 bytes pass and 101 do not.
    ParseLimits limits;
    limits.maxBytes = 100;
    EXPECT_FALSE(ParseHtml(std::string(101, 'x'), limits).ok);
    EXPECT_TRUE(ParseHtml(std::string(100, 'x'), limits).ok);

    // Back to the defaults before the next cap is set, so that a refusal comes from that cap and
    // not from the one before.
    limits = {};
    limits.maxBlocks = 3;
    EXPECT_TRUE(ParseHtml("<p>1<p>2<p>3", limits).ok);
    EXPECT_FALSE(ParseHtml("<p>1<p>2<p>3<p>4", limits).ok);

    limits = {};
    limits.maxLinks = 2;
    EXPECT_FALSE(ParseHtml("<a href=a>1</a><a href=b>2</a><a href=c>3</a>", limits).ok);

    limits = {};
    limits.maxImages = 1;
    EXPECT_FALSE(ParseHtml("<img src=a.png><img src=b.png>", limits).ok);

    limits = {};
    limits.maxStyleDepth = 2;
    // What counts is how many styles are open at once: four elements pass here because no more
    // than two are open together.
    EXPECT_TRUE(ParseHtml("<b><i>x</i></b><b><b>y</b></b>", limits).ok);
    EXPECT_FALSE(ParseHtml("<i><b><b><b>x", limits).ok);

    limits = {};
    limits.maxAttributes = 2;
    EXPECT_FALSE(ParseHtml("<p a=1 b=2 c=3>x</p>", limits).ok);
    limits = {};
    limits.maxAttributeBytes = 8;
    EXPECT_FALSE(ParseHtml("<a href=\"123456789.html\">x</a>", limits).ok);

    limits = {};
    limits.maxInlines = 3;
    // "a", the break and "b" already make three pieces, so the second break is one too many.
    EXPECT_FALSE(ParseHtml("<p>a<br>b<br>c<br>d", limits).ok);
}

TEST(HtmlParser, EscapeMakesTextSafeToEmbed) {
    EXPECT_EQ(EscapeHtml("a<b>&\"c\""), "a&lt;b&gt;&amp;&quot;c&quot;");
    // A round trip: text that is escaped and then parsed must come back unchanged, as one plain
    // piece of text.
    const Document doc = Parse("<p>" + EscapeHtml("<b>not bold</b> & co") + "</p>");
    EXPECT_EQ(TextOf(doc.blocks[0]), "<b>not bold</b> & co");
    EXPECT_FALSE(doc.blocks[0].inlines[0].bold);
}

}  // namespace
}  // namespace veltrane::htmlview

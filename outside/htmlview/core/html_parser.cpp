/*
 * Turns the bytes of a page into a flat Document in one forward pass, alternating between runs of
 * text and the markup at each '<'. A shared position only moves forward, while the open block,
 * open lists, style depths and current link carry over from tag to tag and decide how the next
 * text is filed. Text is decoded only after it has been cut at the tags, then collapsed and merged
 * into the last piece when style and link agree. The first broken limit or unclosed construct ends
 * the pass, and the caller gets only the error, not a partial document.
 */
#include "outside/htmlview/core/html_parser.h"

#include "outside/htmlview/core/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace veltrane::htmlview {
namespace {

struct NamedEntity {
    std::string_view name;
    uint32_t codePoint;
};

// The entities hand-written pages use (German pages among them).
constexpr std::array kEntities = {
    NamedEntity{"amp", '&'},      NamedEntity{"lt", '<'},        NamedEntity{"gt", '>'},
    NamedEntity{"quot", '"'},     NamedEntity{"apos", '\''},     NamedEntity{"nbsp", 0xA0},
    NamedEntity{"copy", 0xA9},    NamedEntity{"reg", 0xAE},      NamedEntity{"trade", 0x2122},
    NamedEntity{"hellip", 0x2026}, NamedEntity{"mdash", 0x2014}, NamedEntity{"ndash", 0x2013},
    NamedEntity{"laquo", 0xAB},   NamedEntity{"raquo", 0xBB},    NamedEntity{"bdquo", 0x201E},
    NamedEntity{"ldquo", 0x201C}, NamedEntity{"rdquo", 0x201D},  NamedEntity{"lsquo", 0x2018},
    NamedEntity{"rsquo", 0x2019}, NamedEntity{"sbquo", 0x201A},  NamedEntity{"auml", 0xE4},
    NamedEntity{"ouml", 0xF6},    NamedEntity{"uuml", 0xFC},     NamedEntity{"Auml", 0xC4},
    NamedEntity{"Ouml", 0xD6},    NamedEntity{"Uuml", 0xDC},     NamedEntity{"szlig", 0xDF},
    NamedEntity{"eacute", 0xE9},  NamedEntity{"egrave", 0xE8},   NamedEntity{"euro", 0x20AC},
    NamedEntity{"bull", 0x2022},  NamedEntity{"middot", 0xB7},   NamedEntity{"deg", 0xB0},
    NamedEntity{"times", 0xD7},   NamedEntity{"rarr", 0x2192},   NamedEntity{"larr", 0x2190},
    NamedEntity{"shy", 0xAD},     NamedEntity{"sect", 0xA7},     NamedEntity{"para", 0xB6},
};

constexpr std::size_t kLongestEntity = 10;  // "&#x10FFFF;" and the named ones fit

// A no-break space is not in this set, so "&nbsp;" survives the collapsing of white space.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsAlpha(c) || IsDigit(c); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Changes A to Z only; the bytes of multi-byte UTF-8 characters pass through untouched.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

// Decodes one reference starting at text[at] == '&'; on success appends it,
// moves `at` past the ';' and returns true. Anything else stays literal text.
bool DecodeReference(std::string_view text, std::size_t& at, std::string& out) {
    // Looked for only as far as the longest reference reaches, so a page of
    // lone '&' costs no more than its length.
    const std::size_t found = text.substr(at + 1, kLongestEntity + 1).find(';');
    // "&;" has no body and stays text; the test also makes body[0] below valid.
    if (found == std::string_view::npos || found == 0) return false;
    const std::size_t end = at + 1 + found;
    const std::string_view body = text.substr(at + 1, end - at - 1);
    uint32_t codePoint = 0;
    if (body[0] == '#') {
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        const std::string_view digits = body.substr(hex ? 2 : 1);
        // "&#;" and "&#x;" stay literal text.
        if (digits.empty()) return false;
        for (char c : digits) {
            int value = 0;
            if (IsDigit(c)) value = c - '0';
            else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f') value = Lower(c) - 'a' + 10;
            else return false;
            // For "&#x41;" this goes 4, then 4 * 16 + 1 = 65, the letter A.
            codePoint = codePoint * (hex ? 16 : 10) + static_cast<uint32_t>(value);
            if (codePoint > 0x10FFFF) codePoint = 0x110000;  // stays out of range, never overflows
        }
    } else {
        const auto known = std::find_if(kEntities.begin(), kEntities.end(),
                                        [&](const NamedEntity& e) { return e.name == body; });
        // Names match by exact case, since "auml" and "Auml" are different letters; "&AMP;"
        // therefore stays as written.
        if (known == kEntities.end()) return false;
        codePoint = known->codePoint;
    }
    // Output and position change only here, after every check, so a failed reference leaves both
    // as they were for the caller to copy the '&'.
    AppendUtf8(out, codePoint);
    at = end + 1;
    return true;
}

// Output is not decoded again: "&amp;lt;" becomes the text "&lt;", not "<".
std::string DecodeText(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] == '&' && DecodeReference(raw, i, out)) continue;
        out += raw[i++];
    }
    return out;
}

struct Attribute {
    std::string name;  // lower case
    std::string value; // decoded
};

struct Tag {
    std::string name;  // lower case
    bool closing = false;
    std::vector<Attribute> attributes;

    // The first of several attributes with the same name wins. An attribute without a value yields
    // a pointer to an empty string, so null means only that it is absent. The pointer lives as
    // long as the tag.
    const std::string* Find(std::string_view attribute) const {
        for (const Attribute& a : attributes)
            if (a.name == attribute) return &a.value;
        return nullptr;
    }
};

// Leaves style and link at their defaults; AddInline sets the style, and the link of everything
// but pictures.
Inline Piece(InlineKind kind, std::string text = {}) {
    Inline piece;
    piece.kind = kind;
    piece.text = std::move(text);
    return piece;
}

// Reads leading digits only: "120px" gives 120, while "auto", "-5" or a missing attribute gives 0.
int SizeAttribute(const Tag& tag, std::string_view name) {
    const std::string* value = tag.Find(name);
    if (!value) return 0;
    int number = 0;
    for (char c : *value) {
        if (!IsDigit(c)) break;
        // Capping at each step keeps number * 10 within int however many digits follow.
        number = std::min(number * 10 + (c - '0'), 100000);
    }
    return std::min(number, 4096);
}

// A top margin beyond this would leave the pane empty.
constexpr int kMaxTopMargin = 400;

// Serves one Run: the result takes the document away. The page and the limits are only referred
// to, so both must outlive the parser.
class Parser {
public:
    Parser(std::string_view page, const ParseLimits& limits) : page_(page), limits_(limits) {}

    ParseResult Run() {
        ParseResult result;
        // The size is tested first, so the two scans below never run over an oversized page.
        if (page_.size() > limits_.maxBytes) return Refuse("The page is larger than the viewer reads.");
        if (page_.find('\0') != std::string_view::npos) return Refuse("The page holds a NUL byte.");
        if (!IsValidUtf8(page_)) return Refuse("The page is not UTF-8 text.");
        std::size_t at = 0;
        while (at < page_.size() && error_.empty()) {
            const std::size_t next = page_.find('<', at);
            const std::size_t textEnd = next == std::string_view::npos ? page_.size() : next;
            // Decoding after the cut at '<' means that "&lt;b&gt;" shows as "<b>" and can never
            // start a tag.
            if (textEnd > at) AddText(DecodeText(page_.substr(at, textEnd - at)));
            if (next == std::string_view::npos) break;
            at = next;
            // Each call either moves the position forward or records an error, which is what makes
            // this loop end.
            Markup(at);
        }
        if (!error_.empty()) return Refuse(error_);
        // The last block may have no end tag; closing it here trims its trailing blank or drops it
        // when empty.
        CloseBlock();
        result.ok = true;
        result.document = std::move(document_);
        return result;
    }

private:
    ParseResult Refuse(std::string why) {
        ParseResult result;
        result.error = std::move(why);
        return result;
    }
    // Only records the error. Callers must return by themselves, and Run stops before the next
    // piece. The first message is kept because later ones may just follow from it.
    void Fail(std::string_view why) {
        if (error_.empty()) error_ = why;
    }

    // At a '<': a tag, a comment, a declaration, or a plain '<' in the text.
    void Markup(std::size_t& at) {
        const std::string_view rest = page_.substr(at);
        // Tested before the general "<!" case, because a comment may contain '>' and ends only at
        // "-->".
        if (rest.starts_with("<!--")) {
            const std::size_t end = page_.find("-->", at + 4);
            if (end == std::string_view::npos) return Fail("A comment is left open at the end of the page.");
            at = end + 3;
            return;
        }
        if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
            const std::size_t end = page_.find('>', at);
            if (end == std::string_view::npos) return Fail("A declaration is left open at the end of the page.");
            at = end + 1;
            return;
        }
        const bool closing = rest.size() > 1 && rest[1] == '/';
        const std::size_t nameStart = at + (closing ? 2 : 1);
        // In "a < b" or "<3" no letter follows, so the '<' is text and reading goes on right
        // behind it.
        if (nameStart >= page_.size() || !IsAlpha(page_[nameStart])) {
            AddText("<");
            ++at;
            return;
        }
        Tag tag;
        tag.closing = closing;
        if (!ReadTag(at, nameStart, tag)) return;
        // The content of these sections is not markup: a '<' in a script must not be read as a
        // tag. Their end tags go on to Apply, which ignores them.
        if (!closing && (tag.name == "script" || tag.name == "style" || tag.name == "title")) {
            SkipRawSection(at, tag.name);
            return;
        }
        Apply(tag);
    }

    // Reads the name and attributes up to the closing '>'.
    bool ReadTag(std::size_t& at, std::size_t nameStart, Tag& tag) {
        std::size_t i = nameStart;
        while (i < page_.size() && IsAlnum(page_[i])) ++i;
        tag.name = LowerAscii(page_.substr(nameStart, i - nameStart));
        // Each round reads one attribute. A '/' between attributes is skipped like a blank, so
        // "<br/>" reads as "<br>".
        for (;;) {
            while (i < page_.size() && (IsSpace(page_[i]) || page_[i] == '/')) ++i;
            if (i >= page_.size()) {
                Fail("A tag is left open at the end of the page.");
                return false;
            }
            if (page_[i] == '>') break;
            const std::size_t attributeStart = i;
            while (i < page_.size() && !IsSpace(page_[i]) && page_[i] != '=' && page_[i] != '>' && page_[i] != '/')
                ++i;
            if (i == attributeStart) ++i;  // a stray character: skipped, the loop always moves on
            Attribute attribute{LowerAscii(page_.substr(attributeStart, i - attributeStart)), {}};
            // Looks past blanks for a '=' so that "width = 5" is one attribute. Without a '=', i
            // stays put and the next round starts a new attribute.
            std::size_t probe = i;
            while (probe < page_.size() && IsSpace(page_[probe])) ++probe;
            if (probe < page_.size() && page_[probe] == '=') {
                i = probe + 1;
                while (i < page_.size() && IsSpace(page_[i])) ++i;
                std::size_t valueStart = i, valueEnd = i;
                if (i < page_.size() && (page_[i] == '"' || page_[i] == '\'')) {
                    // A quoted value runs to the same quote character, so it may hold '>' or the
                    // other kind of quote.
                    const std::size_t close = page_.find(page_[i], i + 1);
                    if (close == std::string_view::npos) {
                        Fail("A tag is left open at the end of the page.");
                        return false;
                    }
                    valueStart = i + 1, valueEnd = close, i = close + 1;
                } else {
                    while (i < page_.size() && !IsSpace(page_[i]) && page_[i] != '>') ++i;
                    // An unquoted value ends at a blank or '>' but not at '/', which keeps
                    // "href=a/b.html" whole.
                    valueEnd = i;
                }
                // Measured on the raw text, before references are decoded.
                if (valueEnd - valueStart > limits_.maxAttributeBytes) {
                    Fail("An attribute of a tag is too long.");
                    return false;
                }
                attribute.value = DecodeText(page_.substr(valueStart, valueEnd - valueStart));
            }
            if (tag.attributes.size() >= limits_.maxAttributes) {
                Fail("A tag has too many attributes.");
                return false;
            }
            tag.attributes.push_back(std::move(attribute));
        }
        at = i + 1;
        return true;
    }

    // Skips (or, for the title, keeps) everything up to the section's end tag.
    void SkipRawSection(std::size_t& at, const std::string& name) {
        // Left without '>' so that "</script >" matches too; ReadTag later reads the rest of the
        // tag.
        const std::string endTag = "</" + name;
        std::size_t i = at;
        for (;; ++i) {
            i = page_.find('<', i);
            // With fewer characters left than the end tag needs, no later '<' can match either.
            if (i == std::string_view::npos || page_.size() - i < endTag.size()) {
                return Fail("A " + name + " section is left open at the end of the page.");
            }
            // Only as many characters as the end tag has are compared, in lower case, so
            // "</SCRIPT" ends the section as well.
            if (LowerAscii(page_.substr(i, endTag.size())) == endTag) break;
        }
        if (name == "title") document_.title = Collapse(DecodeText(page_.substr(at, i - at)));
        at = i;  // the end tag itself is read as an ordinary (ignored) tag
    }

    // Unlike AddText, this sees the whole string at once and can trim both ends: "  A \n B "
    // becomes "A B".
    static std::string Collapse(std::string_view text) {
        std::string out;
        for (char c : text) {
            if (IsSpace(c)) {
                if (!out.empty() && out.back() != ' ') out += ' ';
            } else {
                out += c;
            }
        }
        if (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }

    void Apply(const Tag& tag) {
        const std::string& n = tag.name;
        if (n == "p" || n == "h1" || n == "h2" || n == "h3" || n == "li") {
            // Start and end tags alike finish the open block, so "<p>a<p>b" gives two paragraphs
            // without any "</p>".
            CloseBlock();
            if (tag.closing) return;
            if (n == "li") return OpenListItem();
            OpenBlock(n == "p" ? BlockKind::Paragraph
                      : n == "h1" ? BlockKind::Heading1
                      : n == "h2" ? BlockKind::Heading2
                                  : BlockKind::Heading3);
        } else if (n == "ul" || n == "ol") {
            // A list that starts inside an item ends that item; text after the inner list opens a
            // paragraph.
            CloseBlock();
            if (tag.closing) {
                // Either end tag closes the innermost list, whichever kind it is; one with no list
                // open is ignored.
                if (!lists_.empty()) lists_.pop_back();
            } else if (static_cast<int>(lists_.size()) >= limits_.maxListDepth) {
                Fail("Lists are nested too deeply.");
            } else {
                lists_.push_back({n == "ol", 0});
            }
        } else if (n == "br") {
            if (!tag.closing) AddInline(Piece(InlineKind::Break));
        } else if (n == "hr") {
            if (tag.closing) return;
            // A rule is opened and closed at once, so text that follows cannot land in it.
            CloseBlock();
            OpenBlock(BlockKind::Rule);
            CloseBlock();
        } else if (n == "b" || n == "strong") {
            ChangeStyleDepth(bold_, tag.closing);
        } else if (n == "i" || n == "em") {
            ChangeStyleDepth(italic_, tag.closing);
        } else if (n == "a") {
            // Links do not nest: a new "a" tag ends the previous link, even when it has no href
            // and starts none.
            link_ = kNoLink;
            const std::string* href = tag.closing ? nullptr : tag.Find("href");
            if (!href) return;
            if (document_.links.size() >= limits_.maxLinks) return Fail("The page has too many links.");
            // Taken before the push, so it is the index the new href gets: 0 for the first link.
            link_ = static_cast<int>(document_.links.size());
            document_.links.push_back(*href);
        } else if (n == "body" && !tag.closing) {
            // The attribute is looked up first to tell a margin of 0 from one not set. A value of
            // 900 is cut to 400.
            if (tag.Find("topmargin")) document_.topMargin = std::min(SizeAttribute(tag, "topmargin"), kMaxTopMargin);
        } else if (n == "img" && !tag.closing) {
            const std::string* src = tag.Find("src");
            // A picture without a source is dropped before it is counted against the limit.
            if (!src || src->empty()) return;
            if (++images_ > limits_.maxImages) return Fail("The page has too many pictures.");
            Inline picture = Piece(InlineKind::Image, *src);
            picture.link = link_;
            picture.width = SizeAttribute(tag, "width");
            picture.height = SizeAttribute(tag, "height");
            AddInline(std::move(picture));
        }
    }

    // Counts nesting instead of switching a flag: in "<b><strong>x</b>y" the y is still bold at
    // depth 1. The depth is not reset between blocks, and a surplus end tag is ignored.
    void ChangeStyleDepth(int& depth, bool closing) {
        if (closing) {
            if (depth > 0) --depth;
        } else if (depth >= limits_.maxStyleDepth) {
            Fail("Bold or italic text is nested too deeply.");
        } else {
            ++depth;
        }
    }

    void OpenListItem() {
        // An item outside any list is treated as one of an outermost, unnumbered list.
        const int depth = std::max(1, static_cast<int>(lists_.size()));
        OpenBlock(BlockKind::ListItem);
        // When the block limit was hit no item was added, and back() would be another block or
        // none at all.
        if (!open_) return;
        Block& item = document_.blocks.back();
        item.listDepth = depth;
        if (!lists_.empty()) {
            item.ordered = lists_.back().ordered;
            // Each open list keeps its own count, so an outer list resumes at 2 after an inner one
            // in its first item ends.
            item.number = ++lists_.back().count;
        }
    }

    void OpenBlock(BlockKind kind) {
        // On failure open_ stays false, which is how callers notice. Callers close the previous
        // block first, as only the last one can be open.
        if (document_.blocks.size() >= limits_.maxBlocks) return Fail("The page has too many blocks.");
        document_.blocks.emplace_back().kind = kind;
        open_ = true;
    }

    void CloseBlock() {
        if (!open_) return;
        open_ = false;
        Block& block = document_.blocks.back();
        // Removing one blank is enough, because AddText never leaves two together at the end.
        if (!block.inlines.empty() && block.inlines.back().kind == InlineKind::Text &&
            block.inlines.back().text.ends_with(' '))
            block.inlines.back().text.pop_back();
        // In "a<b> </b>" the bold piece was only a blank and is now empty, so it goes too.
        if (!block.inlines.empty() && block.inlines.back().kind == InlineKind::Text && block.inlines.back().text.empty())
            block.inlines.pop_back();
        // An item keeps its place in the list even when empty; other empty blocks go.
        if (block.inlines.empty() && block.kind != BlockKind::Rule && block.kind != BlockKind::ListItem)
            document_.blocks.pop_back();
    }

    // Text outside any block opens a paragraph of its own.
    Block* Current() {
        if (!open_) OpenBlock(BlockKind::Paragraph);
        // Null only when the block limit stopped a new paragraph. The pointer is good until
        // another block is added.
        return open_ ? &document_.blocks.back() : nullptr;
    }

    void AddInline(Inline piece) {
        Block* block = Current();
        if (!block) return;
        // Counts over the whole page, pictures and breaks included; text merged into an earlier
        // piece does not come through here.
        if (++inlines_ > limits_.maxInlines) return Fail("The page has too many pieces of text.");
        piece.bold = bold_ > 0;
        piece.italic = italic_ > 0;
        // A picture already got its link in Apply; text and breaks take the current one.
        if (piece.kind != InlineKind::Image) piece.link = link_;
        block->inlines.push_back(std::move(piece));
    }

    // Runs of white space become one blank; none at the start of a line.
    void AddText(std::string_view decoded) {
        std::string collapsed;
        bool space = false;
        for (char c : decoded) {
            if (IsSpace(c)) {
                space = true;
                continue;
            }
            if (space) collapsed += ' ';
            space = false;
            collapsed += c;
        }
        // The trailing blank is kept because the next piece may continue the line: "a <b>b</b>"
        // needs it. CloseBlock removes it if nothing follows.
        if (space) collapsed += ' ';
        if (collapsed.empty()) return;
        // White space between blocks, as in "</p> <p>", must not open a paragraph.
        if (collapsed == " " && (!open_ || AtLineStart())) return;
        Block* block = Current();
        if (!block) return;
        // Cannot empty the string, since a lone blank at a line start has already returned;
        // front() below stays valid.
        if (collapsed.front() == ' ' && AtLineStart()) collapsed.erase(0, 1);
        Inline* last = block->inlines.empty() ? nullptr : &block->inlines.back();
        // Text split by a comment, an ignored tag or a plain '<' is joined again: "a < b" arrives
        // in three parts and ends as one piece.
        if (last && last->kind == InlineKind::Text && last->bold == (bold_ > 0) && last->italic == (italic_ > 0) &&
            last->link == link_) {
            // For "a <!-- --> b" both sides bring a blank, and one is dropped.
            if (collapsed.front() == ' ' && last->text.ends_with(' ')) collapsed.erase(0, 1);
            last->text += collapsed;
            return;
        }
        if (last && last->kind == InlineKind::Text && collapsed.front() == ' ' && last->text.ends_with(' '))
            collapsed.erase(0, 1);
        // The part was just a blank that the piece before already ends with.
        if (collapsed.empty()) return;
        AddInline(Piece(InlineKind::Text, std::move(collapsed)));
    }

    // With no block open the answer is true, because the next text will begin a new one. A picture
    // does not count as a line start, so a blank after it is kept.
    bool AtLineStart() const {
        if (!open_) return true;
        const Block& block = document_.blocks.back();
        return block.inlines.empty() || block.inlines.back().kind == InlineKind::Break;
    }

    struct OpenList {
        bool ordered;
        // The number last given out, 0 before the first item.
        int count;
    };

    std::string_view page_;
    const ParseLimits& limits_;
    Document document_;
    std::string error_;
    // Innermost list last; its size is the nesting depth.
    std::vector<OpenList> lists_;
    // While true, the last entry of document_.blocks is the block that receives pieces.
    bool open_ = false;
    int bold_ = 0;
    int italic_ = 0;
    int link_ = kNoLink;
    std::size_t inlines_ = 0;
    std::size_t images_ = 0;
};

}  // namespace

// The parser is gone when this returns, so limits need only last for the call.
ParseResult ParseHtml(std::string_view page, const ParseLimits& limits) { return Parser(page, limits).Run(); }

// Works character by character, so the '&' of its own output is not escaped again. An apostrophe
// is left alone: the result fits text and double-quoted attribute values, not single-quoted ones.
// DecodeText turns all four references back.
std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace veltrane::htmlview

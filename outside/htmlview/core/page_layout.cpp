/*
 * Turns a Document into positioned runs, pictures, rules and link areas, working from the top of
 * the page to the bottom. LayOutPage keeps one vertical position, y, and gives each block except a
 * rule its own LineFiller. The filler holds references to the page and to y, so closing a line
 * both appends its items to the page and moves y down. Words and pictures wait in the filler until
 * then, because their vertical place depends on the tallest item of the line. LinkAt later
 * searches the link areas recorded as lines are closed.
 */
#include "outside/htmlview/core/page_layout.h"

#include "outside/htmlview/core/utf8.h"

#include <algorithm>
#include <cstdint>

namespace veltrane::htmlview {
namespace {

constexpr int kLargestMeasure = 10000;  // a callback's answer is never trusted beyond this

// Widths are clamped from 0 and heights from 1, so a callback that answers zero or less cannot
// make a line of text without height or move the pen backwards.
int Clamp(int value, int low) { return std::clamp(value, low, kLargestMeasure); }

FontSize SizeOf(BlockKind kind) {
    switch (kind) {
        case BlockKind::Heading1: return FontSize::Heading1;
        case BlockKind::Heading2: return FontSize::Heading2;
        case BlockKind::Heading3: return FontSize::Heading3;
        default: return FontSize::Body;
    }
}

// One line being filled: items are kept until the line is full, then
// aligned on a common bottom and handed to the page.
class LineFiller {
public:
    LineFiller(PageLayout& page, const TextMeasure& measure, int left, int width, int& y)
        : page_(page), measure_(measure), left_(left), width_(width), y_(y) {}

    // Text of one inline piece; blanks separate words.
    void AddText(std::string_view text, const FontStyle& style, int link) {
        // Blanks are only noted, not placed. Several in a row therefore count as one, and a blank
        // that ends one piece still separates it from the next piece, since pendingSpace_ outlives
        // the call.
        std::size_t at = 0;
        while (at < text.size()) {
            if (text[at] == ' ') {
                pendingSpace_ = true;
                ++at;
                continue;
            }
            std::size_t end = text.find(' ', at);
            if (end == std::string_view::npos) end = text.size();
            AddWord(text.substr(at, end - at), style, link);
            at = end;
        }
    }

    void AddPicture(PictureBox box) {
        const int space = pen_ > 0 && pendingSpace_ ? SpaceWidth(FontStyle{}) : 0;
        // SizePicture has already scaled the box to the column width, so a picture that does not
        // fit here does fit on a fresh line.
        if (pen_ > 0 && pen_ + space + box.width > width_) EndLine(0);
        if (pen_ > 0) pen_ += space;
        pendingSpace_ = false;
        box.x = left_ + pen_;
        pen_ += box.width;
        Item& item = items_.emplace_back();
        item.isPicture = true;
        item.picture = std::move(box);
    }

    // A run outside the text column (a list marker), on the current line.
    void AddMarker(TextRun marker) { items_.emplace_back().run = std::move(marker); }

    // Ends the line; an empty line still takes minimumHeight.
    void EndLine(int minimumHeight) {
        // Items share a bottom edge: with y_ at 50, a picture 100 high and a run 20 high, the
        // picture gets y 50 and the run 50 + 100 - 20 = 130. Link areas are recorded here because
        // no item has its final y earlier.
        int height = minimumHeight;
        for (const Item& item : items_) height = std::max(height, item.isPicture ? item.picture.height : item.run.height);
        for (Item& item : items_) {
            if (item.isPicture) {
                item.picture.y = y_ + height - item.picture.height;
                if (item.picture.link != kNoLink)
                    page_.links.push_back({item.picture.x, item.picture.y, item.picture.width, item.picture.height,
                                           item.picture.link});
                page_.pictures.push_back(std::move(item.picture));
            } else {
                item.run.y = y_ + height - item.run.height;
                if (item.run.link != kNoLink)
                    page_.links.push_back({item.run.x, item.run.y, item.run.width, item.run.height, item.run.link});
                page_.runs.push_back(std::move(item.run));
            }
        }
        items_.clear();
        y_ += height;
        pen_ = 0;
        pendingSpace_ = false;
    }

    bool Empty() const { return items_.empty(); }

private:
    struct Item {
        // Tells which of the two members below is in use; the other stays at its defaults.
        bool isPicture = false;
        TextRun run;
        PictureBox picture;
    };

    int SpaceWidth(const FontStyle& style) { return Clamp(measure_.width(" ", style), 0); }

    void AddWord(std::string_view word, const FontStyle& style, int link) {
        const int wordWidth = Clamp(measure_.width(word, style), 0);
        const int space = pen_ > 0 && pendingSpace_ ? SpaceWidth(style) : 0;
        // In a column of 100 with the pen at 80 and a space of 5, a word of 15 still fits and one
        // of 20 wraps. EndLine sets pen_ to 0, so the repeated call cannot come back here and the
        // recursion ends after one step.
        if (pen_ > 0 && pen_ + space + wordWidth > width_) {
            EndLine(0);
            return AddWord(word, style, link);
        }
        if (wordWidth > width_) return AddBrokenWord(word, style, link);
        Place(word, wordWidth, space, style, link);
    }

    // A word wider than a whole line: as many characters as fit per line,
    // at least one, so the page always moves on.
    void AddBrokenWord(std::string_view word, const FontStyle& style, int link) {
        // Characters are measured one by one and their widths added. In a column of 10, five
        // characters of 4 pixels become lines of two, two and one, and the pen stays at 4 so that
        // following text continues after the last one.
        std::size_t start = 0;
        while (start < word.size()) {
            std::size_t end = start;
            int used = 0;
            while (end < word.size()) {
                const std::size_t length = CodePointLength(word, end);
                const int w = Clamp(measure_.width(word.substr(end, length), style), 0);
                if (end > start && used + w > width_) break;
                used += w;
                end += length;
            }
            // Tests pen_ and not Empty(), so a list marker waiting on the line stays beside the
            // first part of the word.
            if (pen_ > 0) EndLine(0);
            Place(word.substr(start, end - start), used, 0, style, link);
            start = end;
        }
    }

    void Place(std::string_view word, int wordWidth, int space, const FontStyle& style, int link) {
        Item* last = items_.empty() ? nullptr : &items_.back();
        // Words of equal style and link grow one run instead of making a run each. The position
        // test requires the run to end exactly at the pen; a list marker normally ends markerGap
        // pixels before the text, so the first word starts its own run.
        const bool joins = last && !last->isPicture && last->run.style == style && last->run.link == link &&
                           last->run.x + last->run.width == left_ + pen_;
        if (joins) {
            if (space > 0) last->run.text += ' ';
            last->run.text += word;
            // The run's width is the sum of separately measured words and blanks; the joined text
            // is not measured again.
            last->run.width += space + wordWidth;
        } else {
            // A blank between runs of different styles belongs to neither:
            // a link's underline does not reach across it.
            TextRun& run = items_.emplace_back().run;
            run.x = left_ + pen_ + space;
            run.width = wordWidth;
            run.height = LineHeight(style);
            run.text = std::string(word);
            run.style = style;
            run.link = link;
        }
        pen_ += space + wordWidth;
        pendingSpace_ = false;
    }

    int LineHeight(const FontStyle& style) { return Clamp(measure_.lineHeight(style), 1); }

    PageLayout& page_;
    const TextMeasure& measure_;
    int left_;
    int width_;
    // The caller's own position on the page, so whatever follows this filler starts below its last
    // line.
    int& y_;
    // Pixels of the column used so far. A marker does not count, so 0 means that no text or
    // picture has taken up room, even when items_ is not empty.
    int pen_ = 0;
    bool pendingSpace_ = false;
    std::vector<Item> items_;
};

std::optional<PictureBox> SizePicture(const Inline& piece, const TextMeasure& measure, int width) {
    PictureBox box;
    box.source = piece.text;
    box.link = piece.link;
    // The picture callback may be left unset; each picture then counts as missing and starts from
    // a 16 by 16 box.
    std::optional<PictureSize> natural = measure.picture ? measure.picture(piece.text) : std::nullopt;
    if (natural && natural->width > 0 && natural->height > 0) {
        box.width = natural->width, box.height = natural->height;
    } else {
        box.missing = true;
        box.width = box.height = 16;
    }
    // The page's own size wins; a single given side keeps the proportions.
    if (piece.width > 0 && piece.height > 0) {
        box.width = piece.width, box.height = piece.height;
    } else if (piece.width > 0) {
        // The height is worked out first because it needs the old width: a 200 by 100 picture with
        // a given width of 50 becomes 100 * 50 / 200 = 25 high. The product is taken in 64 bits so
        // that large sizes do not overflow.
        box.height = static_cast<int>(int64_t{box.height} * piece.width / box.width), box.width = piece.width;
    } else if (piece.height > 0) {
        box.width = static_cast<int>(int64_t{box.width} * piece.height / box.height), box.height = piece.height;
    }
    box.width = Clamp(box.width, 1);
    box.height = Clamp(box.height, 1);
    // Scaling down applies to sizes given by the page too: 800 by 600 in a column of 400 becomes
    // 400 by 300. A very flat picture keeps a height of at least 1.
    if (box.width > width) {
        box.height = std::max(1, static_cast<int>(int64_t{box.height} * width / box.width));
        box.width = width;
    }
    return box;
}

std::string MarkerOf(const Block& block) {
    if (block.ordered) return std::to_string(block.number) + ".";
    return block.listDepth % 2 == 1 ? "\xE2\x80\xA2" : "\xE2\x80\x93";  // bullet, then en dash
}

}  // namespace

// The width and lineHeight callbacks must be set, since calling an empty std::function throws;
// only picture is optional.
PageLayout LayOutPage(const Document& document, int paneWidth, const TextMeasure& measure,
                      const LayoutMetrics& metrics) {
    PageLayout page;
    const int pane = std::max(paneWidth, metrics.minimumWidth);
    const int bodyLine = Clamp(measure.lineHeight(FontStyle{}), 1);
    const int gap = bodyLine / 2;
    // The document's own top margin replaces only the top one; the sides and the bottom keep
    // metrics.margin.
    int y = document.topMargin != kNoMargin ? document.topMargin : metrics.margin;
    bool first = true;
    for (const Block& block : document.blocks) {
        const bool heading = block.kind == BlockKind::Heading1 || block.kind == BlockKind::Heading2 ||
                             block.kind == BlockKind::Heading3;
        const bool item = block.kind == BlockKind::ListItem;
        // With a body line of 20 the gap is 10: 5 pixels go above a list item, 20 above a heading
        // and 10 above other blocks. The first block gets none.
        if (!first) y += item ? gap / 2 : heading ? gap * 2 : gap;
        first = false;
        if (block.kind == BlockKind::Rule) {
            page.rules.push_back({metrics.margin, y + gap / 2, std::max(1, pane - 2 * metrics.margin)});
            y += gap;
            continue;
        }
        const int indent = item ? std::min(block.listDepth, 16) * metrics.listIndent : 0;
        const int left = metrics.margin + indent;
        // The floor of 10 keeps a usable column when indents eat up the pane: with the default
        // metrics, a pane of 40 and depth 1, left is 34 and the remainder is -6.
        const int width = std::max(10, pane - metrics.margin - left);
        LineFiller line(page, measure, left, width, y);
        if (item) {
            const FontStyle style{};
            std::string marker = MarkerOf(block);
            const int markerWidth = Clamp(measure.width(marker, style), 0);
            TextRun run;
            // Markers are aligned on their right edge, so "9." and "10." end at the same place:
            // with left at 34, a gap of 6 and a marker 8 wide, x is 20. One too wide for that
            // starts at the page's edge.
            run.x = std::max(0, left - metrics.markerGap - markerWidth);
            run.width = markerWidth;
            run.height = Clamp(measure.lineHeight(style), 1);
            run.text = std::move(marker);
            run.style = style;
            line.AddMarker(std::move(run));
        }
        for (const Inline& piece : block.inlines) {
            const FontStyle style{.size = SizeOf(block.kind), .bold = piece.bold || heading, .italic = piece.italic,
                                  .link = piece.link != kNoLink};
            switch (piece.kind) {
                case InlineKind::Text: line.AddText(piece.text, style, piece.link); break;
                // The minimum height makes a second break in a row show as a blank line, because
                // an empty line has no items to give it height.
                case InlineKind::Break: line.EndLine(Clamp(measure.lineHeight(style), 1)); break;
                case InlineKind::Image:
                    if (auto box = SizePicture(piece, measure, width)) line.AddPicture(std::move(*box));
                    break;
            }
        }
        // The filler does not close its last line by itself, so without this call the end of the
        // block would be lost. After a final break there is nothing left to close, while an item
        // without content still gets a line for its marker.
        if (!line.Empty()) line.EndLine(0);
    }
    page.height = y + metrics.margin;
    return page;
}

int LinkAt(const PageLayout& layout, int x, int y) {
    // Right and bottom edges are exclusive, so a point on the border of two touching areas belongs
    // to just one. If areas overlap, the one laid out first wins.
    for (const LinkArea& area : layout.links)
        if (x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height) return area.link;
    return kNoLink;
}

}  // namespace veltrane::htmlview

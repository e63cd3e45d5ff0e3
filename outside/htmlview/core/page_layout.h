// Places a Document on a pane of a given width: text wrapped at blanks (a
// word wider than the line is broken between characters), list items
// indented with their bullet or number, rules across the pane, pictures
// scaled down to fit. The result is what the window paints and where a click
// finds a link; all coordinates are pixels from the page's top-left corner.
//
// Text is measured through callbacks, so the layout is tested and fuzzed
// without a screen.
#pragma once

#include "outside/htmlview/core/html_document.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::htmlview {

enum class FontSize : uint8_t { Body, Heading1, Heading2, Heading3 };

struct FontStyle {
    FontSize size = FontSize::Body;
    bool bold = false;
    bool italic = false;
    bool link = false;  // drawn in the link colour, underlined

    bool operator==(const FontStyle&) const = default;
};

struct PictureSize {
    int width = 0;
    int height = 0;
};

struct TextMeasure {
    // Width in pixels of UTF-8 text in the style.
    std::function<int(std::string_view text, const FontStyle& style)> width;
    // Height of a line of text in the style.
    std::function<int(const FontStyle& style)> lineHeight;
    // Natural size of a picture by its source, nothing when it cannot be read
    // (a box of the attributes' size, if any, then stands in its place).
    std::function<std::optional<PictureSize>(const std::string& source)> picture;
};

struct TextRun {
    int x = 0, y = 0, width = 0, height = 0;
    std::string text;
    FontStyle style;
    int link = kNoLink;
};

struct PictureBox {
    int x = 0, y = 0, width = 0, height = 0;
    std::string source;
    bool missing = false;  // drawn as an empty frame
    int link = kNoLink;
};

struct RuleLine {
    int x = 0, y = 0, width = 0;
};

struct LinkArea {
    int x = 0, y = 0, width = 0, height = 0;
    int link = kNoLink;
};

struct PageLayout {
    std::vector<TextRun> runs;
    std::vector<PictureBox> pictures;
    std::vector<RuleLine> rules;
    std::vector<LinkArea> links;
    int height = 0;  // of the whole page, bottom margin included
};

struct LayoutMetrics {
    int margin = 12;       // around the page
    int listIndent = 22;   // per list level
    int markerGap = 6;     // between a bullet or number and the item's text
    int minimumWidth = 40; // a pane narrower than this is laid out at this width
};

[[nodiscard]] PageLayout LayOutPage(const Document& document, int paneWidth, const TextMeasure& measure,
                                    const LayoutMetrics& metrics = {});

// The link under a point of the page, or kNoLink.
int LinkAt(const PageLayout& layout, int x, int y);

}  // namespace veltrane::htmlview

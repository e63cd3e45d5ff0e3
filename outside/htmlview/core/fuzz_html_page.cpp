// Any bytes read as a page and laid out at a few widths: the reader and the
// layout must stay inside the input, end, and keep their caps; every link a
// layout points at must exist.
#include "outside/htmlview/core/html_parser.h"
#include "outside/htmlview/core/page_layout.h"
#include "outside/htmlview/core/page_rules.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace veltrane::htmlview;
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    ParseLimits limits;
    limits.maxBlocks = 500;
    limits.maxInlines = 2000;
    limits.maxLinks = 50;
    limits.maxImages = 20;
    const ParseResult parsed = ParseHtml(page, limits);
    if (!parsed.ok) {
        if (parsed.error.empty()) abort();
        return 0;
    }
    const Document& document = parsed.document;
    if (document.blocks.size() > limits.maxBlocks || document.links.size() > limits.maxLinks) abort();
    const TextMeasure measure{
        .width = [](std::string_view text, const FontStyle& style) {
            return static_cast<int>(text.size()) * (style.size == FontSize::Body ? 7 : 11);
        },
        .lineHeight = [](const FontStyle& style) { return style.size == FontSize::Body ? 16 : 26; },
        .picture = [](const std::string& source) -> std::optional<PictureSize> {
            if (source.size() % 3 == 0) return std::nullopt;
            return PictureSize{static_cast<int>(source.size()) * 37, static_cast<int>(source.size()) * 5};
        },
    };
    for (int width : {0, 90, 405}) {
        const PageLayout layout = LayOutPage(document, width, measure);
        for (const LinkArea& area : layout.links)
            if (area.link < 0 || static_cast<size_t>(area.link) >= document.links.size()) abort();
        for (const PictureBox& box : layout.pictures)
            if (box.width > std::max(width, 40)) abort();
        (void)LinkAt(layout, 20, 20);
    }
    for (const std::string& href : document.links) (void)SameFolderPage(href);
    return 0;
}

/*
 * Turns a laid-out page into GDI calls and supplies the measurements a layout is built from.
 * Measure returns callbacks that use the same fonts and the same text conversion as Paint, so text
 * is measured in the font it is drawn with. Fonts and line heights are made on first use and kept
 * per style. The callbacks borrow the painter and the picture store, so both must outlive the
 * returned TextMeasure.
 */
#include "outside/htmlview/page_painter.h"

#include "outside/langstore/utf8_text.h"

#include <algorithm>

namespace veltrane::htmlview {
namespace {

// Packs a style into one array slot: bold adds 4, italic 2, link 1, and the size takes the bits
// above. A bold link of size value 2 gives 2 * 8 + 4 + 1 = 21. The caches' 32 slots cover size
// values 0 to 3, so a fifth FontSize would need larger arrays.
int StyleIndex(const FontStyle& style) {
    return static_cast<int>(style.size) * 8 + (style.bold ? 4 : 0) + (style.italic ? 2 : 0) + (style.link ? 1 : 0);
}

// Pixel heights: body text 9.75 pt at 96 dots per inch, then the headings.
int PixelHeight(FontSize size) {
    switch (size) {
        case FontSize::Heading1: return 24;
        case FontSize::Heading2: return 19;
        case FontSize::Heading3: return 16;
        default: return 13;
    }
}

// Text that cannot be converted is measured and drawn as one "?", so layout and drawing still
// agree.
std::wstring Wide(std::string_view utf8) { return langstore::Utf8ToWide(utf8).value_or(L"?"); }

}  // namespace

PagePainter::PagePainter() : measureDc_(CreateCompatibleDC(nullptr)) {}

HFONT PagePainter::Font(const FontStyle& style) {
    win32::ScopedGdiObject& font = fonts_[StyleIndex(style)];
    // A negative height asks GDI for the character height, without the internal leading; a
    // positive one would mean the whole cell and give smaller letters.
    if (!font)
        font.Reset(CreateFontW(-PixelHeight(style.size), 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, style.italic,
                               style.link, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI"));
    return static_cast<HFONT>(font.get());
}

int PagePainter::LineHeight(const FontStyle& style) {
    int& height = lineHeights_[StyleIndex(style)];
    // Zero marks a style not measured yet. If the metrics cannot be read, the estimate is kept
    // instead: 13 + 4 = 17 pixels for body text.
    if (height == 0) {
        win32::ScopedSelection selected(measureDc_.get(), Font(style));
        TEXTMETRICW metrics{};
        height = GetTextMetricsW(measureDc_.get(), &metrics) ? metrics.tmHeight + metrics.tmExternalLeading
                                                             : PixelHeight(style.size) + 4;
    }
    return height;
}

TextMeasure PagePainter::Measure(PagePictures& pictures) {
    return {
        .width = [this](std::string_view text, const FontStyle& style) {
            const std::wstring wide = Wide(text);
            win32::ScopedSelection selected(measureDc_.get(), Font(style));
            SIZE size{};
            // Without a measured extent, each UTF-16 unit counts as half the font height: ten
            // units of body text give 10 * 13 / 2 = 65 pixels.
            if (!GetTextExtentPoint32W(measureDc_.get(), wide.c_str(), static_cast<int>(wide.size()), &size))
                return static_cast<int>(wide.size()) * PixelHeight(style.size) / 2;
            return static_cast<int>(size.cx);
        },
        .lineHeight = [this](const FontStyle& style) { return LineHeight(style); },
        .picture = [&pictures](const std::string& source) -> std::optional<PictureSize> {
            // The first request for a source loads and decodes the file, so this work happens
            // during layout and Paint finds the result already stored.
            const PageBitmap* bitmap = pictures.Find(source);
            if (!bitmap) return std::nullopt;
            return PictureSize{bitmap->width, bitmap->height};
        },
    };
}

void PagePainter::Paint(HDC dc, const RECT& client, int scrollY, const PageLayout& layout, PagePictures& pictures) {
    win32::ScopedGdiObject background(CreateSolidBrush(kPageBackground));
    FillRect(dc, &client, static_cast<HBRUSH>(background.get()));
    const int top = scrollY;
    const int bottom = scrollY + (client.bottom - client.top);
    // Touching an edge does not count as visible. With scrollY 100, an item at y 90 with height 10
    // ends at 100 and is skipped; with height 11 it is drawn.
    auto visible = [&](int y, int height) { return y + height > top && y < bottom; };

    win32::ScopedGdiObject rule(CreateSolidBrush(kRuleColour));
    for (const RuleLine& line : layout.rules) {
        if (!visible(line.y, 1)) continue;
        const RECT box{line.x, line.y - scrollY, line.x + line.width, line.y - scrollY + 1};
        FillRect(dc, &box, static_cast<HBRUSH>(rule.get()));
    }

    SetBkMode(dc, TRANSPARENT);
    for (const TextRun& run : layout.runs) {
        if (!visible(run.y, run.height)) continue;
        win32::ScopedSelection selected(dc, Font(run.style));
        SetTextColor(dc, run.style.link ? kLinkColour : run.style.size == FontSize::Body ? kTextColour : kHeadingColour);
        const std::wstring wide = Wide(run.text);
        TextOutW(dc, run.x, run.y - scrollY, wide.c_str(), static_cast<int>(wide.size()));
    }

    win32::ScopedMemoryDc pictureDc(CreateCompatibleDC(dc));
    win32::ScopedGdiObject frame(CreateSolidBrush(kRuleColour));
    for (const PictureBox& box : layout.pictures) {
        if (!visible(box.y, box.height)) continue;
        const RECT area{box.x, box.y - scrollY, box.x + box.width, box.y - scrollY + box.height};
        // A box the layout marked as missing is not looked up again; it gets a frame, as does one
        // whose lookup gives null.
        const PageBitmap* bitmap = box.missing ? nullptr : pictures.Find(box.source);
        if (!bitmap) {
            FrameRect(dc, &area, static_cast<HBRUSH>(frame.get()));
            continue;
        }
        win32::ScopedSelection selected(pictureDc.get(), bitmap->bitmap.get());
        SetStretchBltMode(dc, HALFTONE);
        // The constant alpha of 255 leaves the bitmap's own alpha in charge. AC_SRC_ALPHA expects
        // premultiplied colours, which is how PageBitmap holds them.
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        if (!AlphaBlend(dc, area.left, area.top, box.width, box.height, pictureDc.get(), 0, 0, bitmap->width,
                        bitmap->height, blend))
            FrameRect(dc, &area, static_cast<HBRUSH>(frame.get()));
    }
}

}  // namespace veltrane::htmlview

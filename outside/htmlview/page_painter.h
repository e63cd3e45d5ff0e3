// Measures and draws a laid-out page with GDI: one font per text style
// (Segoe UI; headings larger and bold, links underlined), pictures blended
// with their transparency, rules as thin lines.
#pragma once

#include "libs/win32/scoped_handles.h"
#include "outside/htmlview/core/page_layout.h"
#include "outside/htmlview/page_pictures.h"

#include <windows.h>

#include <array>

namespace veltrane::htmlview {

inline constexpr COLORREF kPageBackground = RGB(255, 255, 255);
inline constexpr COLORREF kTextColour = RGB(32, 32, 32);
inline constexpr COLORREF kHeadingColour = RGB(4, 32, 68);
inline constexpr COLORREF kLinkColour = RGB(0, 90, 190);
inline constexpr COLORREF kRuleColour = RGB(200, 200, 200);

class PagePainter {
public:
    PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;

    // Text measured as it will be drawn; pictures by their decoded size.
    TextMeasure Measure(PagePictures& pictures);

    // Draws the part of the page that shows in `client` when the page is
    // scrolled down by scrollY pixels.
    void Paint(HDC dc, const RECT& client, int scrollY, const PageLayout& layout, PagePictures& pictures);

private:
    HFONT Font(const FontStyle& style);
    int LineHeight(const FontStyle& style);

    std::array<win32::ScopedGdiObject, 32> fonts_;
    std::array<int, 32> lineHeights_{};
    win32::ScopedMemoryDc measureDc_;
};

}  // namespace veltrane::htmlview

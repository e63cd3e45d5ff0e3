/*
 * Puts a window in the bottom-right corner of the primary screen, clear of the taskbar.
 * PlaceAboveTaskbar collects the window's size, the taskbar and the screen size,
 * PositionAboveTaskbar computes the corner from them, and SetWindowPos applies it.
 */
#include "libs/forms/taskbar_placement.h"

#include "libs/forms/twips.h"

namespace forms {
namespace {

constexpr LONG kMarginTwips = 30;

}  // namespace

TaskbarPosition QueryTaskbarPosition() {
    APPBARDATA data{};
    data.cbSize = sizeof(data);
    TaskbarPosition position;
    if (SHAppBarMessage(ABM_GETTASKBARPOS, &data) == 0) return position;
    position.edge = data.uEdge;
    position.rect = data.rc;
    return position;
}

std::optional<POINT> PositionAboveTaskbar(SIZE windowSize, SIZE screenSize, const TaskbarPosition& taskbar) {
    if (taskbar.edge > ABE_BOTTOM) return std::nullopt;
    const double perPixelX = TwipsPerPixelX();
    const double perPixelY = TwipsPerPixelY();
    // At 15 twips per pixel, a 300 by 200 window on a 1920 by 1080 screen with a 40-pixel bottom
    // taskbar gets left 28800 - 4500 - 30 = 24270, or 1618 pixels, and top 16200 - 3000 - 30 - 600
    // = 12570, or 838 pixels.
    double left = PixelsToTwipsX(screenSize.cx) - PixelsToTwipsX(windowSize.cx) - kMarginTwips;
    double top = PixelsToTwipsY(screenSize.cy) - PixelsToTwipsY(windowSize.cy) - kMarginTwips;
    if (taskbar.edge == ABE_RIGHT) left -= (taskbar.rect.right - taskbar.rect.left) * perPixelX;
    if (taskbar.edge == ABE_BOTTOM) top -= (taskbar.rect.bottom - taskbar.rect.top) * perPixelY;
    return POINT{RoundHalfEven(left / perPixelX), RoundHalfEven(top / perPixelY)};
}

std::optional<POINT> PlaceAboveTaskbar(HWND window, const TaskbarQuery& query) {
    RECT outer{};
    if (!GetWindowRect(window, &outer)) return std::nullopt;
    const TaskbarPosition taskbar = query ? query() : QueryTaskbarPosition();
    const SIZE windowSize{outer.right - outer.left, outer.bottom - outer.top};
    // These sizes include the taskbar's strip, which is why its thickness is subtracted
    // separately.
    const SIZE screenSize{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const std::optional<POINT> corner = PositionAboveTaskbar(windowSize, screenSize, taskbar);
    if (!corner) return std::nullopt;
    if (!SetWindowPos(window, nullptr, corner->x, corner->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        return std::nullopt;
    }
    return corner;
}

}  // namespace forms

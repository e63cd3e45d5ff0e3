#include "app/core/shared/window_routines.h"

#include "app/core/shared/list_text.h"

#include <shellapi.h>
#include <uxtheme.h>

#include <cmath>

namespace veltrane::app {

namespace {

// The screen's twips per pixel across (LOGPIXELSX) or down (LOGPIXELSY).
double TwipsPerPixel(int axis) {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, axis) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return 1440.0 / (dpi > 0 ? dpi : 96);
}

}  // namespace

void FlashForm(HWND window) { FlashWindow(window, TRUE); }

void SetTopMost(HWND window) {
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

intptr_t ShellOpen(const std::wstring& target) {
    return reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

WorkArea GetWorkArea() {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const double across = TwipsPerPixel(LOGPIXELSX);
    const double down = TwipsPerPixel(LOGPIXELSY);
    WorkArea w;
    w.left = static_cast<int32_t>(std::lround(area.left * across));
    w.top = static_cast<int32_t>(std::lround(area.top * down));
    w.width = static_cast<int32_t>(std::lround((area.right - area.left) * across));
    w.height = static_cast<int32_t>(std::lround((area.bottom - area.top) * down));
    return w;
}

void SetExplorerTheme(HWND window) {
    SetWindowTheme(window, L"explorer", nullptr);
    SendMessageA(window, WM_CHANGEUISTATE, static_cast<WPARAM>(MakeLong(UIS_SET, UISF_HIDEFOCUS)), 0);
}

}  // namespace veltrane::app

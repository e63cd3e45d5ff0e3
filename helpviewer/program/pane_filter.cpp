#include "helpviewer/program/pane_filter.h"

#include <utility>

namespace veltrane::quenlit {
namespace {

// WM_KEYLAST as older headers defined it; the filter keeps blocking it.
constexpr UINT kOldKeyLast = 0x108;
constexpr int kClassNameBuffer = 300;

}  // namespace

PaneFilter::PaneFilter(std::string documentClass) : documentClass_(std::move(documentClass)) {}

bool PaneFilter::Swallows(UINT message) {
    switch (message) {
    case WM_CONTEXTMENU:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case kOldKeyLast:
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return true;
    default:
        return false;
    }
}

BOOL CALLBACK PaneFilter::FindPaneWindow(HWND window, LPARAM self) {
    auto* filter = reinterpret_cast<PaneFilter*>(self);
    char name[kClassNameBuffer] = {};
    const int length = GetClassNameA(window, name, kClassNameBuffer);
    if (length > 0 && filter->documentClass_ == std::string(name, static_cast<size_t>(length)))
        filter->paneWindow_ = window;
    return TRUE;  // every descendant is visited
}

void PaneFilter::Install(HWND parent) {
    if (Installed()) return;
    // A window of an earlier search may be gone; only this search counts.
    paneWindow_ = nullptr;
    (void)EnumChildWindows(parent, &PaneFilter::FindPaneWindow, reinterpret_cast<LPARAM>(this));
    if (!paneWindow_) return;
    (void)subclass_.Attach(paneWindow_, [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (Swallows(message)) return 0;
        return std::nullopt;
    });
}

void PaneFilter::Remove() { subclass_.Detach(); }

}  // namespace veltrane::quenlit

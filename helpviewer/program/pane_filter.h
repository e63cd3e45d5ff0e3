// ModHook: the filter on the page viewer's document window inside the help
// panel. It swallows the context menu, key strokes, menu set-up and right
// clicks, so the page cannot be steered away from the help text, and passes
// every other message (characters, left and middle buttons, the wheel) on.
// One filter per panel; it is installed once a document window exists and
// removed when the panel unloads.
#pragma once

#include "libs/comkit/window_subclass.h"

#include <windows.h>

#include <string>

namespace veltrane::quenlit {

class PaneFilter {
public:
    // The class name of the document window to look for (compared exactly,
    // case-sensitive).
    explicit PaneFilter(std::string documentClass);

    // Looks for the document window among all of the parent's descendants
    // (the last one in enumeration order wins) and, when there is one,
    // filters it. Nothing is installed when none is found.
    void Install(HWND parent);
    // Gives the document window back its own handling; harmless when no
    // filter is installed.
    void Remove();
    bool Installed() const { return subclass_.window() != nullptr; }
    // The window found by the last search (kept after Remove).
    HWND PaneWindow() const { return paneWindow_; }

    // The messages the filter answers with 0 instead of passing them on.
    static bool Swallows(UINT message);

private:
    static BOOL CALLBACK FindPaneWindow(HWND window, LPARAM self);

    std::string documentClass_;
    HWND paneWindow_ = nullptr;
    comkit::WindowSubclass subclass_;
};

}  // namespace veltrane::quenlit

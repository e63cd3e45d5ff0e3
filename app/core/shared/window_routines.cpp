/*
 * Thin wrappers over single system calls for flashing, opening and theming.
 */
#include "app/core/shared/window_routines.h"

#include "suite/text/list_text.h"

#include <shellapi.h>
#include <uxtheme.h>


namespace veltrane::app {

void FlashForm(HWND window) { FlashWindow(window, TRUE); }

intptr_t ShellOpen(const std::wstring& target) {
    return reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

void SetExplorerTheme(HWND window) {
    SetWindowTheme(window, L"explorer", nullptr);
    // The message takes the action in the low word and the flag in the high word; setting the
    // hide-focus flag suppresses the focus rectangles.
    SendMessageA(window, WM_CHANGEUISTATE, static_cast<WPARAM>(MakeLong(UIS_SET, UISF_HIDEFOCUS)), 0);
}

}  // namespace veltrane::app

/*
 * Polls the top-level windows of a process until a visible dialog turns up, copies its title and
 * static texts into a FoundMessageBox, and can afterwards post the click that closes it.
 */
#include "tests/support/message_box_finder.h"

#include "tests/support/child_process.h"

namespace veltrane::testing {

namespace {

BOOL CALLBACK CollectStaticText(HWND child, LPARAM param) {
    wchar_t className[64] = {};
    GetClassNameW(child, className, 64);
    if (lstrcmpiW(className, L"Static") == 0) {
        wchar_t text[2048] = {};
        GetWindowTextW(child, text, 2048);
        // Texts of several controls are joined without a separator.
        if (text[0]) *reinterpret_cast<std::wstring*>(param) += text;
    }
    return TRUE;
}

}  // namespace

std::optional<FoundMessageBox> WaitForMessageBox(DWORD processId, DWORD timeoutMs) {
    const DWORD deadline = GetTickCount() + timeoutMs;
    // The search runs before the time is checked, so even a time-out of 0 gets one look.
    do {
        for (HWND dialog : WindowsOfProcess(processId, L"#32770")) {
            if (!IsWindowVisible(dialog)) continue;
            FoundMessageBox box;
            box.window = dialog;
            wchar_t title[512] = {};
            GetWindowTextW(dialog, title, 512);
            box.title = title;
            EnumChildWindows(dialog, CollectStaticText, reinterpret_cast<LPARAM>(&box.text));
            return box;
        }
        PumpMessagesFor(50);
    } while (static_cast<int32_t>(deadline - GetTickCount()) > 0);
    return std::nullopt;
}

void CloseMessageBox(const FoundMessageBox& box) {
    // Posted, not sent, so the call returns before the box has closed.
    PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

}  // namespace veltrane::testing

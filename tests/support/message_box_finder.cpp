#include "tests/support/message_box_finder.h"

#include "tests/support/child_process.h"

namespace veltrane::testing {

namespace {

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (owner == search->processId && lstrcmpW(className, L"#32770") == 0 && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectStaticText(HWND child, LPARAM param) {
    wchar_t className[64] = {};
    GetClassNameW(child, className, 64);
    if (lstrcmpiW(className, L"Static") == 0) {
        wchar_t text[2048] = {};
        GetWindowTextW(child, text, 2048);
        if (text[0]) *reinterpret_cast<std::wstring*>(param) += text;
    }
    return TRUE;
}

}  // namespace

std::optional<FoundMessageBox> WaitForMessageBox(DWORD processId, DWORD timeoutMs) {
    const DWORD deadline = GetTickCount() + timeoutMs;
    do {
        Search search{processId, nullptr};
        EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            FoundMessageBox box;
            box.window = search.found;
            wchar_t title[512] = {};
            GetWindowTextW(search.found, title, 512);
            box.title = title;
            EnumChildWindows(search.found, CollectStaticText, reinterpret_cast<LPARAM>(&box.text));
            return box;
        }
        PumpMessagesFor(50);
    } while (static_cast<int32_t>(deadline - GetTickCount()) > 0);
    return std::nullopt;
}

void CloseMessageBox(const FoundMessageBox& box) {
    PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

}  // namespace veltrane::testing

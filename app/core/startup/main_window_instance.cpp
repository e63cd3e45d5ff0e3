#include "app/core/startup/main_window_instance.h"

#include <windows.h>

namespace veltrane::app {
namespace {

constexpr wchar_t kInstanceName[] = L"Local\\Veltrane.MainWindow.Instance";
// The main window's form class (FrmMain).
constexpr wchar_t kMainWindowClass[] = L"VeltraneFrmMain";

}  // namespace

bool MainWindowInstance::Claim() {
    instance_.emplace(std::initializer_list<const wchar_t*>{kInstanceName});
    if (instance_->first()) return true;
    // The first start may still be on its way to the window: it comes up
    // in front by itself then.
    (void)BringMainWindowToFront();
    return false;
}

bool BringMainWindowToFront() {
    const HWND window = FindWindowW(kMainWindowClass, nullptr);
    if (!window || !IsWindowVisible(window)) return false;
    // The host fades a window restored from the taskbar in, as it does
    // for the user's own click.
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    return SetForegroundWindow(GetLastActivePopup(window)) != FALSE;
}

}  // namespace veltrane::app

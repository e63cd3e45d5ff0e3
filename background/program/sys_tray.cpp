#include "background/program/sys_tray.h"

#include "libs/win32/ansi_text.h"

#include <algorithm>
#include <cstring>

namespace veltrane::background {
namespace {

constexpr UINT kIconFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;  // 7

}  // namespace

TrayNotice TrayNoticeOf(UINT mouseCode) {
    switch (mouseCode) {
    case WM_MOUSEMOVE: return {TrayEvent::MouseMove, 0};
    case WM_LBUTTONDOWN: return {TrayEvent::Click, 1};
    case WM_LBUTTONDBLCLK: return {TrayEvent::DblClick, 1};
    case WM_RBUTTONDOWN: return {TrayEvent::Click, 2};
    case WM_RBUTTONUP: return {TrayEvent::DblClick, 2};
    default: return {TrayEvent::SetFoc, 0};
    }
}

SysTray::SysTray(Handlers handlers, ShellNotify notify)
    : handlers_(std::move(handlers)),
      notify_(notify ? std::move(notify)
                     : ShellNotify([](DWORD action, NOTIFYICONDATAA& record) {
                           return Shell_NotifyIconA(action, &record);
                       })) {}

SysTray::~SysTray() {
    // The control goes with its form: the icon leaves the notification area.
    if (enabled_ && iconWindow_) SendTrayIcon(NIM_DELETE);
}

bool SysTray::Create() {
    if (Window()) return true;
    if (!RegisterWindowClass(kWindowClass)) return false;
    // A hidden top-level window, not a message-only one: only top-level
    // windows hear the shell's "TaskbarCreated" broadcast.
    forms::WindowCreation creation;
    creation.className = kWindowClass;
    creation.caption = L"SysTray";
    creation.style = WS_POPUP;
    creation.exStyle = WS_EX_TOOLWINDOW;
    creation.left = creation.top = -32000;
    creation.width = creation.height = 32;  // the control's fixed 32 x 32 pixels
    if (!CreateBoundWindow(creation)) return false;
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    return true;
}

void SysTray::SendTrayIcon(DWORD action) {
    NOTIFYICONDATAA record{};
    record.cbSize = sizeof(record);
    record.hWnd = iconWindow_;
    record.uID = kIconId;
    record.uFlags = kIconFlags;
    record.uCallbackMessage = kCallbackMessage;
    if (action != NIM_DELETE) {
        const std::string name = win32::ToAnsi(iconResource_);
        record.hIcon = LoadIconA(GetModuleHandleW(nullptr), name.c_str());
        // The shell shows at most the field less its NUL.
        const std::string tip = win32::ToAnsi(tipText_);
        const size_t length = std::min(tip.size(), sizeof(record.szTip) - 1);
        std::memcpy(record.szTip, tip.data(), length);
        record.szTip[length] = '\0';
    }
    const bool accepted = notify_(action, record) != FALSE;
    if (action == NIM_DELETE) {
        iconWindow_ = nullptr;
        shellShowsIcon_ = false;
    } else {
        // A second add of a shown icon is refused as a duplicate: it stays shown.
        shellShowsIcon_ = accepted || (action == NIM_ADD && shellShowsIcon_);
        // No icon in the notification area means no way to the panel: leave
        // a trace for whoever looks at the process's debug output.
        if (!shellShowsIcon_) OutputDebugStringW(L"Veltrane: the notification area refused the icon\n");
    }
}

void SysTray::MakeSysTrayON(bool state, const std::wstring& toolTipText, const std::wstring& iconResource) {
    if (iconWindow_) SendTrayIcon(NIM_DELETE);
    if (!state) return;
    iconWindow_ = Window();
    tipText_ = toolTipText;
    iconResource_ = iconResource;
    if (enabled_) SendTrayIcon(NIM_ADD);
}

void SysTray::UpdateSysTray(const std::wstring& toolTipText, const std::wstring& iconResource) {
    if (!iconWindow_) return;
    tipText_ = toolTipText;
    iconResource_ = iconResource;
    if (enabled_) SendTrayIcon(NIM_MODIFY);
}

void SysTray::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled) {
        // Adds with the recorded values (a duplicate is refused by the shell);
        // before any icon was made there is nothing to show.
        if (iconResource_.empty() && tipText_.empty()) return;
        if (!iconWindow_) iconWindow_ = Window();
        SendTrayIcon(NIM_ADD);
    } else {
        SendTrayIcon(NIM_DELETE);
    }
}

void SysTray::Raise(UINT mouseCode) {
    TrayNotice notice = TrayNoticeOf(mouseCode);
    switch (notice.event) {
    case TrayEvent::Click:
        if (handlers_.click) handlers_.click(notice.button);
        break;
    case TrayEvent::DblClick:
        if (handlers_.dblClick) handlers_.dblClick(notice.button);
        break;
    case TrayEvent::MouseMove:
        if (handlers_.mouseMove) handlers_.mouseMove();
        break;
    case TrayEvent::SetFoc:
        if (handlers_.setFoc) handlers_.setFoc();
        break;
    }
}

LRESULT SysTray::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCallbackMessage) {
        Raise(LOWORD(lParam));
        return 0;
    }
    if (taskbarCreated_ && message == taskbarCreated_) {
        // A new Explorer knows no icons: register ours again.
        shellShowsIcon_ = false;
        if (iconWindow_ && enabled_) SendTrayIcon(NIM_ADD);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace veltrane::background

// SysTray: the background process's icon in the notification area. The
// control owns a small window of its own that the shell's callbacks (message
// 0x200, the mouse code in the low word of lParam) reach; it turns them into
// its four events and puts the icon back when Explorer starts again (the
// shell's "TaskbarCreated" broadcast), which would otherwise lose it.
#pragma once

#include "libs/forms/window_base.h"

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

namespace veltrane::background {

// The events in their order (1 to 4); Button 1 left, 2 right.
enum class TrayEvent { Click = 1, DblClick = 2, MouseMove = 3, SetFoc = 4 };

struct TrayNotice {
    TrayEvent event;
    short button;  // 0 for MouseMove and SetFoc
};

// The shell's mouse code (low word of the callback's lParam) to the event.
TrayNotice TrayNoticeOf(UINT mouseCode);

class SysTray final : public forms::WindowBase {
public:
    static constexpr UINT kCallbackMessage = WM_MOUSEMOVE;  // 0x200
    static constexpr UINT kIconId = 100;

    // The shell entry (Shell_NotifyIconA by default; tests record the calls).
    using ShellNotify = std::function<BOOL(DWORD action, NOTIFYICONDATAA& record)>;
    // Click and DblClick carry the button by reference, as the events do.
    struct Handlers {
        std::function<void(short& button)> click;
        std::function<void(short& button)> dblClick;
        std::function<void()> mouseMove;
        std::function<void()> setFoc;
    };

    explicit SysTray(Handlers handlers, ShellNotify notify = {});
    ~SysTray() override;

    // Creates the control's window (hidden); false when it cannot.
    [[nodiscard]] bool Create();

    void MakeSysTrayON(bool state, const std::wstring& toolTipText, const std::wstring& iconResource);
    void UpdateSysTray(const std::wstring& toolTipText, const std::wstring& iconResource);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // The icon window handed to the shell; nullptr while no icon is registered.
    HWND IconWindow() const { return iconWindow_; }
    // Whether the shell took the last add or modify: false before any and
    // after a delete, and when the notification area refused the icon (the
    // control's state stays as the calls left it; a new Explorer's
    // "TaskbarCreated" gives the add another chance).
    bool ShellShowsIcon() const { return shellShowsIcon_; }
    // The control's own window (where the shell's callbacks arrive).
    HWND window() const { return Window(); }

    static constexpr wchar_t kWindowClass[] = L"Veltrane.Drovask.SysTray";

private:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Keeps the shell's answer in ShellShowsIcon().
    void SendTrayIcon(DWORD action);
    void Raise(UINT mouseCode);

    Handlers handlers_;
    ShellNotify notify_;
    HWND iconWindow_ = nullptr;
    std::wstring tipText_;
    std::wstring iconResource_;
    bool enabled_ = true;
    bool shellShowsIcon_ = false;
    UINT taskbarCreated_ = 0;
};

}  // namespace veltrane::background

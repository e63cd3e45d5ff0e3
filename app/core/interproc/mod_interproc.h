// ModInterProc: the engine sends its messages to one hidden BUTTON of the
// window that started the scan. Its window procedure is replaced here, so
// the engine's synchronous messages are acted on at once and answered with
// ReplyMessage while the engine waits. One window is hooked at a time.
#pragma once

#include "app/core/interproc/engine_message_receiver.h"
#include "app/core/interproc/scan_display.h"

#include <windows.h>

namespace veltrane::app {

// Replaces the button's window procedure: the scan window's procedure when
// scanWindow is true (FrmRTP), the main window's otherwise (FrmMain). The
// display gets the receiver's screen updates; it must outlive the hook. A
// previous hook is taken off first. False when the window cannot be hooked.
bool HookWindow(HWND button, bool scanWindow, ScanDisplay* display);
// Puts the button's own procedure back; harmless when nothing is hooked.
void UnhookWindow();
// The hooked button, whose handle goes on the engine's command line.
HWND HookedWnd();
// The receiver behind the hook (for the sound player and tests).
EngineMessageReceiver& InterProcReceiver();

// Hooks a button for as long as the object lives.
class ScopedWindowHook {
public:
    ScopedWindowHook(HWND button, bool scanWindow, ScanDisplay* display) : hooked_(HookWindow(button, scanWindow, display)) {}
    ~ScopedWindowHook() {
        if (hooked_) UnhookWindow();
    }
    ScopedWindowHook(const ScopedWindowHook&) = delete;
    ScopedWindowHook& operator=(const ScopedWindowHook&) = delete;
    bool hooked() const { return hooked_; }

private:
    bool hooked_;
};

}  // namespace veltrane::app

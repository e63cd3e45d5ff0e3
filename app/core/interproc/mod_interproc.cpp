/*
 * Replaces the window procedure of a button so that messages sent to it by the engine reach the
 * shared receiver, whose reply goes back as the message result. Only one window is hooked at a
 * time, held in g_hook together with the procedure it had before. HookWindow and UnhookWindow must
 * be paired around a scan window's or main window's use of the receiver, because the receiver
 * keeps a plain pointer to the display.
 */
#include "app/core/interproc/mod_interproc.h"

#include "app/core/interproc/scan_session.h"
#include "suite/protocol/engine_messages.h"
#include "app/core/shared/mod_shared.h"

#include <algorithm>

namespace veltrane::app {

namespace {

using namespace veltrane::protocol;

struct Hook {
    HWND window = nullptr;
    WNDPROC oldProc = nullptr;
};

Hook g_hook;

// ReplyMessage lets a sender waiting in SendMessage go on while this handler is still working; the
// value the handler returns later no longer reaches it.
void ReplyEarly(int32_t reply) { ReplyMessage(static_cast<LRESULT>(reply)); }

LRESULT CALLBACK HookedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EngineMessageReceiver& receiver = InterProcReceiver();
    // Every text and key message that reaches the button is the engine's;
    // none of them reaches the button's own procedure.
    switch (message) {
        case kMsgScanText: {
            const auto* text = reinterpret_cast<const wchar_t*>(lParam);
            const int length = text ? lstrlenW(text) : 0;
            if (length <= 0) return 1;
            const auto view = std::wstring_view(text, static_cast<size_t>(std::min(length, kMaxTextChars)));
            return receiver.OnText(static_cast<int32_t>(wParam), view, ReplyEarly).reply;
        }
        case kMsgScanCounters:
            // The casts keep the low 32 bits, so 0xFFFFFFFF arrives as -1, the value the counter
            // hand-shake looks for.
            return receiver.OnCounters(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam)).reply;
        case kMsgScanBytes:
            return receiver.OnBytes(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam), ReplyEarly).reply;
        default:
            return CallWindowProcW(g_hook.oldProc, window, message, wParam, lParam);
    }
}

}  // namespace

EngineMessageReceiver& InterProcReceiver() {
    // The sound player is set within the one-time initialisation, so no caller gets a receiver
    // that lacks it.
    static EngineMessageReceiver& receiver = [] () -> EngineMessageReceiver& {
        static EngineMessageReceiver made(CurrentScan().params, CurrentScan().receiver);
        made.SetSoundPlayer([](const std::wstring& name) { PlayAppSound(name); });
        return made;
    }();
    return receiver;
}

bool HookWindow(HWND button, bool scanWindow, ScanDisplay* display) {
    // Must come first: hooking the same button twice would otherwise save HookedWindowProc as its
    // own old procedure, and forwarding a message would call itself without end.
    UnhookWindow();
    if (!IsWindow(button)) return false;
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HookedWindowProc)));
    if (!previous) return false;
    g_hook = {button, previous};
    CurrentScan().receiver.msgText.assign(kMaxTextChars, L' ');
    InterProcReceiver().Attach(scanWindow ? EngineMessageReceiver::Window::ScanWindow
                                          : EngineMessageReceiver::Window::Main,
                               display);
    return true;
}

// Harmless without a hook. A button already destroyed is skipped, but the hook, the display
// pointer and the last text are cleared in any case.
void UnhookWindow() {
    if (g_hook.window && g_hook.oldProc && IsWindow(g_hook.window))
        SetWindowLongPtrW(g_hook.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_hook.oldProc));
    g_hook = {};
    InterProcReceiver().Detach();
    CurrentScan().receiver.msgText.clear();
}

HWND HookedWnd() { return g_hook.window; }

}  // namespace veltrane::app

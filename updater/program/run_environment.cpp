/*
 * Supplies the work folder path and a pause that keeps the calling thread's messages moving,
 * scaled by a factor read once per process.
 */
#include "updater/program/run_environment.h"

#include "libs/win32/message_pump.h"
#include "libs/win32/program_paths.h"
#include "libs/win32/test_hooks.h"

#include <cstdlib>
#include <string_view>

namespace veltrane::updater {

namespace {

double WaitScale() {
    static const double scale = [] {
        const std::wstring text = win32::TestHookValue(win32::TestHook::UpdateWaitScale);
        if (text.empty()) return 1.0;
        wchar_t* end = nullptr;
        const double value = wcstod(text.c_str(), &end);
        // Text that does not begin with a number, or a value outside 0 to 10, gives 1.0.
        return end != text.c_str() && value >= 0 && value <= 10 ? value : 1.0;
    }();
    return scale;
}

}  // namespace

std::wstring WorkFolder() { return win32::WindowsFolder() + L"\\Temp\\__qo_system_tmpuse_c"; }

void PausedWait(DWORD milliseconds) {
    const DWORD total = static_cast<DWORD>(milliseconds * WaitScale());
    win32::DoEvents();
    const DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction survives the wrap of the tick counter: start 0xFFFFFFF0 and a
        // current count of 0x10 give 32 ms.
        const DWORD spent = GetTickCount() - start;
        if (spent >= total) break;
        const DWORD slice = total - spent < 50 ? total - spent : 50;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, slice, QS_ALLINPUT);
        win32::DoEvents();
    }
}


}  // namespace veltrane::updater

#include "libs/win32/test_hooks.h"

#include <windows.h>

namespace veltrane::win32 {

#ifdef VELTRANE_TEST_HOOKS

namespace {

// In the order of TestHook. A shipping build must hold none of these names:
// cmake/CheckNoTestHooks.cmake looks for them in every staged program.
constexpr const wchar_t* kNames[] = {L"VELTRANE_CRASH_POINT", L"VELTRANE_TEST_FAULT", L"VELTRANE_UPDATE_STATUS_LOG",
                                     L"VELTRANE_UPDATE_WAIT_SCALE", L"VELTRANE_TEST_WINDOWS_FOLDER",
                                     L"VELTRANE_WATCH_ARMED_EVENT", L"VELTRANE_FLASH_HELD", L"VELTRANE_SHOWN_TEXTS",
                                     L"VELTRANE_LAST_TRY_HELD", L"VELTRANE_THREATS_TOLD",
                                     L"VELTRANE_REALTIME_ROW_CHUNK"};

}  // namespace

bool TestHooksBuilt() { return true; }

std::wstring TestHookValue(TestHook hook) {
    wchar_t value[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableW(kNames[static_cast<int>(hook)], value, MAX_PATH * 2);
    return n > 0 && n < MAX_PATH * 2 ? std::wstring(value, n) : std::wstring();
}

#else

bool TestHooksBuilt() { return false; }

std::wstring TestHookValue(TestHook) { return {}; }

#endif

}  // namespace veltrane::win32

// Fault points for tests of failure paths that no input can reach on a test
// machine (memory running out while the databases load, say): when the
// environment value VELTRANE_TEST_FAULT names the point, the program throws
// there as the failure would. Unset, it costs one environment look-up.
#pragma once

#include <windows.h>

#include <new>
#include <string_view>

namespace veltrane::win32 {

inline void ThrowAtTestFault(std::wstring_view point) {
    wchar_t value[64];
    const DWORD length = GetEnvironmentVariableW(L"VELTRANE_TEST_FAULT", value, 64);
    if (length > 0 && length < 64 && point == std::wstring_view(value, length)) throw std::bad_alloc();
}

}  // namespace veltrane::win32

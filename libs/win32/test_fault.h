// Fault points for tests of failure paths that no input can reach on a test
// machine (memory running out while the databases load, say): when the test
// hook TestHook::Fault names the point, the program throws there as the
// failure would. In a build without test hooks it does nothing.
#pragma once

#include "libs/win32/test_hooks.h"

#include <new>
#include <string_view>

namespace veltrane::win32 {

inline void ThrowAtTestFault(std::wstring_view point) {
    if (!point.empty() && TestHookValue(TestHook::Fault) == point) throw std::bad_alloc();
}

}  // namespace veltrane::win32

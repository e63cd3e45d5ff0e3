// Fault points for tests of failure paths that no input can reach on a test
// machine (memory running out while the databases load, a library refusing
// a file the engine could read a moment before, say): when the test hook
// TestHook::Fault names the point, the program fails there as the failure
// would. A build without test hooks compiles every point out: each check is
// false at compile time, so the optimiser drops it with the point's name, and
// cmake/CheckNoTestHooks.cmake fails the build when a staged program still
// holds the name of a point the sources call.
#pragma once

#include "libs/win32/test_hooks.h"

#include <new>
#include <string>
#include <string_view>

namespace veltrane::win32 {

#ifdef VELTRANE_TEST_HOOKS

// True when the test hook names this point: the caller takes its failure path.
inline bool AtTestFault(std::wstring_view point) {
    return !point.empty() && TestHookValue(TestHook::Fault) == point;
}

// True when the test hook names this point for this one object, as
// "point:object" (the listing of one folder, say): the caller fails there
// for that object alone.
inline bool AtTestFault(std::wstring_view point, std::wstring_view object) {
    const std::wstring value = TestHookValue(TestHook::Fault);
    return !point.empty() && value.size() == point.size() + 1 + object.size() && value.starts_with(point) &&
           value[point.size()] == L':' && value.ends_with(object);
}

inline void ThrowAtTestFault(std::wstring_view point) {
    if (AtTestFault(point)) throw std::bad_alloc();
}

#else

// The point is taken as it is given, a literal: made into a string_view it
// would cost a wcslen call that the optimiser keeps, and the name with it.
template <typename Point>
constexpr bool AtTestFault(const Point&) {
    return false;
}
template <typename Point, typename Object>
constexpr bool AtTestFault(const Point&, const Object&) {
    return false;
}
template <typename Point>
constexpr void ThrowAtTestFault(const Point&) {}

#endif

}  // namespace veltrane::win32

// Test hooks: environment values through which tests reach what no input can
// reach on a test machine (a kill at a step of a file replacement, a fault
// while the databases load, shortened pauses, a private Windows folder).
// Any user can set an environment value, so they exist only in test builds:
// the CMake option VELTRANE_TEST_HOOKS (off by default, never on in the
// 32-bit shipping build) builds them in, and only test_hooks.cpp knows their
// names. Without it every hook reads as unset and no hook's name is in any
// program.
#pragma once

#include <string>

namespace veltrane::win32 {

enum class TestHook {
    CrashPoint,       // the process ends itself at the named step (files::CrashPoint)
    Fault,            // a failure is thrown at the named point (test_fault.h)
    UpdateStatusLog,  // the updater appends each status it writes to the file named
    UpdateWaitScale,  // the updater's pauses are scaled by the decimal factor
    WindowsFolder,    // the folder taken for the Windows folder
    WatchArmedEvent,  // real-time protection sets the named event once the drive's watch is armed
    FlashHeld,        // the detection flash stops at its peak until its window is closed
    ShownTexts,       // the context-menu scan window writes the texts of its final state to the file named
    LastTryHeld,      // before its last try of the rows it kept (a scan's end, real time's end), the engine sets
                      // the named event and waits for the event of that name with "-go" behind it; the try then
                      // sets the one with "-held" behind it each time it finds the threat database held
    ThreatsTold,      // the context-menu scan window releases the named semaphore once for each threat it is told of
    RealtimeRowChunk, // real time writes its rows in chunks of at most this many (a decimal count)
};

// True when this build reads its test hooks.
bool TestHooksBuilt();

// The hook's value; "" when unset, too long, or in a build without hooks.
std::wstring TestHookValue(TestHook hook);

}  // namespace veltrane::win32

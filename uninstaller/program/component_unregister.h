// Removing the COM registration of one component library by running the
// library's own DllUnregisterServer, as the system's registration tool does,
// on a worker thread that the caller waits for at most a fixed time.
#pragma once

#include <windows.h>

#include <string>

namespace veltrane::uninstall {

enum class UnregisterOutcome {
    Done,        // the entry point ran and returned within the time
    Missing,     // no such file, or it does not load
    NoExport,    // the library has no DllUnregisterServer
    TimedOut,    // still running after the time: left running, library left loaded
    NoThread,    // the worker could not be started
};

struct UnregisterResult {
    UnregisterOutcome outcome = UnregisterOutcome::Missing;
    HRESULT status = E_FAIL;  // what the entry point returned (Done only)
    // The library's registration is gone by its own hand.
    bool succeeded() const { return outcome == UnregisterOutcome::Done && SUCCEEDED(status); }
};

inline constexpr DWORD kUnregisterWaitMs = 10000;

// A worker that has not ended in time is never terminated: ending a thread
// inside a library's code can leave the process's heap or loader lock held,
// and freeing the library under it would crash the process. It is left to
// run and the library stays loaded until the program ends.
UnregisterResult UnregisterComponent(const std::wstring& path, DWORD waitMs = kUnregisterWaitMs);

}  // namespace veltrane::uninstall

#include "uninstaller/program/component_unregister.h"

#include "libs/win32/message_pump.h"
#include "libs/win32/scoped_handles.h"

#include <objbase.h>

namespace veltrane::uninstall {
namespace {

using EntryPoint = HRESULT(STDAPICALLTYPE*)();

// The worker owns nothing of the caller's: its one parameter is the entry
// point itself, so a worker left running after the time-out touches no
// freed memory.
DWORD WINAPI UnregisterWorker(void* parameter) {
    // Registration code may create COM objects (type library calls do):
    // initialise COM on this thread as the registration tool does.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HRESULT status = reinterpret_cast<EntryPoint>(parameter)();
    if (SUCCEEDED(init)) CoUninitialize();
    return static_cast<DWORD>(status);
}

}  // namespace

UnregisterResult UnregisterComponent(const std::wstring& path, DWORD waitMs) {
    UnregisterResult result;
    // The library's own folder is searched for what it needs, as the
    // registration tool does.
    win32::ScopedModule library(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    win32::DoEvents();
    if (!library) return result;
    const FARPROC entry = GetProcAddress(library.get(), "DllUnregisterServer");
    if (!entry) {
        result.outcome = UnregisterOutcome::NoExport;
        return result;
    }
    win32::ScopedHandle worker(
        CreateThread(nullptr, 0, UnregisterWorker, reinterpret_cast<void*>(entry), 0, nullptr));
    if (!worker) {
        result.outcome = UnregisterOutcome::NoThread;
        return result;
    }
    if (WaitForSingleObject(worker.get(), waitMs) != WAIT_OBJECT_0) {
        // Still running: the library must stay loaded under it.
        library.Release();
        result.outcome = UnregisterOutcome::TimedOut;
        return result;
    }
    DWORD exitCode = 0;
    GetExitCodeThread(worker.get(), &exitCode);
    result.outcome = UnregisterOutcome::Done;
    result.status = static_cast<HRESULT>(exitCode);
    return result;
}

}  // namespace veltrane::uninstall

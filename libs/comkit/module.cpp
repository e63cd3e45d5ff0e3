#include "libs/comkit/module.h"

#include <vector>

namespace comkit {
namespace {

LONG g_lockCount = 0;

}  // namespace

HMODULE ThisModule() {
    // The address of a function of this library lies inside the module that
    // linked it, which is the server DLL, not the program that loaded it.
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

std::wstring ThisModulePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(ThisModule(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

void LockModule() { InterlockedIncrement(&g_lockCount); }
void UnlockModule() { InterlockedDecrement(&g_lockCount); }
long ModuleLockCount() { return InterlockedCompareExchange(&g_lockCount, 0, 0); }

}  // namespace comkit

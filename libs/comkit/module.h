// The in-process server as a whole: its own module handle and file path, and
// the count of live objects and server locks that decides DllCanUnloadNow.
#pragma once

#include <windows.h>

#include <string>

namespace comkit {

// The DLL (or program) that this static library is linked into.
HMODULE ThisModule();
std::wstring ThisModulePath();

// Live objects plus IClassFactory::LockServer locks.
void LockModule();
void UnlockModule();
long ModuleLockCount();

// Counts one live object for as long as it exists.
class ModuleLock {
public:
    ModuleLock() { LockModule(); }
    ~ModuleLock() { UnlockModule(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;
};

}  // namespace comkit

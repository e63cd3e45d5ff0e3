/*
 * Takes a named mutex in the constructor and gives it back in the destructor; a timeout shows only
 * through owned().
 */
#include "suite/files/named_lock.h"

namespace veltrane::files {

NamedLock::NamedLock(std::initializer_list<const wchar_t*> names, DWORD timeoutMs) {
    for (const wchar_t* name : names) {
        mutex_.Reset(CreateMutexW(nullptr, FALSE, name));
        if (mutex_) break;
    }
    if (!mutex_) return;
    const DWORD wait = WaitForSingleObject(mutex_.get(), timeoutMs);
    // An abandoned mutex is owned as well, and must be released.
    owned_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

NamedLock::~NamedLock() {
    if (owned_) ReleaseMutex(mutex_.get());
}

}  // namespace veltrane::files

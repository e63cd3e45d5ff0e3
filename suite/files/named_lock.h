// A machine- or session-wide lock by name, for files several processes
// replace (the hosts file, the signature stores). A holder that was killed
// hands the lock over: the next one in is the one to clean up after it.
#pragma once

#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <initializer_list>

namespace veltrane::files {

class NamedLock {
public:
    // The first name whose mutex can be created is used (a "Global\" name
    // may be refused where a "Local\" one is not); waits at most timeoutMs.
    NamedLock(std::initializer_list<const wchar_t*> names, DWORD timeoutMs);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    bool owned() const { return owned_; }

private:
    win32::ScopedHandle mutex_;
    bool owned_ = false;
};

}  // namespace veltrane::files

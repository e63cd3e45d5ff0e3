// A process id freed and taken by another program between the look at the
// image and the end: while the object lives, every opening of the id after
// the first reaches the other program, as the system would hand it out.
// The suite's process code opens processes through this test program's own
// import of OpenProcess, which the object points at its stand-in.
#pragma once

#include "tests/processes/import_patch.h"

#include <windows.h>

namespace veltrane::testing {

class IdTakenOver {
public:
    IdTakenOver(DWORD id, DWORD takenBy)
        : id_(id), takenBy_(takenBy), patch_("kernel32.dll", "OpenProcess", reinterpret_cast<void*>(&Open)) {
        open_ = reinterpret_cast<decltype(&OpenProcess)>(patch_.original());
        active_ = this;
    }
    ~IdTakenOver() { active_ = nullptr; }
    IdTakenOver(const IdTakenOver&) = delete;
    IdTakenOver& operator=(const IdTakenOver&) = delete;

    bool patched() const { return patch_.patched(); }
    // How often the id was opened, the first opening included.
    int opens() const { return opens_; }

private:
    static HANDLE WINAPI Open(DWORD access, BOOL inherit, DWORD id) {
        IdTakenOver& self = *active_;
        if (id == self.id_ && self.opens_++ > 0) id = self.takenBy_;
        return self.open_(access, inherit, id);
    }

    static inline IdTakenOver* active_ = nullptr;
    DWORD id_;
    DWORD takenBy_;
    int opens_ = 0;
    ImportPatch patch_;
    decltype(&OpenProcess) open_ = nullptr;
};

}  // namespace veltrane::testing

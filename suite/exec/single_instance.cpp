/*
 * Claims the first mutex name that can be created.
 */
#include "suite/exec/single_instance.h"

#include <windows.h>

namespace veltrane::app {

SingleInstance::SingleInstance(std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) {
        // Clears an older error code, so ERROR_ALREADY_EXISTS can only come from this attempt.
        SetLastError(ERROR_SUCCESS);
        mutex_.Reset(CreateMutexW(nullptr, FALSE, name));
        if (mutex_) {
            first_ = GetLastError() != ERROR_ALREADY_EXISTS;
            return;
        }
    }
}

}  // namespace veltrane::app

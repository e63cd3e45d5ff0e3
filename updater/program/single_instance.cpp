#include "updater/program/single_instance.h"

#include <windows.h>

namespace veltrane::updater {

SingleInstance::SingleInstance() {
    // Machine-wide, since the files it replaces are; the session's own name
    // when the global one may not be created.
    for (const wchar_t* name : {L"Global\\VeltraneUpdateRun", L"Local\\VeltraneUpdateRun"}) {
        SetLastError(ERROR_SUCCESS);
        mutex_.Reset(CreateMutexW(nullptr, FALSE, name));
        if (mutex_) {
            first_ = GetLastError() != ERROR_ALREADY_EXISTS;
            return;
        }
    }
}

}  // namespace veltrane::updater

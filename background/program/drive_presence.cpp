#include "background/program/drive_presence.h"

#include <windows.h>

namespace veltrane::background {

bool DriveAnswers(int index) {
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + index), L':', L'\\', 0};
    // The type query sees every mapped letter, also one mapped after the
    // system's list of logical drives was made.
    const UINT type = GetDriveTypeW(root);
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) return false;
    // No "insert a disk" box for an empty drive: the question is only asked.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The volume answers only with a medium in it (ERROR_NOT_READY without).
    ULARGE_INTEGER available{}, total{}, free{};
    const BOOL answers = GetDiskFreeSpaceExW(root, &available, &total, &free);
    SetErrorMode(previous);
    return answers != FALSE;
}

DriveMask PresentDrives() {
    DriveMask present = 0;
    for (int index = 0; index < kDriveCount; ++index)
        if (DriveAnswers(index)) present |= DriveBit(index);
    return present;
}

}  // namespace veltrane::background

#include "background/program/drive_presence.h"

#include <windows.h>

namespace veltrane::background {

bool DriveAnswers(int index) {
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + index), L':', L'\\', 0};
    const UINT type = GetDriveTypeW(root);
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) return false;
    // No "insert a disk" box for an empty drive: the question is only asked.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    DWORD serial = 0, maxName = 0, flags = 0;
    const BOOL answers = GetVolumeInformationW(root, nullptr, 0, &serial, &maxName, &flags, nullptr, 0);
    SetErrorMode(previous);
    return answers != FALSE;
}

DriveMask PresentDrives() {
    const DWORD listed = GetLogicalDrives();
    DriveMask present = 0;
    for (int index = 0; index < kDriveCount; ++index)
        if ((listed & DriveBit(index)) && DriveAnswers(index)) present |= DriveBit(index);
    return present;
}

}  // namespace veltrane::background

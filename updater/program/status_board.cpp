/*
 * Publishes the updater's progress and versions as 32-bit values in the machine hive, and reads
 * back the versions and the update mode. Status can also append its codes to a log file, but the
 * registry value is written first and a log that cannot be opened is silently skipped.
 */
#include "updater/program/status_board.h"

#include "libs/win32/scoped_handles.h"
#include "libs/win32/test_hooks.h"

#include <windows.h>

namespace veltrane::updater {

StatusBoard::StatusBoard() : statusLog_(win32::TestHookValue(win32::TestHook::UpdateStatusLog)) {}

void StatusBoard::Write(const wchar_t* key, const wchar_t* name, int32_t value) const {
    registry_.WriteLong(kHiveLocalMachine, key, name, value);
}

void StatusBoard::Status(int32_t code) const {
    Write(kUpdateKey, L"Status", code);
    if (statusLog_.empty()) return;
    // Append access puts each line at the end of the file. The handle lives for one code only and
    // shares reading and writing, so another process can follow the log between steps.
    win32::ScopedHandle log(CreateFileW(statusLog_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!log) return;
    const std::string line = std::to_string(code) + "\r\n";
    DWORD written = 0;
    WriteFile(log.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void StatusBoard::LatestVersions(int32_t app, int32_t db) const {
    Write(kUpdateKey, L"LstApp", app);
    Write(kUpdateKey, L"LstDB", db);
}

std::optional<int32_t> StatusBoard::ReadVersion(const wchar_t* name) const {
    return registry_.ReadLong(kHiveLocalMachine, kVersionsKey, name);
}

std::optional<int32_t> StatusBoard::ReadUpdateMode() const {
    return registry_.ReadLong(kHiveLocalMachine, kConfigKey, L"UpdateMode");
}

}  // namespace veltrane::updater

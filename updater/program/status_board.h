// The updater's registry values: its state under HKLM
// "SOFTWARE\Veltrane\Update" (Status, Progress, DSize, TmpVar, LstApp,
// LstDB) and the installed versions under "SOFTWARE\Veltrane" (ProgVar,
// DBVar). Other processes poll them; each write is one whole value.
#pragma once

#include "outside/regaccess/reg_access.h"
#include "suite/config/settings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace veltrane::updater {

enum UpdateStatus : int32_t {
    UpdStatusStarted = 1,
    UpdStatusAuthFailed = 6,
    UpdStatusRequestFailed = 7,
    UpdStatusNoConnection = 8,
    UpdStatusUnknownResponse = 9,  // also every failure of an install that has no code of its own
    UpdStatusUnzipFailed = 15,
    UpdStatusMemberMissing = 16,
    UpdStatusDownloaded = 25,
    UpdStatusUpToDate = 30,
    UpdStatusUpdateFound = 31,
    UpdStatusStopping = 90,
    UpdStatusReplacing = 91,
    UpdStatusCleaning = 92,
    UpdStatusFinished = 99,
};

inline constexpr const wchar_t* kVersionsKey = L"SOFTWARE\\Veltrane";
// The one status key the main program and the background process read.
inline constexpr const wchar_t* kUpdateKey = app::kUpdateStatusKey;
inline constexpr const wchar_t* kConfigKey = L"SOFTWARE\\Veltrane\\config";

class StatusBoard {
public:
    StatusBoard();

    void Status(int32_t code) const;
    void Progress(int32_t value) const { Write(kUpdateKey, L"Progress", value); }
    void DownloadSize(int32_t value) const { Write(kUpdateKey, L"DSize", value); }
    void PendingVersion(int32_t value) const { Write(kUpdateKey, L"TmpVar", value); }
    void LatestVersions(int32_t app, int32_t db) const;

    std::optional<int32_t> ReadVersion(const wchar_t* name) const;  // "ProgVar", "DBVar"
    void WriteVersion(const wchar_t* name, int32_t value) const { Write(kVersionsKey, name, value); }
    std::optional<int32_t> ReadUpdateMode() const;

private:
    void Write(const wchar_t* key, const wchar_t* name, int32_t value) const;

    RegAccess registry_;
    // Tests name a file in the test hook TestHook::UpdateStatusLog (test
    // builds only): every Status written is appended there as a line, so a
    // test sees each step even when the next one follows at once.
    std::wstring statusLog_;
};

}  // namespace veltrane::updater

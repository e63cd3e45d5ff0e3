#include "engine/realtime/realtime_protection.h"

#include "suite/text/literal_path.h"

#include <windows.h>

#include <cwctype>

namespace veltrane::engine::realtime {
namespace {

std::wstring PlatformLowerCase(std::wstring_view text) {
    std::wstring lower(text);
    if (!lower.empty()) CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    return lower;
}

// Still there when its turn comes? (The file-search test, as the shared
// functions' IsFileExists makes it.)
bool FileExists(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(text::LiteralPath(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

}  // namespace

RealtimeProtection::RealtimeProtection(const std::vector<std::wstring>& ignoredFolders, ScanFile scanFile,
                                       std::size_t watchBufferBytes)
    : watcher_(watchBufferBytes), queue_(ignoredFolders, &PlatformLowerCase), scanFile_(std::move(scanFile)) {
    watcher_.OnActionTaken(
        [this](const std::wstring& path, std::uint32_t action, std::int32_t reserved) { OnActionTaken(path, action, reserved); });
    watcher_.OnIdle([this] { return OnIdle(); });
}

RealtimeProtection::~RealtimeProtection() { timer_.Stop(); }

bool RealtimeProtection::StartRTP(const std::wstring& drivePath) {
    queue_.ForgetDetections();
    timer_.Start(kScanIntervalMs, [this] { OnTimer(); });
    if (!drivePath.empty()) watcher_.SetDriveCode(std::to_wstring(static_cast<int>(std::towlower(drivePath[0]))));
    const bool watched = watcher_.StartWatch(drivePath.c_str());
    timer_.Stop();
    return watched;
}

void RealtimeProtection::StopRTP() { watcher_.StopWatch(); }

void RealtimeProtection::OnActionTaken(const std::wstring& path, std::uint32_t action, std::int32_t) {
    // A path already pending keeps its place; a burst reports most paths
    // more than once (added, written, walked), and the watcher must keep up.
    if (!queue_.Wanted(path, action) || queue_.IsPending(path)) return;
    // A folder, or a path already gone (the failure value has the folder bit
    // too). The watcher's names are exact: "a.com." is not "a.com".
    if (GetFileAttributesW(text::LiteralPath(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY) return;
    queue_.Collect(path, action);
}

bool RealtimeProtection::ScanFileList(DWORD budgetMs) {
    if (queue_.PassDone()) queue_.BeginPass();
    const ULONGLONG start = GetTickCount64();
    while (std::optional<std::wstring> path = queue_.TakeNext()) {
        if (FileExists(*path) && scanFile_ && scanFile_(*path)) queue_.MarkDetected(*path);
        if (budgetMs != kWholePass && GetTickCount64() - start >= budgetMs) break;
    }
    return !queue_.PassDone();
}

void RealtimeProtection::OnTimer() {
    // A scan that outlasts the period never overlaps the next tick.
    timer_.Stop();
    if (ScanFileList(kScanSliceMs)) {
        watcher_.ResumeIdleWork();
        return;
    }
    if (idleTick_) idleTick_();
    timer_.Start(kScanIntervalMs, [this] { OnTimer(); });
}

bool RealtimeProtection::OnIdle() {
    // The rest of a long pass, a slice whenever the watcher has nothing to
    // read: held for a whole pass over a burst, the platform's changes
    // outgrow the read buffer, and the walk that makes up for the overflow
    // reports the whole burst again, the files it found behind it.
    if (!queue_.PassDone() && ScanFileList(kScanSliceMs)) return true;
    timer_.Start(kScanIntervalMs, [this] { OnTimer(); });
    return false;
}

}  // namespace veltrane::engine::realtime

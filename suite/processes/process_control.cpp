/*
 * Lists processes, reads their image paths and creation times, and ends them through handles
 * opened by id. Image paths pass through a DeviceTable that the caller builds once with
 * BuildDeviceTable and hands in, so a drive missing from it leaves paths in device form. The
 * functions that end processes hold a DebugPrivilege while they work and finish in EndAndWait;
 * those that match by image check it on the same handle they terminate.
 */
#include "suite/processes/process_control.h"

#include "suite/processes/process_tree.h"

#include <psapi.h>
#include <tlhelp32.h>

namespace veltrane::app {
namespace {

// Room for the longest path the system hands out.
constexpr DWORD kPathRoom = 32768;

// The unsigned subtraction stays right when the tick count wraps to zero: from 0xFFFFFF00 to 0x100
// is 512 ms spent, so 488 of 1000 remain.
DWORD Remaining(DWORD start, DWORD waitMs) {
    const DWORD spent = GetTickCount() - start;
    return spent >= waitMs ? 0 : waitMs - spent;
}

// The drive-letter path of the program file of an open process; "" when it
// cannot be read.
std::wstring ImagePathOf(HANDLE process, const DeviceTable& table) {
    std::vector<wchar_t> path(kPathRoom, L'\0');
    const DWORD length = GetProcessImageFileNameW(process, path.data(), kPathRoom);
    if (length == 0 || length >= kPathRoom) return {};
    return ToDriveLetterPath(std::wstring(path.data(), length), table);
}

// The wait alone decides the result, since termination finishes asynchronously and may be refused
// for a process that is already exiting. The handle needs SYNCHRONIZE as well as
// PROCESS_TERMINATE.
bool EndAndWait(HANDLE process, UINT exitCode, DWORD waitMs) {
    TerminateProcess(process, exitCode);
    return WaitForSingleObject(process, waitMs) == WAIT_OBJECT_0;
}

}  // namespace

std::wstring DriveToDevicePath(const std::wstring& root) {
    std::wstring drive = root;
    // QueryDosDeviceW wants "C:" without the trailing backslash.
    if (drive.size() > 1 && drive.back() == L'\\') drive.pop_back();
    std::vector<wchar_t> names(2048);
    const DWORD stored = QueryDosDeviceW(drive.c_str(), names.data(), static_cast<DWORD>(names.size()));
    // The count includes the closing NULs, two for a list of one name, so fewer than 3 means
    // failure (0) or no name at all.
    if (stored < 3) return {};
    // The list holds NUL-ended names; the first is the one the image paths use.
    return std::wstring(names.data());
}

DeviceTable BuildDeviceTable() {
    DeviceTable table;
    // Without a buffer the call returns the size needed, closing NUL included.
    const DWORD length = GetLogicalDriveStringsW(0, nullptr);
    if (length == 0) return table;
    std::vector<wchar_t> roots(length + 1, L'\0');
    const DWORD stored = GetLogicalDriveStringsW(length, roots.data());
    if (stored == 0 || stored > length) return table;
    // The list ends with an empty string. Each step passes one root and its NUL, so "C:\" moves
    // the pointer by 4.
    for (const wchar_t* root = roots.data(); *root && table.size() < kMaxDeviceTableEntries;
         root += wcslen(root) + 1)
        table.push_back({root[0], DriveToDevicePath(root)});
    return table;
}

std::vector<ProcessEntry> GetProcessList() {
    std::vector<ProcessEntry> processes;
    const win32::ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return processes;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
        processes.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.cntThreads, entry.szExeFile});
    return processes;
}

// Each early return leaves enabled_ false, so the destructor changes nothing. The token and the
// privilege's id are kept because the destructor needs both.
DebugPrivilege::DebugPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
    token_.Reset(token);
    if (!LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &privilege_)) return;
    TOKEN_PRIVILEGES change{};
    change.PrivilegeCount = 1;
    change.Privileges[0].Luid = privilege_;
    change.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges succeeds without assigning a privilege the token lacks.
    enabled_ = AdjustTokenPrivileges(token_.get(), FALSE, &change, 0, nullptr, nullptr) &&
               GetLastError() == ERROR_SUCCESS;
}

// The privilege belongs to the process token, so this turns it off for all threads of the process,
// not just for the one that owns the object.
DebugPrivilege::~DebugPrivilege() {
    if (!enabled_) return;
    TOKEN_PRIVILEGES change{};
    change.PrivilegeCount = 1;
    change.Privileges[0].Luid = privilege_;
    change.Privileges[0].Attributes = 0;
    AdjustTokenPrivileges(token_.get(), FALSE, &change, 0, nullptr, nullptr);
}

std::wstring GetProcessImagePath(DWORD processId, const DeviceTable& table) {
    if (processId == 0) return {};
    const DebugPrivilege privilege;
    const win32::ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    return process ? ImagePathOf(process.get(), table) : std::wstring();
}

uint64_t GetProcessCreationTime(DWORD processId) {
    if (processId == 0) return 0;
    const win32::ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return 0;
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) return 0;
    // FILETIME comes in two 32-bit halves; high 1 and low 5 give 4294967301. Joined, two times
    // compare as plain numbers, which ProcessTreeOf relies on.
    return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::vector<DWORD> GetProcessTree(DWORD processId) {
    std::vector<ProcessNode> nodes;
    // A process that ended since the snapshot usually gets time 0. ProcessTreeOf then does not
    // take it as a child; a root with time 0 comes back alone.
    for (const ProcessEntry& entry : GetProcessList())
        nodes.push_back({entry.processId, entry.parentProcessId, GetProcessCreationTime(entry.processId)});
    const std::vector<uint32_t> tree = ProcessTreeOf(processId, nodes);
    return {tree.begin(), tree.end()};
}

ImageKillResult TerminateProcessRunning(DWORD processId, const std::wstring& imagePath, const std::wstring& imageName,
                                        const DeviceTable& table, UINT exitCode, DWORD waitMs) {
    if (processId == 0 || (imagePath.empty() && imageName.empty())) return ImageKillResult::NotRunning;
    const DebugPrivilege privilege;
    const win32::ScopedHandle process(
        OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    // OpenProcess reports ERROR_INVALID_PARAMETER for an id that no process has; other errors,
    // such as denied access, mean that it may still be running.
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER ? ImageKillResult::NotRunning : ImageKillResult::Failed;
    // A process object outlives its process while someone holds a handle to it, so opening it does
    // not prove that it runs. The zero wait only tests.
    if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) return ImageKillResult::NotRunning;
    const std::wstring running = ImagePathOf(process.get(), table);
    if (running.empty()) return ImageKillResult::Failed;
    // The path decides whenever one is given, and the name is then ignored. For the name,
    // "C:\a\b.exe" is cut to "b.exe"; without a backslash npos + 1 is 0 and the whole string is
    // compared.
    const bool same = !imagePath.empty()
                          ? SamePath(running, imagePath)
                          : SamePath(running.substr(running.find_last_of(L'\\') + 1), imageName);
    if (!same) return ImageKillResult::NotRunning;
    return EndAndWait(process.get(), exitCode, waitMs) ? ImageKillResult::Ended : ImageKillResult::Failed;
}

bool TerminateProcessById(DWORD processId, UINT exitCode, DWORD waitMs) {
    if (processId == 0) return false;
    const DebugPrivilege privilege;
    const win32::ScopedHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
    // A process that cannot be opened may already be gone; one that is still
    // there but refuses us is not ended.
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
    return EndAndWait(process.get(), exitCode, waitMs);
}

EndProcessesResult EndProcessesWhoseImage(const std::function<bool(const ProcessEntry&)>& candidate,
                                          const std::function<bool(const std::wstring&)>& image,
                                          const DeviceTable& table, DWORD waitMs) {
    EndProcessesResult result;
    const DWORD self = GetCurrentProcessId();
    // One clock for the whole walk: if the first match takes 700 of 1000 ms, the second may wait
    // 300.
    const DWORD start = GetTickCount();
    const DebugPrivilege privilege;
    for (const ProcessEntry& entry : GetProcessList()) {
        if (entry.processId == self || entry.processId == 0 || !candidate(entry)) continue;
        // The image is read through the handle that ends the process: an id
        // freed and taken by another program in between is never ended. A
        // process we may only look at is still counted when it matches.
        win32::ScopedHandle process(
            OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.processId));
        const bool mayEnd = static_cast<bool>(process);
        if (!mayEnd) process.Reset(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.processId));
        // An unreadable image reaches the predicate as "", so the predicate must decide what an
        // empty path means.
        if (!process || !image(ImagePathOf(process.get(), table))) continue;
        ++result.found;
        // With the time used up, later matches are still terminated but get a zero wait, and count
        // as ended only if they are gone at once.
        if (mayEnd && EndAndWait(process.get(), 0, Remaining(start, waitMs)))
            ++result.ended;
        else
            result.allGone = false;
    }
    return result;
}

EndProcessesResult KillProcessByPath(const std::wstring& path, const DeviceTable& table, DWORD waitMs) {
    // The candidate test lets every entry through because the snapshot has only file names.
    // SamePath refuses empty strings, so an unreadable image or an empty path matches nothing.
    return EndProcessesWhoseImage([](const ProcessEntry&) { return true; },
                                  [&path](const std::wstring& running) { return SamePath(running, path); }, table,
                                  waitMs);
}

}  // namespace veltrane::app

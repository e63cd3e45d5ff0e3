#include "suite/processes/program_processes.h"

#include "libs/win32/scoped_handles.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>

namespace veltrane::app {

namespace {

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// The folder in one canonical spelling: full path, lower case, no trailing
// separator.
std::wstring CanonicalFolder(const std::wstring& folder) {
    wchar_t full[MAX_PATH * 4];
    const DWORD n = GetFullPathNameW(folder.c_str(), MAX_PATH * 4, full, nullptr);
    std::wstring text = n > 0 && n < MAX_PATH * 4 ? std::wstring(full, n) : folder;
    for (auto& c : text)
        if (c == L'/') c = L'\\';
    while (text.size() > 3 && text.back() == L'\\') text.pop_back();
    return Lower(text);
}

std::wstring ImagePath(HANDLE process) {
    wchar_t path[MAX_PATH * 4];
    DWORD size = MAX_PATH * 4;
    if (!QueryFullProcessImageNameW(process, 0, path, &size)) return {};
    return std::wstring(path, size);
}

bool Matches(const std::wstring& imagePath, const std::wstring& folder, const std::wstring& prefix) {
    const size_t slash = imagePath.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return false;
    const std::wstring name = Lower(imagePath.substr(slash + 1));
    return CanonicalFolder(imagePath.substr(0, slash)) == folder && name.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::vector<DWORD> FindProgramProcesses(const std::wstring& programFolder, const std::wstring& namePrefix) {
    std::vector<DWORD> ids;
    if (namePrefix.empty()) return ids;
    const std::wstring folder = CanonicalFolder(programFolder);
    const std::wstring prefix = Lower(namePrefix);
    win32::ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return ids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == self || entry.th32ProcessID == 0) continue;
        // A cheap look at the file name first; the full path decides.
        if (Lower(entry.szExeFile).compare(0, prefix.size(), prefix) != 0) continue;
        win32::ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        if (!process) continue;
        if (Matches(ImagePath(process.get()), folder, prefix)) ids.push_back(entry.th32ProcessID);
    }
    return ids;
}

EndProcessesResult EndProgramProcesses(const std::wstring& programFolder, const std::wstring& namePrefix,
                                       DWORD waitMs) {
    EndProcessesResult result;
    const auto ids = FindProgramProcesses(programFolder, namePrefix);
    result.found = ids.size();
    std::vector<win32::ScopedHandle> ending;
    for (DWORD id : ids) {
        win32::ScopedHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION,
                                         FALSE, id));
        if (!process) {
            result.allGone = false;
            continue;
        }
        if (TerminateProcess(process.get(), 0)) ++result.ended;
        ending.push_back(std::move(process));
    }
    const DWORD start = GetTickCount();
    for (const auto& process : ending) {
        const DWORD spent = GetTickCount() - start;
        const DWORD left = spent >= waitMs ? 0 : waitMs - spent;
        if (WaitForSingleObject(process.get(), left) != WAIT_OBJECT_0) result.allGone = false;
    }
    return result;
}

}  // namespace veltrane::app

#include "suite/processes/program_processes.h"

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

bool Matches(const std::wstring& imagePath, const std::wstring& folder, const std::wstring& prefix) {
    const size_t slash = imagePath.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return false;
    const std::wstring name = Lower(imagePath.substr(slash + 1));
    return CanonicalFolder(imagePath.substr(0, slash)) == folder && name.compare(0, prefix.size(), prefix) == 0;
}

// A cheap look at the file name the snapshot gives; the full path decides.
bool NamedWithPrefix(const ProcessEntry& entry, const std::wstring& prefix) {
    return Lower(entry.exeName).compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::vector<DWORD> FindProgramProcesses(const std::wstring& programFolder, const std::wstring& namePrefix) {
    std::vector<DWORD> ids;
    if (namePrefix.empty()) return ids;
    const std::wstring folder = CanonicalFolder(programFolder);
    const std::wstring prefix = Lower(namePrefix);
    const DeviceTable drives = BuildDeviceTable();
    const DWORD self = GetCurrentProcessId();
    for (const ProcessEntry& entry : GetProcessList()) {
        if (entry.processId == self || entry.processId == 0 || !NamedWithPrefix(entry, prefix)) continue;
        if (Matches(GetProcessImagePath(entry.processId, drives), folder, prefix)) ids.push_back(entry.processId);
    }
    return ids;
}

EndProcessesResult EndProgramProcesses(const std::wstring& programFolder, const std::wstring& namePrefix,
                                       DWORD waitMs) {
    if (namePrefix.empty()) return {};
    const std::wstring folder = CanonicalFolder(programFolder);
    const std::wstring prefix = Lower(namePrefix);
    // Each process is ended through the handle its image was read with, never
    // by its id again: an id freed and reused in between is another program.
    return EndProcessesWhoseImage([&prefix](const ProcessEntry& entry) { return NamedWithPrefix(entry, prefix); },
                                  [&](const std::wstring& image) { return Matches(image, folder, prefix); },
                                  BuildDeviceTable(), waitMs);
}

}  // namespace veltrane::app

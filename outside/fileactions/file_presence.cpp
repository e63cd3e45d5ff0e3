#include "outside/fileactions/file_presence.h"

#include "suite/text/literal_path.h"

#include <windows.h>

namespace veltrane {

namespace {

bool IsReachableFolder(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(text::LiteralPath(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring ParentFolder(const std::wstring& file) {
    const size_t slash = file.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1);
}

// "X:\" or "\\server\share\" of a full path; empty for anything else.
std::wstring VolumeRoot(const std::wstring& file) {
    if (file.size() >= 3 && file[1] == L':' && file[2] == L'\\') return file.substr(0, 3);
    if (file.size() > 2 && file[0] == L'\\' && file[1] == L'\\') {
        const size_t server = file.find(L'\\', 2);
        if (server == std::wstring::npos) return {};
        const size_t share = file.find(L'\\', server + 1);
        return share == std::wstring::npos ? file + L"\\" : file.substr(0, share + 1);
    }
    return {};
}

}  // namespace

FilePresence CheckFilePresence(const std::wstring& file) {
    // Asked of the name as written: "x.com." is not its twin "x.com".
    if (GetFileAttributesW(text::LiteralPath(file).c_str()) != INVALID_FILE_ATTRIBUTES) return FilePresence::Present;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
        const std::wstring parent = ParentFolder(file);
        return !parent.empty() && IsReachableFolder(parent) ? FilePresence::Gone : FilePresence::Unreachable;
    }
    if (error == ERROR_PATH_NOT_FOUND) {
        // The folder itself is missing: gone with it, as long as the drive or
        // share that held it answers.
        const std::wstring root = VolumeRoot(file);
        return !root.empty() && IsReachableFolder(root) ? FilePresence::Gone : FilePresence::Unreachable;
    }
    return FilePresence::Unreachable;
}

}  // namespace veltrane

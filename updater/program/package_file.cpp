#include "updater/program/package_file.h"

#include "libs/win32/folder_tree.h"

#include <windows.h>

namespace veltrane::updater {

void ResetWorkFolder(const std::wstring& workFolder) {
    // Everything, not only the names a run expects: the members of a refused
    // package have names of their own, and a killed run leaves its files.
    (void)win32::EmptyFolderTree(workFolder);
    RemoveDirectoryW(workFolder.c_str());  // fails harmlessly while anything is left in it
}

std::wstring PackageFileName(int32_t packageTarget) { return packageTarget == 2 ? L"2.tmp" : L"1.tmp"; }

bool PackageFile::Open(const std::wstring& path, int64_t announcedLength) {
    file_.Close();
    path_ = path;
    announced_ = announcedLength;
    received_ = 0;
    writeFailed_ = false;
    const size_t slash = path.find_last_of(L'\\');
    if (slash != std::wstring::npos) CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    file_.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file_) && announcedLength > 1;
}

bool PackageFile::Write(std::string_view bytes) {
    if (!file_) return false;
    DWORD written = 0;
    if (!WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        writeFailed_ = true;
        return false;
    }
    received_ += written;
    return true;
}

}  // namespace veltrane::updater

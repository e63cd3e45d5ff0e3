#include "updater/program/package_file.h"

#include <windows.h>

namespace veltrane::updater {

namespace {

void DeleteQuietly(const std::wstring& path) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

}  // namespace

void ResetWorkFolder(const std::wstring& workFolder) {
    for (const wchar_t* name : {L"1.tmp", L"2.tmp", L"___sdata", L"___appdata.tmp"})
        DeleteQuietly(workFolder + L"\\" + name);
    RemoveDirectoryW(workFolder.c_str());  // fails harmlessly while anything else is in it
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

// The package as it arrives: "1.tmp" (database) or "2.tmp" (application) in
// the work folder, written byte for byte, with the announced and received
// lengths kept so that a short download is never taken for a whole one.
#pragma once

#include "libs/win32/scoped_handles.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrane::updater {

// Empties the work folder (links inside are removed, never followed) and
// removes it. Run when a package connection opens and at the start and the
// end of every run, whatever its outcome.
void ResetWorkFolder(const std::wstring& workFolder);

std::wstring PackageFileName(int32_t packageTarget);  // "1.tmp" / "2.tmp"

class PackageFile {
public:
    // Creates the work folder and the file. False for an announced length of
    // 0 or 1 (no package is that small) or when the file cannot be created.
    bool Open(const std::wstring& path, int64_t announcedLength);
    bool Write(std::string_view bytes);
    void Close() { file_.Close(); }
    bool IsOpen() const { return static_cast<bool>(file_); }

    int64_t announced() const { return announced_; }
    int64_t received() const { return received_; }
    bool Complete() const { return writeFailed_ == false && announced_ > 1 && received_ == announced_; }
    const std::wstring& path() const { return path_; }

private:
    win32::ScopedHandle file_;
    std::wstring path_;
    int64_t announced_ = 0;
    int64_t received_ = 0;
    bool writeFailed_ = false;
};

}  // namespace veltrane::updater

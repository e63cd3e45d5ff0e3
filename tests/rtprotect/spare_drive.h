// A spare drive letter mapped to a fresh temporary folder for one test, so
// that drive watches never see anything but the test's own files (drive Z:
// is the whole Linux root under Wine and must never be watched).
//
// Wine resolves drive letters through the links in its prefix's "dosdevices"
// folder (DefineDosDevice does not reach file access there), so the mapping
// is such a link, made and removed with the host's ln and rm.
#pragma once

#include "tests/support/temp_folder.h"

#include <string>

namespace veltrane::testing {

class SpareDrive {
public:
    SpareDrive();
    ~SpareDrive();
    SpareDrive(const SpareDrive&) = delete;
    SpareDrive& operator=(const SpareDrive&) = delete;

    bool mapped() const { return letter_ != 0; }
    // Takes the drive away, as when it is unplugged (the folder stays, and
    // root() still names the letter); true once the drive no longer answers.
    bool Unmap();
    // "R:\" for drive R.
    std::wstring root() const { return std::wstring(1, letter_) + L":\\"; }
    wchar_t letter() const { return letter_; }
    // The same folder under its ordinary path.
    const TempFolder& folder() const { return folder_; }
    // The same folder as the host sees it.
    const std::string& hostFolder() const { return target_; }

private:
    TempFolder folder_;
    std::string link_;
    std::string target_;
    wchar_t letter_ = 0;
};

}  // namespace veltrane::testing

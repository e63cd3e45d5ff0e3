// The rules of the custom scan dialog (FrmAdvScan) and its options page
// that need no window: the options' state with the defaults of the first
// display, the enabling rules the switches and the two exclusive pairs
// follow, the record the dialog hands over on its go-ahead, the location
// button's caption, the wheel step and the location browse loop.
//
// The defaults are set once, when the page is first built; a repaint or a
// resize keeps the user's choices (setting the four switches on at every
// run, without their click rules, left the request and the controls
// disagreeing).
#pragma once

#include "app/core/scan/scan_params.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace veltrane::app::dialogs {

// What the option controls show.
struct AdvScanOptions {
    bool scanProcesses = true;    // RadScanProcesses
    bool scanRegistry = false;    // RadScanRegistry, never shown
    bool scanAllExtensions = true;  // RadScanAllExts
    bool scanArchives = true;     // RadScanArch
    bool useSizeLimit = true;     // RadSizeLimit
    bool scanExcluded = false;    // RadScanExcluded

    std::array<bool, 2> noAllExt{false, false};  // RadNoAllExt: only program files, the listed extensions
    bool noAllExtEnabled = false;
    std::wstring fileExtensions = L"*.*;";       // TxtFileExts
    bool fileExtensionsEnabled = false;
    bool selectFileExtensions = false;  // the field's whole text is to be selected and focused

    std::array<bool, 2> detectArch{true, false};  // RadDetectArch: by extension, by header
    bool detectArchEnabled = true;

    std::array<std::wstring, 4> sizeLimits{L"0", L"5", L"0", L"10"};  // TxtSizeLimit, MB
    bool sizeLimitsEnabled = true;

    // The click rules of the switches and the pairs.
    void AllExtensionsClicked(bool on);
    void NoAllExtClicked(int index);
    void ArchivesClicked(bool on);
    void DetectArchClicked(int index);
    void SizeLimitClicked(bool on);

    // The record the scan request is built from (answer 1).
    AdvancedScanChoices Choices() const;
};

// The caption of CmdScanLoc for a chosen location: whole up to 33
// characters, else its first 15, "..." and its last 15.
std::wstring LocationCaption(const std::wstring& location);

// The scroll value after one wheel notch over the page: 32 further down for
// a notch towards the user (a negative key), 32 up otherwise, kept within
// the scroll bar's range.
int32_t WheelScrollValue(int32_t value, int32_t scrollKey, int32_t minimum, int32_t maximum);

// The location browse loop: the browser's answer, trimmed; a cancel ends it
// with nothing; 3 characters or more are the new location; 1 or 2 ask
// (true: browse again). Nothing when the location is to stay as it was.
std::optional<std::wstring> BrowseForLocation(const std::function<std::wstring()>& browse,
                                              const std::function<bool()>& askBrowseAgain);

}  // namespace veltrane::app::dialogs

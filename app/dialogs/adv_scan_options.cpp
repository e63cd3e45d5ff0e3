/*
 * Keeps the scan options consistent as the user clicks, then copies them into the record for the
 * scan request. Each click method updates its own switch together with the choices and enabled
 * flags that depend on it, so Choices can copy without checking. The free functions handle the
 * location and the wheel.
 */
#include "app/dialogs/adv_scan_options.h"

#include "app/dialogs/about_scroll.h"

#include "suite/text/list_text.h"

#include <algorithm>

namespace veltrane::app::dialogs {

namespace {

constexpr wchar_t kAllExtensions[] = L"*.*;";

}  // namespace

void AdvScanOptions::AllExtensionsClicked(bool on) {
    scanAllExtensions = on;
    noAllExtEnabled = !on;
    if (on) {
        noAllExt = {false, false};
        fileExtensions = kAllExtensions;
        fileExtensionsEnabled = false;
    } else {
        // Program files only becomes the default choice; the list text stays as it was.
        noAllExt = {true, false};
    }
    selectFileExtensions = false;
}

void AdvScanOptions::NoAllExtClicked(int index) {
    if (index < 0 || index > 1) return;
    noAllExt = {index == 0, index == 1};
    fileExtensionsEnabled = index == 1;
    selectFileExtensions = index == 1;
    // Going back to program files discards any typed list.
    if (index == 0) fileExtensions = kAllExtensions;
}

void AdvScanOptions::ArchivesClicked(bool on) {
    scanArchives = on;
    detectArchEnabled = on;
    // Either direction resets the pair, so an earlier by-header choice is lost; off clears both.
    detectArch = {on, false};
}

void AdvScanOptions::DetectArchClicked(int index) {
    if (index < 0 || index > 1) return;
    detectArch = {index == 0, index == 1};
}

void AdvScanOptions::SizeLimitClicked(bool on) {
    useSizeLimit = on;
    sizeLimitsEnabled = on;
}

AdvancedScanChoices AdvScanOptions::Choices() const {
    AdvancedScanChoices choices;
    choices.scanExcluded = scanExcluded;
    choices.scanProcesses = scanProcesses;
    choices.scanRegistry = scanRegistry;
    choices.scanAllExtensions = scanAllExtensions;
    choices.scanArchives = scanArchives;
    choices.useSizeLimit = useSizeLimit;
    // The listed-extensions choice shows as this and scanAllExtensions both being false.
    choices.onlyPeExtensions = noAllExt[0];
    choices.detectByHeader = detectArch[1];
    choices.fileExtensions = fileExtensions;
    for (size_t i = 0; i < sizeLimits.size(); ++i) choices.sizeLimits[i] = sizeLimits[i];
    return choices;
}

std::wstring LocationCaption(const std::wstring& location) { return ShortenPath(location); }

int32_t WheelScrollValue(int32_t value, int32_t scrollKey, int32_t minimum, int32_t maximum) {
    // The about page's wheel rule: one notch, one step, kept in range.
    return WheelValue(ScrollRange{minimum, maximum, value}, scrollKey);
}

std::optional<std::wstring> BrowseForLocation(const std::function<std::wstring()>& browse,
                                              const std::function<bool()>& askBrowseAgain) {
    for (;;) {
        const std::wstring chosen = TrimBlanks(browse());
        if (chosen.empty()) return std::nullopt;
        // Measured after trimming, so "C:\" just passes while "C:" leads to the question.
        if (chosen.size() >= 3) return chosen;
        if (!askBrowseAgain()) return std::nullopt;
    }
}

}  // namespace veltrane::app::dialogs

/*
 * Fills the scan record for each kind of scan, checks that its targets exist, and judges how
 * complete a result is. A preset writes type, targets, extensions, flags and size limits into the
 * ScanParams it is given; text helpers turn drive lists, typed masks and size boxes into the forms
 * the record holds. TargetsNameSomething then reads the targets in the same form, a bar-separated
 * list or one path, so a change to that form must be made on both sides. The completeness
 * functions compare the engine's threat count with the rows listed and the detections named as not
 * stored. All state lives in the record passed in.
 */
#include "app/core/scan/scan_params.h"

#include <algorithm>
#include <cwctype>

namespace veltrane::app {

namespace {

constexpr double kMiB = 1048576.0;

int16_t Flag(bool on) { return on ? kOn : kOff; }

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not end.
void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with) {
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

std::wstring TargetsFor(int32_t locationKind, const std::wstring& path, const ScanPresetSources& sources) {
    switch (locationKind) {
        // An empty std::function throws when called, so a source that was not set gives empty
        // targets instead, which TargetsNameSomething rejects.
        case kAllDrives: return sources.selectedDrives ? sources.selectedDrives() : std::wstring();
        case kOnePath: return path + L"*.*";
        case kEssentialLocations: return sources.essentialLocations ? sources.essentialLocations() : std::wstring();
        default: return {};
    }
}

// The parts the quick and full presets share.
void SetupPreset(ScanParams& params, int32_t type, int32_t locationKind, const std::wstring& path,
                 const ScanPresetSources& sources) {
    // This must come first, as it overwrites the whole record, counters and results of the last
    // scan included. The location lists below therefore stay empty when the settings have no
    // items.
    ResetScanParams(params);
    params.ScanState = kScanIdle;
    params.ScanType = type;
    params.LocationKind = locationKind;
    params.Targets = TargetsFor(locationKind, path, sources);
    if (sources.excluded.hasItems) params.ExcludedLocations = sources.excluded.text;
    if (sources.priority.hasItems) params.PriorityLocations = sources.priority.text;
    params.ScanProcesses = kOn;
    params.ScanArchives = kOn;
    params.UseSizeLimit = kOn;
    params.MinFileSize = 0;
    params.MinArchiveSize = 0;
}

// Threats told of that neither have a row in the results nor were named as
// not written.
int32_t DetectionsUnaccounted(const ScanParams& params) {
    // The sum is taken in 64 bits so that it cannot overflow. With 5 threats told of, 2 listed and
    // 1 named as not stored, 2 are unaccounted for; more rows than threats gives 0, not a negative
    // count.
    const int64_t accounted = int64_t{params.DetectionsListed} + params.DetectionsNotStored;
    return static_cast<int32_t>(std::max<int64_t>(0, params.ThreatsDetected - accounted));
}

}  // namespace

std::wstring LowerAscii(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

bool NoThreatButNotFullyScanned(const ScanParams& params) {
    return params.ThreatsDetected == 0 && !params.NotScannedObjects.empty();
}

bool NotFullyScanned(const ScanParams& params) {
    // Unread objects count here only while no threat was found. With 3 threats and some unread
    // objects the result is false unless a detection could not be stored.
    return NoThreatButNotFullyScanned(params) || params.DetectionsNotStored > 0;
}

bool NotEveryDetectionRecorded(const ScanParams& params) { return DetectionsNotNamed(params) > 0; }

int32_t DetectionsNotNamed(const ScanParams& params) {
    // An engine that ended by itself after a stop or with its final message
    // named every detection it could not write.
    const bool endedUnsaid = params.EngineEndedByForce || params.ScanState == kScanEndedUnfinished;
    // In any other state a gap between the counts is not taken as a loss, and the result is 0.
    return endedUnsaid ? DetectionsUnaccounted(params) : 0;
}

int32_t DetectionsNotListed(const ScanParams& params) {
    // The two parts do not overlap, because the unnamed ones are counted after the named ones are
    // subtracted. For 5 told of, 2 listed and 1 named, an engine ended by force gives 1 + 2 = 3.
    return params.DetectionsNotStored + DetectionsNotNamed(params);
}

void ResetScanParams(ScanParams& params) {
    // Assigning a fresh record also resets fields added to the struct later, as long as they have
    // a default there.
    params = ScanParams{};
    params.LocationKind = kEssentialLocations;
}

void SetupQuickScan(ScanParams& params, int32_t locationKind, const std::wstring& path,
                    const ScanPresetSources& sources) {
    // The shared part resets the record, so the quick scan's own values have to be set after it.
    SetupPreset(params, kQuickScan, locationKind, path, sources);
    params.Extensions = LowerAscii(sources.peExtensions);
    params.ScanRegistry = kOff;
    params.ScanAllExtensions = kOff;
    params.ScanOnlyPEExtensions = kOn;
    params.DetectArchiveByHeader = kOff;
    params.MaxFileSize = 5 * kMiB;
    params.MaxArchiveSize = 25 * kMiB;
}

void SetupFullScan(ScanParams& params, int32_t locationKind, const std::wstring& path,
                   const ScanPresetSources& sources) {
    SetupPreset(params, kFullScan, locationKind, path, sources);
    params.Extensions.clear();
    params.ScanRegistry = kOn;
    params.ScanAllExtensions = kOn;
    params.ScanOnlyPEExtensions = kOff;
    params.DetectArchiveByHeader = kOn;
    params.MaxFileSize = 20 * kMiB;
    params.MaxArchiveSize = 100 * kMiB;
}

void SetupAdvancedScan(ScanParams& params, const std::wstring& path, const AdvancedScanChoices& choices,
                       const ScanPresetSources& sources) {
    params.ScanState = kScanIdle;
    params.ScanType = kCustomScan;
    params.LocationKind = kOnePath;
    params.Targets = path + L"*.*";
    params.PriorityLocations.clear();
    // When this does not apply, the old ExcludedLocations stay as they are, unlike the priority
    // list above. This is why the record has to be reset before this preset.
    if (choices.scanExcluded && sources.excluded.hasItems) params.ExcludedLocations = sources.excluded.text;
    params.ScanProcesses = Flag(choices.scanProcesses);
    params.ScanRegistry = Flag(choices.scanRegistry);
    params.ScanAllExtensions = Flag(choices.scanAllExtensions);
    params.ScanOnlyPEExtensions = Flag(choices.onlyPeExtensions);
    params.ScanArchives = Flag(choices.scanArchives);
    params.DetectArchiveByHeader = Flag(choices.detectByHeader);
    params.UseSizeLimit = Flag(choices.useSizeLimit);
    // The stored list is only lowered, while typed masks are converted to the list form.
    params.Extensions = choices.onlyPeExtensions ? LowerAscii(sources.peExtensions)
                                                 : ExtensionsFromTypedText(choices.fileExtensions);
    params.MinFileSize = SizeFromMiBText(choices.sizeLimits[0]);
    params.MaxFileSize = SizeFromMiBText(choices.sizeLimits[1]);
    params.MinArchiveSize = SizeFromMiBText(choices.sizeLimits[2]);
    params.MaxArchiveSize = SizeFromMiBText(choices.sizeLimits[3]);
}

void SetupPathScan(ScanParams& params, const std::wstring& path) {
    params.ScanState = kScanIdle;
    params.ScanType = kCustomScan;
    params.LocationKind = kOnePath;
    // A trailing backslash marks a folder, which gets the mask; anything else is kept as a single
    // object, such as C:\a.exe. The test for empty comes first because back() needs at least one
    // character.
    params.Targets = !path.empty() && path.back() == L'\\' ? path + L"*.*" : path;
    // The marker that sends the detections to the threat queue.
    params.Extensions = L"RTP";
    params.ExcludedLocations.clear();
    params.PriorityLocations.clear();
    params.ScanProcesses = kOff;
    params.ScanRegistry = kOff;
    params.ScanAllExtensions = kOn;
    params.ScanOnlyPEExtensions = kOff;
    params.ScanArchives = kOn;
    params.DetectArchiveByHeader = kOn;
    params.UseSizeLimit = kOff;
    params.MinFileSize = params.MaxFileSize = params.MinArchiveSize = params.MaxArchiveSize = 0;
}

bool TargetsNameSomething(const ScanParams& params, const PathLookup& exists) {
    // Only these two kinds hold a bar-separated list; for the others the targets are checked as
    // one path.
    const bool list = params.LocationKind == kAllDrives || params.LocationKind == kEssentialLocations;
    const auto names = [&exists](const std::wstring& target) {
        // Setting bit 0x20 folds upper case into lower case, so C and c pass the same range test.
        const wchar_t letter = target.empty() ? L'\0' : static_cast<wchar_t>(target[0] | 0x20);
        const bool drive = target.size() >= 3 && letter >= L'a' && letter <= L'z' && target[1] == L':' && target[2] == L'\\';
        const bool share = target.size() >= 3 && target[0] == L'\\' && target[1] == L'\\';
        if (!drive && !share) return false;  // a relative path names whatever the engine's folder holds
        const size_t last = target.find_last_of(L'\\');
        if (target.find_first_of(L"*?", last) == std::wstring::npos) return exists(target, false);
        // The backslash is kept on purpose: C:\*.* is checked as C:\, the root, whereas C: alone
        // would mean the current folder of that drive.
        return exists(target.substr(0, last + 1), true);
    };
    if (!list) return names(params.Targets);
    size_t start = 0;
    while (start < params.Targets.size()) {
        size_t bar = params.Targets.find(L'|', start);
        // The last entry may lack its closing bar and then runs to the end of the text. Empty
        // entries between bars are too short to pass and are skipped.
        if (bar == std::wstring::npos) bar = params.Targets.size();
        if (names(params.Targets.substr(start, bar - start))) return true;
        start = bar + 1;
    }
    return false;
}

std::wstring SelectedDrivesTargets(const std::vector<std::wstring>& driveEntries) {
    std::wstring targets;
    for (const std::wstring& entry : driveEntries) {
        // Two characters are enough for the drive and cut off a label behind it: "d: [data]" ends
        // up as D:\*.*|.
        std::wstring drive = entry.substr(0, 2);
        const size_t first = drive.find_first_not_of(L' ');
        drive = first == std::wstring::npos ? std::wstring() : drive.substr(first);
        while (!drive.empty() && drive.back() == L' ') drive.pop_back();
        for (wchar_t& c : drive) c = static_cast<wchar_t>(std::towupper(c));
        // An entry too short for "x:" still yields a well-formed mask.
        drive = (drive + L"C:").substr(0, 2);
        targets += drive + L"\\*.*|";
    }
    return targets;
}

std::wstring EssentialLocationsTargets(const std::function<std::wstring(const wchar_t* name)>& environment) {
    std::wstring targets = environment(L"USERPROFILE") + L"\\*.*|";
    targets += environment(L"WINDIR") + L"\\Temp\\*.*|";
    const std::wstring programFiles32 = environment(L"PROGRAMFILES(X86)");
    // An unset variable that comes back empty adds no entry here, nor does a value as short as a
    // bare root such as C:\.
    if (programFiles32.size() > 3) targets += programFiles32 + L"\\*.*|";
    targets += environment(L"PROGRAMFILES") + L"\\*.*|";
    return targets;
}

std::wstring ExtensionsFromTypedText(std::wstring typed) {
    // This has to run before semicolons become stars. Otherwise ";.dll" would first turn into
    // "***.dll", and its last star and the dot would be taken for a mask start.
    ReplaceAll(typed, L"*.", L"0.");
    ReplaceAll(typed, L";", L"***");
    std::wstring result;
    for (wchar_t c : typed)
        if (c != L' ') result += c;
    return result;
}

double SizeFromMiBText(const std::wstring& text) {
    // The leading number as a typed text holds it: blanks, a sign, digits and
    // one decimal point.
    size_t at = text.find_first_not_of(L' ');
    if (at == std::wstring::npos) return 0;
    double sign = 1;
    if (text[at] == L'+' || text[at] == L'-') {
        if (text[at] == L'-') sign = -1;
        ++at;
    }
    // A scale of 0 means the decimal point has not been met; after it, scale is the weight of the
    // next digit. For "2.5" the value goes 2, then 2 + 5 * 0.1, which gives 2621440 bytes.
    double value = 0, scale = 0;
    bool digits = false;
    for (; at < text.size(); ++at) {
        const wchar_t c = text[at];
        if (c >= L'0' && c <= L'9') {
            digits = true;
            if (scale == 0) {
                value = value * 10 + (c - L'0');
            } else {
                value += (c - L'0') * scale;
                scale /= 10;
            }
        } else if (c == L'.' && scale == 0) {
            scale = 0.1;
        } else {
            // Any other character ends the number, a second point included: "10 MB" counts as 10,
            // "1.2.3" as 1.2 and "1,5" as 1.
            break;
        }
    }
    // A negative limit means nothing to the engine: it counts as no limit.
    return digits && sign > 0 ? value * kMiB : 0;
}

}  // namespace veltrane::app

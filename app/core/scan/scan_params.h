// The in-memory scan record and the four scan presets (quick, full, custom,
// single path). Plain portable code: the settings, drives and environment the
// presets need come in as values, so every preset is testable anywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veltrane::app {

// Booleans of the record are 0 (off) and -1 (on), as in the request file.
constexpr int16_t kOn = -1;
constexpr int16_t kOff = 0;

enum ScanTypeValue : int32_t { kQuickScan = 0, kFullScan = 1, kCustomScan = 2 };
enum LocationKindValue : int32_t { kAllDrives = 0, kOnePath = 1, kEssentialLocations = 2 };

// ScanState: 0 prepared, 1 running, 2 paused, 3 stopped by the user,
// 4 finished, 5 ended without finishing.
enum ScanStateValue : int32_t {
    kScanIdle = 0,
    kScanRunning = 1,
    kScanPaused = 2,
    kScanStopped = 3,
    kScanFinished = 4,
    kScanEndedUnfinished = 5,
};

struct ScanParams {
    int32_t ScanState = kScanIdle;
    int32_t ScanType = kQuickScan;
    int32_t LocationKind = kEssentialLocations;
    int16_t ScanProcesses = kOff;
    int16_t ScanRegistry = kOff;
    int16_t ScanAllExtensions = kOff;
    int16_t ScanOnlyPEExtensions = kOff;
    int16_t ScanArchives = kOff;
    int16_t DetectArchiveByHeader = kOff;
    int16_t UseSizeLimit = kOff;
    double MinFileSize = 0;
    double MaxFileSize = 0;
    double MinArchiveSize = 0;
    double MaxArchiveSize = 0;
    std::wstring Targets;
    std::wstring Extensions;
    std::wstring ExcludedLocations;
    std::wstring PriorityLocations;
    int32_t ObjectsScanned = 0;
    int32_t ThreatsDetected = 0;
    // Objects the engine could not scan, as it named them (for the report).
    std::vector<std::wstring> NotScannedObjects;
    // Detections the engine could not write to the threat database, as it
    // named them (label, object and threat): the list lacks them. They were
    // scanned, so they are not among the objects above.
    std::vector<std::wstring> NotStoredDetections;
    // How many there are (NotStoredDetections' size).
    int32_t DetectionsNotStored = 0;
    // The window ended the engine from outside once a stop's bound had
    // passed: a detection it told of may have no row, and it named none.
    bool EngineEndedByForce = false;
    // The rows of the scan's results (AVSCAN) the results list is filled
    // from, counted once the engine had ended (0 when they could not be
    // read): an engine ended by force, or one that ended without its final
    // message, may have told of detections that neither have a row nor were
    // named.
    int32_t DetectionsListed = 0;
    // The last start found none of the targets, so no engine was started:
    // the scan failed screen says the location was not found.
    bool TargetsNotFound = false;
    // The last start could not move the results an earlier scan left to the
    // queue, so no engine was started: the scan failed screen says the
    // results could not be written.
    bool EarlierResultsNotWritten = false;
    // The last start found the results database taking no write, with no
    // earlier results to move: no engine was started, and the scan failed
    // screen says the database could not be written.
    bool ResultsDatabaseNotWritten = false;
    // Date values (days since 30 December 1899), kept by the scan monitor.
    double ScanBeginTime = 0;
    double ScanEndTime = 0;
    double ScanElapsedTime = 0;
    double ScanRunTime = 0;
    double ScanPauseTime = 0;
    double ScanResumeTime = 0;
    std::wstring ScanElapsedText;
};

// The scan found no threat but named objects it could not fully scan (a
// file in use, an archive inside an archive, a damaged archive): it is not
// known to be clean, so no view of its result may look clean.
bool NoThreatButNotFullyScanned(const ScanParams& params);
// The scan's result is not complete: that case, or a detection missing from
// the list. Its status is never "completed".
bool NotFullyScanned(const ScanParams& params);
// The engine ended before it could say what became of every threat it told
// of (the window ended it by force, or it ended without its final message:
// state 5), and it told of more threats than the results list holds and it
// named as not written: the list lacks detections nothing named. No view of
// the scan may claim fewer threats than it told of, nor a whole list.
bool NotEveryDetectionRecorded(const ScanParams& params);
// How many detections the list lacks that nothing named (0 unless
// NotEveryDetectionRecorded): the scan report cannot name them.
int32_t DetectionsNotNamed(const ScanParams& params);
// How many detections the scan's list lacks, as far as is known: those the
// engine named as not written and those nothing named. An action on the
// list never claims to have handled them.
int32_t DetectionsNotListed(const ScanParams& params);

// A folder list of the settings ("folder|folder|") and whether settings
// loading found at least one entry in it.
struct LocationList {
    std::wstring text;
    bool hasItems = false;
};

// What the presets read besides their arguments.
struct ScanPresetSources {
    std::wstring peExtensions;  // the "PROGRAM_PE_EXTENSIONS" row as stored
    LocationList excluded;
    LocationList priority;
    std::function<std::wstring()> selectedDrives;      // targets of LocationKind 0
    std::function<std::wstring()> essentialLocations;  // targets of LocationKind 2
};

// The choices of the custom scan options dialog once it closed with "go".
struct AdvancedScanChoices {
    bool scanExcluded = false;
    bool scanProcesses = false;
    bool scanRegistry = false;
    bool scanAllExtensions = false;
    bool scanArchives = false;
    bool useSizeLimit = false;
    bool onlyPeExtensions = false;   // check box 0 of RadNoAllExt
    bool detectByHeader = false;     // check box 1 of RadDetectArch
    std::wstring fileExtensions;     // TxtFileExts, masks separated by ";"
    std::wstring sizeLimits[4];      // TxtSizeLimit: min/max file, min/max archive, MiB
};

void ResetScanParams(ScanParams& params);
// The quick and full presets reset the record themselves.
void SetupQuickScan(ScanParams& params, int32_t locationKind, const std::wstring& path,
                    const ScanPresetSources& sources);
void SetupFullScan(ScanParams& params, int32_t locationKind, const std::wstring& path,
                   const ScanPresetSources& sources);
// The caller resets before the custom and single-path presets.
void SetupAdvancedScan(ScanParams& params, const std::wstring& path, const AdvancedScanChoices& choices,
                       const ScanPresetSources& sources);
void SetupPathScan(ScanParams& params, const std::wstring& path);

// Whether the targets name something to scan: at least one of them (the one
// path, or an entry of the drive or essential-location list) is a full path
// ("C:\..." or "\\server\...") that `exists` finds; an entry whose last
// part is a mask ("folder\*.*") by its folder. A scan of nothing ends as a
// failure, not as a clean scan of no objects.
using PathLookup = std::function<bool(const std::wstring& path, bool folder)>;
bool TargetsNameSomething(const ScanParams& params, const PathLookup& exists);

// "C:\*.*|D:\*.*|" from the entries of a drive list ("c:", "d: [data]" ...).
std::wstring SelectedDrivesTargets(const std::vector<std::wstring>& driveEntries);
// The user's profile, the Windows temporary folder, the 32-bit program files
// folder when there is one, and the program files folder, each & "\*.*|".
std::wstring EssentialLocationsTargets(const std::function<std::wstring(const wchar_t* name)>& environment);
// The typed masks in the engine's list form: "*.exe; *.dll;" -> "0.exe***0.dll***".
std::wstring ExtensionsFromTypedText(std::wstring typed);
// The leading number of a size box times 1 MiB (0 when there is none).
double SizeFromMiBText(const std::wstring& text);
// ASCII letters lowered, everything else kept.
std::wstring LowerAscii(std::wstring text);

}  // namespace veltrane::app

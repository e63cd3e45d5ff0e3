// The state of one engine process: one job (a scan for a window of the main
// program, or real-time protection of one drive) and its settings, counters
// and run flags. Every engine module works on the one instance main() owns.
#pragma once

#include "suite/protocol/scan_request.h"
#include "engine/policy/file_filter.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace veltrane::engine {

enum class EngineMode : int32_t {
    RealTime = 0,  // protection of one drive
    SinglePath = 1,  // a path on the command line: parsed, then the engine ends
    OnDemand = 2,  // a scan reported to a window of the main program
};

enum MalAction : int32_t {
    MalActionNone = 0,
    MalActionRemoved = 1,
    MalActionQuarantined = 2,
};

struct EngineSettings {
    bool AutoClean = false;
    bool PowerScan = false;
    bool Quarantine = false;
    bool Effects = false;
    bool Sounds = false;
    int32_t Language = 0;
};

struct EngineState {
    // mode
    EngineMode Mode = EngineMode::SinglePath;
    HWND GuiWindow = nullptr;
    std::wstring InstallFolder;  // the folder of this program, without a trailing "\"
    std::wstring WindowsFolder;  // the system's Windows folder
    std::wstring RequestFilePath;
    std::wstring DrivePath;      // real-time: "C:\"
    std::wstring SingleTarget;

    // scan parameters, as the request carried them (texts widened from ANSI)
    ScanRequestHeader Params;
    std::wstring Targets, Extensions, ExcludedLocations, PriorityLocations;
    std::vector<std::wstring> TargetList;
    int32_t TargetCount = 0;
    FilterSettings Filter;
    ExcludedFolders Excluded;
    bool SinglePathRequest = false;

    // settings
    EngineSettings Settings;
    MalAction ActionMode = MalActionNone;

    // folders
    std::wstring ArchiveWorkFolder;  // ends in "\"

    // run
    int32_t FilesScanned = 0;
    int32_t ThreatsFound = 0;
    // Objects whose content could not be scanned (ReportNotScanned).
    int32_t NotScannedCount = 0;
    // Of those, files another program held (ScanFileAccess::HeldByAnother,
    // or an archive a library could not open right after the plain read):
    // the only ones worth another try.
    int32_t HeldByAnotherCount = 0;
    double DoneBytes = 0;
    double TotalBytes = 0;
    bool CountingPass = false;
    bool QuietMode = false;
    int32_t ScanCommand = 0;
    int32_t FinishReply = 0;
    bool Connected = false;
    int32_t StopRequested = 0;
    // The window is gone (its program ended or crashed): the scan stops, and
    // no one is left to end the engine or to be told what it could not write.
    bool WindowGone = false;
    DWORD ProgressDeadline = 0;
    int32_t ArchiveMemberCount = 0;
    // Runs before the engine waits (on the window: a send, a pause; on the
    // flash and the toast): lets go of what other processes may need
    // meanwhile (the signature database's read lock).
    std::function<void()> BeforeWaiting;
    void LetGoBeforeWaiting() const {
        if (BeforeWaiting) BeforeWaiting();
    }

    // archives (one at a time)
    std::wstring CurrentArchivePath;
    std::wstring CurrentMemberName;
    // Detections inside the archive being scanned: filed once the action on
    // the archive itself is known.
    struct MemberDetection {
        std::wstring Name;
        std::wstring Path;  // archive & "^^^" & member
    };
    std::vector<MemberDetection> PendingMemberDetections;
    // A member of the archive being scanned was not fully scanned itself (an
    // archive, left unopened; a program whose sections passed the hashing
    // bound): the archive is then not fully scanned.
    bool ArchiveMemberNotFullyScanned = false;

    // The files this engine removed or quarantined, with the action: a later
    // detection in the same file (another member of one archive) finds it
    // gone and counts that action as its own.
    std::map<std::wstring, MalAction> ActedOn;
};

}  // namespace veltrane::engine

/*
 * Brings one engine process from its command line to the point where it can scan, and takes it
 * down again. InitEngine drives the start: the command line fixes the mode and the targets, then
 * come the work folder and archive readers, the registry settings, the databases and last the
 * walker. Each step leaves its results in the shared EngineState or EngineResources, where later
 * steps and the scan loop read them, so the order matters. A step that returns false ends the
 * start, and ShutdownEngine releases what the resources hold.
 */
#include "engine/main/startup.h"

#include "engine/archive/work_folder.h"
#include "engine/database/byte_pattern_list.h"
#include "engine/main/walker.h"
#include "engine/policy/command_line.h"
#include "libs/win32/ansi_text.h"
#include "libs/win32/program_paths.h"
#include "libs/win32/test_fault.h"
#include "outside/regaccess/reg_access.h"
#include "suite/files/signature_store_swap.h"

#include <fstream>
#include <vector>

namespace veltrane::engine {

namespace {

constexpr wchar_t kConfigKey[] = L"SOFTWARE\\Veltrane\\Config";
constexpr double kDefaultSizeLimit = 536870912.0;  // 512 MiB

// Cuts at each bar and keeps empty pieces, so the result has one part more than the text has bars:
// "C:\|D:\|" gives "C:\", "D:\" and an empty last part, and an empty text gives one empty part.
std::vector<std::wstring> SplitAtBar(const std::wstring& text) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find(L'|', start);
        if (bar == std::wstring::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

// Copies the request header into the filter that scanned objects are tested against. Any non-zero
// flag counts as on. It must run after the last change to Params, and it leaves extensionFilter
// alone, which ApplyScanRequest sets itself.
void DeriveFilter(EngineState& state) {
    const ScanRequestHeader& p = state.Params;
    FilterSettings& f = state.Filter;
    f.useSizeLimit = p.UseSizeLimit != 0;
    f.scanArchives = p.ScanArchives != 0;
    f.detectArchiveByHeader = p.DetectArchiveByHeader != 0;
    f.scanAllExtensions = p.ScanAllExtensions != 0;
    f.minFileSize = p.MinFileSize;
    f.maxFileSize = p.MaxFileSize;
    f.minArchiveSize = p.MinArchiveSize;
    f.maxArchiveSize = p.MaxArchiveSize;
}

}  // namespace

// Stands in for a request file when the command line alone describes the scan. The header is reset
// first, so nothing from an earlier request survives in it, and both upper size limits are
// switched on together with UseSizeLimit.
void SetDefaultScanParameters(EngineState& state, const std::wstring& targets) {
    ScanRequestHeader& p = state.Params;
    p = ScanRequestHeader{};
    p.ScanType = 1;
    p.ScanAllExtensions = kRecordTrue;
    p.ScanArchives = kRecordTrue;
    p.DetectArchiveByHeader = kRecordTrue;
    p.UseSizeLimit = kRecordTrue;
    p.MaxFileSize = kDefaultSizeLimit;
    p.MaxArchiveSize = kDefaultSizeLimit;
    state.Targets = targets;
    state.Extensions = L"*.*;";
    state.ExcludedLocations.clear();
    state.PriorityLocations.clear();
    state.Excluded = ExcludedFolders();
    DeriveFilter(state);
}

// Takes over a decoded request. On false the state is already partly overwritten, so the caller
// must give up the start rather than scan with it.
bool ApplyScanRequest(EngineState& state, const ScanRequest& request) {
    state.Params = request.header;
    state.Targets = win32::FromAnsi(request.Targets);
    state.Extensions = win32::FromAnsi(request.Extensions);
    state.ExcludedLocations = win32::FromAnsi(request.ExcludedLocations);
    state.PriorityLocations = win32::FromAnsi(request.PriorityLocations);
    if (state.Params.ScanAllExtensions == 0) {
        // This extension text means all files. The flag is corrected in Params, not in the filter,
        // because DeriveFilter below copies it from there.
        if (state.Extensions == L"0.****")
            state.Params.ScanAllExtensions = kRecordTrue;
        else
            state.Filter.extensionFilter = state.Extensions;
    }
    state.SinglePathRequest = state.Extensions == L"RTP";
    if (state.Params.LocationKind == 0 || state.Params.LocationKind == 2) {
        state.TargetList = SplitAtBar(state.Targets);
        // Each target has to end with a bar; what follows the last bar is not counted. "C:\|D:\|"
        // splits into three parts and gives 2 targets, while a text without a bar gives 0 and the
        // request is refused.
        state.TargetCount = static_cast<int32_t>(state.TargetList.size()) - 1;
        if (state.TargetCount < 1) return false;
    }
    state.Excluded = ExcludedFolders(state.ExcludedLocations);
    DeriveFilter(state);
    return true;
}

// Sets the mode and what goes with it. WindowsFolder must be filled in before, since the request
// file's path is built from it.
bool ParseCommandLine(EngineState& state, std::wstring_view arguments) {
    const ParsedCommand parsed = ClassifyCommandLine(arguments);
    switch (parsed.kind) {
    case CommandKind::RealTime:
        state.DrivePath = std::wstring(1, parsed.driveLetter) + L":\\";
        state.Mode = EngineMode::RealTime;
        SetDefaultScanParameters(state, state.SingleTarget);
        return true;
    case CommandKind::OnDemand:
        state.Mode = EngineMode::OnDemand;
        state.RequestFilePath = state.WindowsFolder + L"\\Temp\\___avscanstruct.sys";
        state.GuiWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(parsed.windowHandle));
        return ReadScanRequest(state);
    case CommandKind::Path: {
        // The lookup only proves that the path exists and tells a folder from a file, so its
        // handle is closed at once. A folder becomes a mask over its contents: "C:\Data" turns
        // into "C:\Data\*.*".
        WIN32_FIND_DATAW found;
        const HANDLE find = FindFirstFileW(parsed.path.c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return false;
        FindClose(find);
        state.SingleTarget = parsed.path;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) state.SingleTarget += L"\\*.*";
        state.Mode = EngineMode::SinglePath;
        SetDefaultScanParameters(state, state.SingleTarget);
        return true;
    }
    case CommandKind::Invalid:
        break;
    }
    return false;
}

bool ReadScanRequest(EngineState& state) {
    // The main program keeps the file open for writing while the engine reads it.
    const HANDLE file = CreateFileW(state.RequestFilePath.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<uint8_t> bytes(scan_request_layout::kFileSize);
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    // The buffer has the exact size of a request, so a file still shorter than that reads short
    // and is refused instead of being decoded with zeros at its end.
    if (!ok || read != bytes.size()) return false;
    const auto request = DecodeScanRequest(bytes);
    return request && ApplyScanRequest(state, *request);
}

// Needs Mode, DrivePath and InstallFolder from the earlier steps. Readers already loaded are kept,
// while the counters and the pending member detections start afresh, so no detection of an earlier
// scan is filed with a new one.
void PrepareScan(Engine& engine) {
    EngineState& state = engine.State;
    const std::wstring temp = state.WindowsFolder + L"\\Temp\\";
    std::wstring shared;
    switch (state.Mode) {
    case EngineMode::OnDemand:
        shared = temp + L"___avtemparch077\\";
        break;
    case EngineMode::SinglePath:
        shared = temp + L"___avtemparch027\\";
        break;
    case EngineMode::RealTime:
        // Real time gets a folder for each drive, told apart by the letter's character code: drive
        // C gives a name ending in 01767, as C is 67.
        shared = temp + L"___avtemparch017" +
                 std::to_wstring(state.DrivePath.empty() ? 0 : static_cast<int>(state.DrivePath[0])) + L"\\";
        break;
    }
    // Engines of one mode share that folder and each works in one of its own;
    // what killed engines left behind goes before anything else.
    state.ArchiveWorkFolder =
        engine.Resources.WorkFolder.Open(shared) ? engine.Resources.WorkFolder.path() : shared;
    if (!engine.Resources.Zelvor) engine.Resources.Zelvor = zelvor::ZelvorLibrary::Load(state.InstallFolder);
    if (!engine.Resources.Rundak) engine.Resources.Rundak = archive::RundakLibrary::Load(state.InstallFolder);
    state.FilesScanned = 0;
    state.ThreatsFound = 0;
    state.NotScannedCount = 0;
    state.DoneBytes = 0;
    state.StopRequested = 0;
    state.ProgressDeadline = 0;
    state.ArchiveMemberCount = 0;
    state.PendingMemberDetections.clear();
}

// Reads all or nothing as far as the result goes: the first missing value ends the reading and
// returns false, with the settings not yet read left at their defaults.
bool ReadSettings(EngineState& state) {
    const RegAccess registry;
    EngineSettings& s = state.Settings;
    s = EngineSettings{};
    // The two arrays are paired by index, so a new switch needs an entry at the same place in both
    // and a higher loop bound.
    bool* switches[] = {&s.AutoClean, &s.PowerScan, &s.Quarantine, &s.Effects, &s.Sounds};
    const wchar_t* names[] = {L"ScanAutoClean", L"ScanPowerScan", L"ScanQuarantine", L"AppEffects", L"AppSounds"};
    bool complete = true;
    for (size_t i = 0; i < 5 && complete; ++i) {
        const auto value = registry.ReadLong(kHiveLocalMachine, kConfigKey, names[i]);
        if (!value) complete = false;
        else *switches[i] = *value == 1;
    }
    if (complete) {
        const auto language = registry.ReadLong(kHiveLocalMachine, kConfigKey, L"Language");
        if (!language) complete = false;
        else s.Language = *language;
    }
    // Quarantine wins when both switches are on, the same precedence ApplyActionMode uses.
    state.ActionMode = s.Quarantine ? MalActionQuarantined : s.AutoClean ? MalActionRemoved : MalActionNone;
    return complete;
}

bool InitEngine(Engine& engine, std::wstring_view arguments) {
    EngineState& state = engine.State;
    EngineResources& res = engine.Resources;
    state.InstallFolder = win32::ProgramFolder();
    state.WindowsFolder = win32::WindowsFolder();
    if (!ParseCommandLine(state, arguments)) return false;
    PrepareScan(engine);
    if (!ReadSettings(state)) return false;
    // A database install that a kill cut off is finished (or undone) before
    // the stores are read; during an install the updater holds the lock and
    // the stores are left to it.
    (void)files::RecoverSignatureStoresLocked(state.InstallFolder, 2000);
    if (!LoadDatabases(engine)) return false;
    // A held read keeps an update of the signature database from committing, so it is let go
    // before a wait. The callback refers to the resources in place, so the engine must stay where
    // it is while the callback is set.
    state.BeforeWaiting = [&res] { res.SignatureDb.ReleaseHeldRead(); };
    // ScanTargets uses the walker without a null check, so no scan may begin before this.
    res.Walk = std::make_unique<Walker>(engine);
    // These report their own trouble; the scan then finds what it still can.
    res.FileAccess.StartFileAccess();
    res.Hasher.StartCryptography();
    return true;
}

namespace {

// Always returns false, so a failing step can report and leave in one statement. The message box
// holds the start until it is closed.
bool DatabaseLoadFailure(const wchar_t* message) {
    MessageBoxW(nullptr, message, L"Error!", MB_ICONERROR | MB_OK);
    return false;
}

// Opens the stores one after another and stops at the first failure, whose text tells which step
// it was. Stores opened before it stay open until ShutdownEngine closes them.
bool LoadDatabaseSteps(Engine& engine) {
    EngineState& state = engine.State;
    EngineResources& res = engine.Resources;
    const auto fail = DatabaseLoadFailure;
    if (!res.SignatureDb.OpenDatabase(state.InstallFolder + L"\\System\\sigexf.db", L"", L"KWDlutbar"))
        return fail(L"Error loading database x1!");
    // The version row proves the signature table can be queried.
    if (!res.SignatureDb.InitSignatureProcessing(L"VIRSIGS", L"SIGNATURE", L"HLEN", 32, L"SIGNATURE,HLEN",
                                                 L"SIGNATURE='DB_UPDATE'"))
        return fail(L"Invalid database access x1!");
    win32::ThrowAtTestFault(L"engine-patterns");
    auto patterns = LoadBytePatterns(state.InstallFolder);
    if (!patterns) return fail(L"Error loading database x2!");
    // The matcher takes over the loaded list. TestContent skips the pattern test when the matcher
    // is missing or holds no pattern.
    res.Patterns = std::make_unique<BytePatternMatcher>(std::move(*patterns));
    if (!res.ThreatDb.OpenDatabase2(state.InstallFolder + L"\\trtexp.sys", L"", L"KWDvirlx4"))
        return fail(L"Error loading database x3!");
    return true;
}

}  // namespace

// No exception leaves this function: whatever the steps throw becomes a message and false, which
// InitEngine handles like any refused step.
bool LoadDatabases(Engine& engine) {
    // Memory running out on a huge pattern list, say: the engine says so and
    // shuts down like any other failed start.
    try {
        return LoadDatabaseSteps(engine);
    } catch (...) {
        return DatabaseLoadFailure(L"Unexpected database loading error!");
    }
}

// The walker was built on the engine and goes before the databases are closed; the work folder is
// closed last.
void ShutdownEngine(Engine& engine) {
    EngineResources& res = engine.Resources;
    res.Hasher.StopCryptography();
    res.FileAccess.StopFileAccess();
    res.Walk.reset();
    res.SignatureDb.CloseDatabase();
    res.ThreatDb.CloseDatabase();
    res.WorkFolder.Close();
}

}  // namespace veltrane::engine

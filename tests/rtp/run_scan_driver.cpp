// The driver of tools/run-scan: starts the Explorer verb "Veltrane" for a
// folder the way the shell does (ShellExecuteExW, class "Directory"), waits
// for the real program's context-menu scan window to show its outcome, saves
// a picture of the window, prints each detection of the folder with the
// action the engine achieved (from the threat queue), and each the queue
// lacks (its row refused) with the report's label for it, the scan's
// "(CM).log" report and each object it names as not fully scanned, closes
// the window
// and answers 0 when nothing was found and everything was read, 1 when
// threats were found, 2 on failure and when something was left unread
// without a threat found: such a folder is not known to be clean.
//   RunScanDriver.exe <install folder> <folder to scan> <picture.bmp>
#include "suite/processes/process_control.h"
#include "tests/receiver/detection_rows.h"
#include "tests/rtp/rtp_screen.h"
#include "tests/rtp/run_scan_report.h"
#include "tests/support/child_process.h"
#include "libs/win32/scoped_handles.h"
#include "suite/text/literal_path.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

constexpr DWORD kWindowMs = 60000;       // start-up until the window shows
constexpr DWORD kNoEngineMs = 20000;     // a window whose engine never comes has failed
constexpr DWORD kOutcomeAfterEngineMs = 2000;  // the liveness watch ticks every 500 ms
constexpr DWORD kReportAfterOutcomeMs = 30000;  // the engine writes its report once the window has the outcome

enum ExitCode { kClean = 0, kThreats = 1, kFailure = 2 };

void Print(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    std::printf("%s\n", utf8.c_str());
    std::fflush(stdout);
}

// The id of an engine started by the process that runs now; 0 when none runs.
DWORD EngineOf(DWORD processId) {
    for (const app::ProcessEntry& entry : app::GetProcessList())
        if (entry.parentProcessId == processId && _wcsicmp(entry.exeName.c_str(), L"Engine.dll") == 0)
            return entry.processId;
    return 0;
}

// The engine writes its report after it has sent the window the outcome:
// the report is whole once the engine has ended. False when it still runs.
bool WaitForEngineEnd(DWORD programId) {
    const DWORD engineId = EngineOf(programId);
    if (engineId == 0) return true;
    win32::ScopedHandle engine(OpenProcess(SYNCHRONIZE, FALSE, engineId));
    return !engine || WaitForSingleObject(engine.get(), kReportAfterOutcomeMs) == WAIT_OBJECT_0;
}

std::set<std::filesystem::path> Reports(const std::filesystem::path& folder) {
    std::set<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) files.insert(entry.path());
    return files;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// The long form of a path the engine filed: it files the short names of
// folders whose names are outside the ANSI code page. Each short name (it
// holds a "~") is replaced by the name its folder lists, for as far as the
// path exists; the rest (a file since removed or quarantined, an archive's
// member) stays as filed. The names are looked up one by one through the
// literal form: Wine's GetLongPathNameW overruns its stack on a path
// thousands of characters long.
std::wstring LongForm(const std::wstring& filed) {
    std::wstring longForm;
    bool exists = true;
    for (size_t start = 0; start <= filed.size();) {
        const size_t end = std::min(filed.find(L'\\', start), filed.size());
        std::wstring name = filed.substr(start, end - start);
        if (exists && !longForm.empty() && name.find(L'~') != std::wstring::npos) {
            WIN32_FIND_DATAW entry;
            const win32::ScopedFind find(text::LiteralPath(longForm + name).c_str(), entry);
            if (find.valid())
                name = entry.cFileName;
            else
                exists = false;
        }
        longForm += name;
        if (end < filed.size()) longForm += L'\\';
        start = end + 1;
    }
    return longForm;
}

// The files in the folder, counted as the scan walks it: every name as the
// listing gives it (also one ending in a dot or blank, or a device's name)
// through the literal form, at any depth; links to folders are not entered.
std::size_t FilesIn(std::wstring top) {
    if (top.size() > 3 && top.back() == L'\\') top.pop_back();
    std::size_t files = 0;
    std::vector<std::wstring> folders{top};
    while (!folders.empty()) {
        const std::wstring folder = std::move(folders.back());
        folders.pop_back();
        const std::wstring pattern = text::LiteralPath(folder + (folder.back() == L'\\' ? L"*" : L"\\*"));
        WIN32_FIND_DATAW entry;
        const win32::ScopedFind find(pattern.c_str(), entry);
        if (!find.valid()) continue;
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ++files;
            else if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                folders.push_back(folder + (folder.back() == L'\\' ? L"" : L"\\") + name);
        } while (find.Next(entry));
    }
    return files;
}

std::wstring ActionText(const std::wstring& code) {
    if (code == L"1") return L"removed";
    if (code == L"2") return L"quarantined";
    return L"no action taken: left in the threat queue";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        Print(L"usage: RunScanDriver.exe <install folder> <folder to scan> <picture.bmp>");
        return kFailure;
    }
    const std::filesystem::path install = argv[1];
    const std::filesystem::path target = argv[2];
    const std::filesystem::path picture = argv[3];
    const std::filesystem::path reportFolder = install / L"Reports" / L"EXP";
    const auto reportsBefore = Reports(reportFolder);
    try {
        ClearDetectionRows(install, L"MALQUEUE");
    } catch (const std::exception& error) {
        Print(L"run-scan: the threat queue cannot be opened: " + std::wstring(error.what(), error.what() + std::strlen(error.what())));
        return kFailure;
    }

    win32::ScopedHandle process(StartExplorerVerb(L"Directory", target.wstring()));
    if (!process.get()) {
        Print(L"run-scan: the Explorer verb \"Veltrane\" could not be started (error " +
              std::to_wstring(GetLastError()) + L")");
        return kFailure;
    }
    const DWORD id = GetProcessId(process.get());

    HWND window = nullptr;
    const DWORD started = GetTickCount();
    while (!window && GetTickCount() - started < kWindowMs && WaitForSingleObject(process.get(), 100) == WAIT_TIMEOUT) {
        HWND found = WindowOfProcess(id, L"VeltraneFrmRTP");
        if (found && IsWindowVisible(found)) window = found;
    }
    if (!window) {
        Print(L"run-scan: the program showed no scan window");
        TerminateProcess(process.get(), 2);
        return kFailure;
    }

    // The outcome: a coloured status line, or the engine gone (or never
    // come) and the watch's last tick past.
    RtpScreenOutcome outcome;
    bool engineSeen = false;
    DWORD engineGoneAt = 0;
    const DWORD shownAt = GetTickCount();
    for (;;) {
        Sleep(200);
        outcome = ReadRtpOutcome(CaptureClientArea(window));
        if (outcome.statusRed || outcome.statusGreen || outcome.statusOrange) break;
        const bool engine = EngineOf(id) != 0;
        engineSeen = engineSeen || engine;
        if (engine) engineGoneAt = 0;
        else if (engineSeen && !engineGoneAt) engineGoneAt = GetTickCount();
        if (engineGoneAt && GetTickCount() - engineGoneAt > kOutcomeAfterEngineMs) break;
        if (!engineSeen && GetTickCount() - shownAt > kNoEngineMs) break;
        if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) break;
    }
    Sleep(300);  // the bar and picture are drawn with the status line
    const ScreenImage image = CaptureClientArea(window);
    outcome = ReadRtpOutcome(image);
    const bool saved = WriteBitmap(image, picture);
    const bool engineEnded = WaitForEngineEnd(id);

    const std::wstring folderKey = Lower(LongForm(target.wstring())) + L"\\";
    // The scan's report, read before the detections are printed: it names
    // the detections the threat queue lacks.
    const ReportLabels labels = ReportLabelsIn(install);
    std::vector<std::pair<std::filesystem::path, std::optional<ScanReport>>> reports;
    for (const auto& file : Reports(reportFolder))
        if (!reportsBefore.count(file)) reports.emplace_back(file, ReadScanReport(file, labels));
    int detections = 0;
    try {
        for (const DetectionRow& row : ReadDetectionRows(install, L"MALQUEUE")) {
            if (Lower(LongForm(row.path)).rfind(folderKey, 0) != 0) continue;
            ++detections;
            Print(L"detection: " + row.name + L"  " + row.path + L"  -> " + ActionText(row.action));
        }
    } catch (const std::exception& error) {
        Print(L"run-scan: the threat queue cannot be read: " + std::wstring(error.what(), error.what() + std::strlen(error.what())));
    }
    // A detection whose row the database refused is found all the same.
    for (const auto& [file, report] : reports) {
        if (!report) continue;
        for (const ScanReport::NotStored& named : report->notStored) {
            ++detections;
            Print(L"detection: " + named.label + L" " + LongForm(named.object));
        }
    }
    // The report's lines go out in the terminal's encoding, as every line does.
    bool reportRead = false;
    std::vector<std::wstring> notScanned;
    for (const auto& [file, report] : reports) {
        Print(L"report: " + file.wstring());
        if (!report) {
            Print(L"run-scan: the report cannot be read");
            continue;
        }
        reportRead = true;
        for (const std::wstring& line : report->lines) Print(L"    " + line);
        for (const std::wstring& object : report->notScanned) notScanned.push_back(LongForm(object));
    }
    for (const std::wstring& object : notScanned) Print(L"not scanned: " + object);
    Print(L"files in the folder: " + std::to_wstring(FilesIn(target.wstring())) +
          L", threats found: " + std::to_wstring(detections) +
          L", not fully scanned: " + std::to_wstring(notScanned.size()));
    Print(L"window: " + std::wstring(outcome.statusGreen  ? L"nothing found"
                                     : outcome.statusOrange ? L"no threats found, but not fully scanned"
                                     : outcome.statusRed && detections > 0 ? L"threats found"
                                                                          : L"the scan failed"));
    if (!saved) Print(L"run-scan: the picture of the window could not be written");

    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.get(), 20000) != WAIT_OBJECT_0) {
        Print(L"run-scan: the program did not end when its window was closed");
        TerminateProcess(process.get(), 2);
        return kFailure;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    if (code != 0) {
        Print(L"run-scan: the program ended with " + std::to_wstring(code));
        return kFailure;
    }
    if (outcome.statusRed && detections > 0) return kThreats;
    if (!outcome.statusGreen && !outcome.statusOrange) return kFailure;
    // Without the whole report, what the scan could not read is unknown.
    if (!engineEnded) {
        Print(L"run-scan: the engine did not end after the scan: its report is not whole");
        return kFailure;
    }
    if (!reportRead) {
        Print(L"run-scan: the scan wrote no report: what it could not read is unknown");
        return kFailure;
    }
    if (!notScanned.empty()) {
        Print(L"run-scan: no threat found, but " + std::to_wstring(notScanned.size()) +
              L" not fully scanned (named above): the folder is not known to be clean");
        return kFailure;
    }
    // The window's word counts as much as the report's.
    if (outcome.statusOrange) {
        Print(L"run-scan: the window says the folder was not fully scanned: it is not known to be clean");
        return kFailure;
    }
    return kClean;
}

// ScanReceiver: scans one folder with the real engine the way the main
// program does, and prints what the engine reported. --by-header asks for
// archives to be recognised by header, as the full scan does;
// --hold-threat-database holds the threat database's write lock for the
// whole scan, as another program may.
//   ScanReceiver.exe <folder> [--engine <Engine.dll>] [--by-header] [--hold-threat-database]
#include "tests/receiver/detection_rows.h"
#include "tests/receiver/engine_receiver.h"
#include "libs/win32/ansi_text.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

// The first call counts the closing zero: "abc" gives 4, so the string gets 3 characters and the
// second call puts the zero on the string's own terminator. Failure (0) and empty text (1) both
// give an empty string.
std::string Narrow(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: ScanReceiver <folder> [--engine <Engine.dll>] [--by-header] [--hold-threat-database]\n");
        return 2;
    }
    std::wstring folder = argv[1];
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The default engine sits beside this program's folder: D:\out\tools\ScanReceiver.exe looks
    // for D:\out\Veltrane\Engine.dll.
    std::filesystem::path engine = std::filesystem::path(self).parent_path().parent_path() / L"Veltrane" / L"Engine.dll";
    bool byHeader = false, holdThreatDatabase = false;
    for (int i = 2; i < argc; ++i) {
        // Takes the next argument as its value. As the last word it has none and is passed over,
        // like any unknown word.
        if (std::wstring(argv[i]) == L"--engine" && i + 1 < argc) engine = argv[++i];
        else if (std::wstring(argv[i]) == L"--by-header") byHeader = true;
        else if (std::wstring(argv[i]) == L"--hold-threat-database") holdThreatDatabase = true;
    }

    wchar_t full[MAX_PATH];
    GetFullPathNameW(folder.c_str(), MAX_PATH, full, nullptr);
    folder = full;
    // Leaves exactly one separator when the pattern is added: "D:\in\" and "D:\in" both give
    // "D:\in\*.*", and "D:\" gives "D:\*.*".
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();

    veltrane::ScanRequest request;
    request.header.ScanType = 2;
    request.header.LocationKind = 1;
    request.header.ScanAllExtensions = veltrane::kRecordTrue;
    request.header.ScanArchives = veltrane::kRecordTrue;
    request.header.DetectArchiveByHeader = byHeader ? veltrane::kRecordTrue : 0;
    request.Targets = veltrane::win32::ToAnsi(folder + L"\\*.*");

    const auto programFolder = engine.parent_path();
    // Rows of earlier scans would otherwise be printed as this one's. It has to happen before the
    // lock is taken below, since deleting needs to write as well.
    veltrane::testing::ClearDetectionRows(programFolder, L"AVSCAN");
    veltrane::testing::EngineReceiver receiver;
    if (!receiver.WriteRequest(request)) {
        std::fprintf(stderr, "cannot write the scan request under %%WINDIR%%\\Temp\n");
        return 1;
    }
    std::printf("scanning %s\n", Narrow(folder).c_str());
    std::optional<veltrane::testing::ThreatDatabaseLock> held;
    if (holdThreatDatabase) held.emplace(programFolder);
    // Half an hour, 1,800,000 ms; after that the engine is ended and there is no exit code.
    const auto exitCode = receiver.RunEngine(engine, 30 * 60 * 1000);
    // The lock covers just the engine's run and is gone before the rows are read.
    held.reset();
    // Without a complete hand-shake the rows and counters would say nothing about the folder, so
    // none are printed.
    if (!receiver.handshakeComplete()) {
        std::printf("the engine ended without a hand-shake (settings, databases or request missing)\n");
        return 1;
    }
    static const char* const kActions[] = {"none (report only)", "removed", "quarantined"};
    for (const auto& row : veltrane::testing::ReadDetectionRows(programFolder, L"AVSCAN")) {
        // Accepts just the one-character texts "0" to "2", which keeps the index inside the three
        // names: "1" gives 1, "removed". Anything else is shown as no action.
        const int action = row.action.size() == 1 && row.action[0] >= L'0' && row.action[0] <= L'2' ? row.action[0] - L'0' : 0;
        std::printf("detected: %s\n  in: %s\n  action: %s\n", Narrow(row.name).c_str(), Narrow(row.path).c_str(),
                    kActions[action]);
    }
    const auto [files, threats] = receiver.LastCounters();
    std::printf("engine hand-shook: %.0f bytes to scan\n", receiver.totalBytes());
    std::printf("files scanned: %d\nthreats found: %d\n", files, threats);
    std::printf("not fully scanned: %d\n", receiver.CountTexts(veltrane::protocol::kTextNotScanned));
    std::printf("detections named as not written: %d\n", receiver.CountTexts(veltrane::protocol::kTextNotStored));
    // A time is printed only if its moment came; a scan that never named a file has no "first
    // file" line.
    if (const auto handshake = receiver.handshakeMs()) std::printf("hand-shake after: %.1f ms\n", *handshake);
    if (const auto first = receiver.firstObjectMs()) std::printf("first file after: %.1f ms\n", *first);
    if (const auto done = receiver.finishedMs()) std::printf("final message after: %.1f ms\n", *done);
    if (const auto ended = receiver.endedMs()) std::printf("engine ended after: %.1f ms\n", *ended);
    if (const auto memory = receiver.memoryAtFinish())
        std::printf("working set at the end: %.1f MB, peak %.1f MB\n", memory->workingSet / 1048576.0,
                    memory->peakWorkingSet / 1048576.0);
    std::printf("scan %s\n", receiver.finished() ? "finished" : "did not report its end");
    // Returns 0 when the engine ended by itself in time, whatever its own exit code, and 1 after a
    // time-out. Whether the final message came is told only by the line above.
    return exitCode ? 0 : 1;
}

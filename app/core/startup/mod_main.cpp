#include "app/core/startup/mod_main.h"

#include "app/core/config/mod_config.h"
#include "app/core/lang/mod_lang.h"
#include "app/core/startup/command_line_scan.h"
#include "suite/text/literal_path.h"

#include <windows.h>

#include <exception>

namespace veltrane::app {

namespace {

// Asked of exactly the name given: the plain form would take "y.com." for
// "y.com", a twin or nothing.
PathKind KindOf(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(text::LiteralPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
}

void EndChildren() {
    EngineProc().Terminate();
    UpdateProc().Terminate();
    HelpProc().Terminate();
}

}  // namespace


bool SetupCommandLineScan(const std::wstring& commandLine, const StartupSeams& seams) {
    const auto location = ScanLocationFor(commandLine, KindOf);
    if (!location) return false;
    SetScanLocation(*location);
    if (seams.resetScanParams) seams.resetScanParams();
    if (seams.setupPathScan) seams.setupPathScan(ScanLocation());
    return true;
}

bool InitApplication(const StartupSeams& seams) {
    if (!Config().LoadConfig()) return false;
    if (!Lang().LoadLanguages(Config().settings().CfgLanguage)) return false;
    return seams.createFormHosts ? seams.createFormHosts() : true;
}

bool ExitApplication(const StartupSeams& seams) {
    if (seams.releaseFormHosts) seams.releaseFormHosts();
    Lang().ReleaseLanguageObject();
    Config().CloseConfig();
    // All three runners, not only the engine: a help viewer or updater started
    // from the context-menu road must not outlive the program either.
    EndChildren();
    return true;
}

int RunApplication(const std::wstring& commandLine, const StartupSeams& seams) {
    int exitCode = 1;
    try {
        if (commandLine.empty() || SetupCommandLineScan(commandLine, seams)) {
            const bool mainWindowRoad = commandLine.size() <= 3;
            if (mainWindowRoad && seams.claimMainWindow && !seams.claimMainWindow()) {
                exitCode = 0;  // the session's main window is open: this start only showed it
            } else if (InitApplication(seams)) {
                if (!mainWindowRoad) {
                    if (seams.runContextMenuScan) seams.runContextMenuScan();
                } else {
                    if (seams.leaveEarlierScanResults) seams.leaveEarlierScanResults();
                    if (seams.runMainWindow) seams.runMainWindow();
                    EndChildren();
                }
                exitCode = 0;
            }
        }
    } catch (const std::exception&) {
        // Run-time errors end in the shut-down chain; none is shown.
        exitCode = 1;
    }
    ExitApplication(seams);
    return exitCode;
}

}  // namespace veltrane::app

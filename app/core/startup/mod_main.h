// ModMain: the main program's start-up and shut-down chain. Both roads (the
// main window, or the context-menu scan window for one path) run the same
// initialisation (configuration, languages, window hosts) and the same
// shut-down, which also ends every child process started through the
// runners below.
#pragma once

#include "app/core/shared/child_runners.h"
#include "app/core/shared/scan_location.h"

#include <functional>
#include <string>

namespace veltrane::app {

// SEAMS: the windows and the scan module are not part of this library. The
// program installs them here; a seam left empty is skipped (the chain then
// ends where that window would have been shown).
struct StartupSeams {
    std::function<bool()> createFormHosts;     // fills the secondary hosts
    std::function<void()> releaseFormHosts;    // lets go of their forms
    std::function<void()> resetScanParams;     // before a command-line scan
    std::function<void(const std::wstring& location)> setupPathScan;
    std::function<void()> runContextMenuScan;  // modal; returns when it closes
    std::function<void()> runMainWindow;       // modal; returns when it closes
    // The main-window road only, once initialised and before its window:
    // results an earlier main window's scan left go to the queue, so the
    // window counts them from its first page. Never on the path road: that
    // window may run beside a main window whose results are open.
    std::function<void()> leaveEarlierScanResults;
    // The main-window road's claim on the session's one main window; false
    // ends the start (the open window was brought to the front).
    std::function<bool()> claimMainWindow;
};

// ModMain.Main. Returns the process exit code: 0 when start-up reached its
// window or found the session's main window open, 1 when the command line
// was refused or initialisation failed.
int RunApplication(const std::wstring& commandLine, const StartupSeams& seams);

bool InitApplication(const StartupSeams& seams);
bool ExitApplication(const StartupSeams& seams);
bool SetupCommandLineScan(const std::wstring& commandLine, const StartupSeams& seams);

// The object to scan that came on the command line is ScanLocation()
// (app/core/shared/scan_location.h).

}  // namespace veltrane::app

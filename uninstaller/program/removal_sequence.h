// The removal the temporary copy performs, in order: end the suite's
// programs (each by its full path in the product folder, waiting until it
// is gone), take the site block out of the hosts file, unregister and
// delete the component libraries, delete the product folder, the work
// folders and files and the shortcuts, and last remove the scheduled tasks
// and the registry keys. Nothing outside the named folders and files is
// deleted, and no link is followed. What cannot go now is left for the
// restart and makes the outcome partial.
#pragma once

#include "suite/processes/device_paths.h"
#include "uninstaller/program/registry_cleanup.h"
#include "uninstaller/program/restart_removal.h"
#include "uninstaller/program/uninstall_paths.h"

#include <windows.h>

#include <string>
#include <vector>

namespace veltrane::uninstall {

struct RemovalOptions {
    UninstallPaths paths;
    CommandStarter startCommand = StartHidden;
    DWORD programEndWaitMs = 10000;
};

struct RemovalOutcome {
    std::vector<std::wstring> programsLeft;  // still running after the wait
    std::vector<std::wstring> keysLeft;      // registry keys that others still use
    std::vector<std::wstring> filesLeft;     // could not even be left for the restart
    bool partial = false;                    // something waits for the restart
};

// The program files of the suite that are ended, in this order: the
// background process first (it restarts the engines), then the engines, the
// main program, the updater and the help viewer.
const std::vector<const wchar_t*>& SuiteProgramFiles();

// The component libraries, relative to the product folder, in the order
// they are unregistered and deleted.
const std::vector<const wchar_t*>& ComponentLibraries();

// The work folders and files the suite's programs leave in the Windows
// folder's "Temp", for a given Windows folder.
std::vector<std::wstring> TemporaryLeftovers(const std::wstring& windowsFolder);

RemovalOutcome RunRemoval(const RemovalOptions& options, const app::DeviceTable& drives, RestartRemoval& later);

}  // namespace veltrane::uninstall

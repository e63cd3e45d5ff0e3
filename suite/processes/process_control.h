// The suite's one walk of the running processes, its one image-path lookup
// and its one terminate-and-wait. Image paths are read in the system's
// device form and turned into drive-letter paths with the drive device
// table, so a process is matched by the whole path of its program file.
#pragma once

#include "libs/win32/scoped_handles.h"
#include "suite/processes/device_paths.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veltrane::app {

// The device name of a drive root ("C:\" or "C:"): the first name the
// system reports, "" when it reports none.
std::wstring DriveToDevicePath(const std::wstring& root);

// Every logical drive with its device name, in the system's order, at most
// kMaxDeviceTableEntries.
DeviceTable BuildDeviceTable();

struct ProcessEntry {
    DWORD processId = 0;
    DWORD parentProcessId = 0;
    DWORD threadCount = 0;
    std::wstring exeName;  // file name only, as the snapshot gives it
};

// The running processes in the order of one system snapshot; empty when no
// snapshot can be taken.
std::vector<ProcessEntry> GetProcessList();

// The debug privilege of this process, on for the object's lifetime: it lets
// an elevated caller open processes of other users. Off again (and the
// token closed) when the object goes.
class DebugPrivilege {
public:
    DebugPrivilege();
    ~DebugPrivilege();
    DebugPrivilege(const DebugPrivilege&) = delete;
    DebugPrivilege& operator=(const DebugPrivilege&) = delete;
    bool enabled() const { return enabled_; }

private:
    win32::ScopedHandle token_;
    LUID privilege_{};
    bool enabled_ = false;
};

// The drive-letter path of the process's program file; "" when it cannot be
// read (the idle and system processes, protected or ended processes).
std::wstring GetProcessImagePath(DWORD processId, const DeviceTable& table);

// When the process was created, in 100 ns units since 1601; 0 when it
// cannot be read (the process has ended or refuses to be opened).
uint64_t GetProcessCreationTime(DWORD processId);

// The process and its descendants, from a fresh snapshot, by parent ids
// checked against creation times (see process_tree.h); the root first.
// Empty when the process is not running.
std::vector<DWORD> GetProcessTree(DWORD processId);

enum class ImageKillResult {
    Ended,        // it ran that image and is gone now
    NotRunning,   // the id is free, or now runs another image: left alone
    Failed,       // it runs that image but could not be ended within the wait
};

// Ends the process only while it runs the image a list showed for it: the
// whole path when one is given (case ignored), else the file name. The
// image is read through the handle that terminates, so the id cannot be
// reused between the check and the kill. A process whose image cannot be
// read is not ended.
[[nodiscard]] ImageKillResult TerminateProcessRunning(DWORD processId, const std::wstring& imagePath,
                                                      const std::wstring& imageName, const DeviceTable& table,
                                                      UINT exitCode, DWORD waitMs);

// Terminates the process with the exit code and waits up to waitMs for it to
// be gone, so its files can be deleted afterwards. True when it is gone
// (also when it had ended already).
[[nodiscard]] bool TerminateProcessById(DWORD processId, UINT exitCode, DWORD waitMs);

struct EndProcessesResult {
    size_t found = 0;     // processes that matched
    size_t ended = 0;     // of those, gone when the call returned
    bool allGone = true;  // every match has exited within the wait
};

// Ends (exit code 0) every process, other than this one, whose snapshot entry
// passes `candidate` (a cheap look before any process is opened) and whose
// program file passes `image`, and waits up to waitMs in all for them. The
// image is read through the handle that ends the process: an id freed and
// taken by another program in between is never ended. A process we may only
// look at is still counted when it matches.
[[nodiscard]] EndProcessesResult EndProcessesWhoseImage(const std::function<bool(const ProcessEntry&)>& candidate,
                                                        const std::function<bool(const std::wstring&)>& image,
                                                        const DeviceTable& table, DWORD waitMs);

// Ends (exit code 0) every process, other than this one, whose program file
// is exactly `path` (case ignored), and waits up to waitMs in all for them.
EndProcessesResult KillProcessByPath(const std::wstring& path, const DeviceTable& table, DWORD waitMs);

}  // namespace veltrane::app

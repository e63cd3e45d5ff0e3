// The first instance's hand-over: its program file copied, as a new file,
// into a newly made folder of its own under the Windows folder's "Temp",
// and started from there. Nothing that was there before is written over
// or run.
#pragma once

#include "libs/win32/scoped_handles.h"
#include "uninstaller/program/restart_removal.h"

#include <optional>
#include <string>

namespace veltrane::uninstall {

struct TemporaryCopy {
    std::wstring folder;
    std::wstring program;
};

// The security descriptor the copy's folder is made with: full access for
// Administrators and SYSTEM (and what is made inside), nothing inherited
// from "Temp". Null when the system could not build it.
win32::ScopedLocalMemory CopyFolderSecurity();

// Nothing when no folder could be made or the copy could not be written.
std::optional<TemporaryCopy> MakeTemporaryCopy(const std::wstring& self, const std::wstring& windowsFolder);

// Starts the copy in a normal window with the arguments, its path quoted;
// does not wait. False when it could not be started (the copy is removed).
bool StartTemporaryCopy(const TemporaryCopy& copy, const std::wstring& arguments);

// The copy cannot delete itself while it runs: its file and then its folder
// are left for the restart. False when the system refused either.
[[nodiscard]] bool ScheduleOwnRemoval(const std::wstring& self, RestartRemoval& later);

}  // namespace veltrane::uninstall

// Keeps one real-time engine running for every drive that answers: starts
// the missing ones, starts again the ones that ended, ends the engine of a
// drive that went away and clears that engine's archive work folder. Every
// engine runs through its own ClassExec runner, one slot per drive letter.
#pragma once

#include "suite/exec/class_exec.h"
#include "background/core/drive_engines.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace veltrane::background {

class EngineSupervisor {
public:
    // The drives to protect: the present ones in the program, fewer in tests.
    using DriveLister = std::function<DriveMask()>;

    EngineSupervisor(std::wstring programFolder, std::wstring windowsFolder, DriveLister drives);
    EngineSupervisor(const EngineSupervisor&) = delete;
    EngineSupervisor& operator=(const EngineSupervisor&) = delete;

    // One pass over the drive letters a to z.
    void CheckDriveEngines();
    // Ends every engine and clears every drive's archive work folder.
    void TerminateAll();

    // The process id of the drive's engine while it runs, else 0.
    DWORD EngineProcessId(int index) const;
    int RunningCount() const;

private:
    app::ClassExec& Slot(int index);
    void EndEngine(int index);

    std::wstring programFolder_;
    std::wstring windowsFolder_;
    DriveLister drives_;
    std::array<std::unique_ptr<app::ClassExec>, kDriveCount> slots_;
};

}  // namespace veltrane::background

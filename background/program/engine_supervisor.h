// Keeps one real-time engine running for every drive that answers: starts
// the missing ones, starts again the ones that ended, ends the engine of a
// drive that went away and clears that engine's archive work folder. Every
// engine runs through its own ClassExec runner, one slot per drive letter.
//
// An engine is asked to end (WM_QUIT) and given a short while to do so by
// itself: only then does it file, or name in a report, the detections whose
// rows the threat database refused; one ended by force loses them. Engines
// ended together share that while; whichever outlives it is ended by force.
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

    // How long engines asked to end get, all together, to end by themselves.
    static constexpr DWORD kQuitBoundMs = 3000;

    // The process id of the drive's engine while it runs, else 0.
    DWORD EngineProcessId(int index) const;
    int RunningCount() const;

private:
    app::ClassExec& Slot(int index);
    // Asks the engines of the drives to end, waits for them within one
    // bound, ends the survivors by force and clears their work folders.
    void EndEngines(DriveMask drives);
    void EndByForce(int index);
    void ClearSlot(int index);

    std::wstring programFolder_;
    std::wstring windowsFolder_;
    DriveLister drives_;
    std::array<std::unique_ptr<app::ClassExec>, kDriveCount> slots_;
};

}  // namespace veltrane::background

#include "background/program/engine_supervisor.h"

#include "libs/win32/folder_tree.h"
#include "suite/processes/process_control.h"

namespace veltrane::background {

EngineSupervisor::EngineSupervisor(std::wstring programFolder, std::wstring windowsFolder, DriveLister drives)
    : programFolder_(std::move(programFolder)), windowsFolder_(std::move(windowsFolder)), drives_(std::move(drives)) {}

app::ClassExec& EngineSupervisor::Slot(int index) {
    auto& slot = slots_[static_cast<size_t>(index)];
    if (!slot) slot = std::make_unique<app::ClassExec>();
    return *slot;
}

void EngineSupervisor::EndEngines(DriveMask drives) {
    // All are asked first, so that they end side by side within one bound.
    DriveMask asked = 0;
    for (int index = 0; index < kDriveCount; ++index) {
        if (!(drives & DriveBit(index))) continue;
        // A running one that cannot take the request has just started (no
        // message queue yet): it has nothing to finish and is ended at once.
        if (Slot(index).AskToQuit())
            asked |= DriveBit(index);
        else
            EndByForce(index);
    }
    const ULONGLONG deadline = GetTickCount64() + kQuitBoundMs;
    for (int index = 0; index < kDriveCount; ++index) {
        if (!(asked & DriveBit(index))) continue;
        const ULONGLONG now = GetTickCount64();
        if (Slot(index).WaitForEnd(now < deadline ? static_cast<DWORD>(deadline - now) : 0))
            ClearSlot(index);
        else
            EndByForce(index);
    }
}

void EngineSupervisor::EndByForce(int index) {
    auto& slot = Slot(index);
    const DWORD id = slot.Running() ? slot.ProcessId() : 0;
    // The engine's files in its work folder are only free once it is gone.
    // The runner still holds the process, so the id names no other one.
    if (id) static_cast<void>(app::TerminateProcessById(id, 0, 2000));
    ClearSlot(index);
}

void EngineSupervisor::ClearSlot(int index) {
    Slot(index).Terminate();
    // What is still held here is emptied again when the engine next starts.
    static_cast<void>(win32::RemoveFolderTree(EngineArchiveFolder(windowsFolder_, index)));
}

void EngineSupervisor::CheckDriveEngines() {
    const DriveMask present = drives_ ? drives_() : 0;
    DriveMask gone = 0;
    for (int index = 0; index < kDriveCount; ++index)
        if (!(present & DriveBit(index)) && Slot(index).Running()) gone |= DriveBit(index);
    if (gone) EndEngines(gone);
    for (int index = 0; index < kDriveCount; ++index) {
        auto& slot = Slot(index);
        if ((present & DriveBit(index)) && !slot.Running())
            slot.Execute(EngineCommandLine(programFolder_, index), SW_HIDE);
    }
}

void EngineSupervisor::TerminateAll() { EndEngines(DriveBit(kDriveCount) - 1); }

DWORD EngineSupervisor::EngineProcessId(int index) const {
    const auto& slot = slots_[static_cast<size_t>(index)];
    return slot && slot->Running() ? slot->ProcessId() : 0;
}

int EngineSupervisor::RunningCount() const {
    int count = 0;
    for (int index = 0; index < kDriveCount; ++index) count += EngineProcessId(index) != 0;
    return count;
}

}  // namespace veltrane::background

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

void EngineSupervisor::EndEngine(int index) {
    auto& slot = Slot(index);
    const DWORD id = slot.Running() ? slot.ProcessId() : 0;
    // The engine's files in its work folder are only free once it is gone.
    // The runner still holds the process, so the id names no other one.
    if (id) static_cast<void>(app::TerminateProcessById(id, 0, 2000));
    slot.Terminate();
    // What is still held here is emptied again when the engine next starts.
    static_cast<void>(win32::RemoveFolderTree(EngineArchiveFolder(windowsFolder_, index)));
}

void EngineSupervisor::CheckDriveEngines() {
    const DriveMask present = drives_ ? drives_() : 0;
    for (int index = 0; index < kDriveCount; ++index) {
        const bool drivePresent = (present & DriveBit(index)) != 0;
        auto& slot = Slot(index);
        if (slot.Running()) {
            if (!drivePresent) EndEngine(index);
        } else if (drivePresent) {
            slot.Execute(EngineCommandLine(programFolder_, index), SW_HIDE);
        }
    }
}

void EngineSupervisor::TerminateAll() {
    for (int index = 0; index < kDriveCount; ++index) EndEngine(index);
}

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

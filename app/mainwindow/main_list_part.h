// The list part of the main window: the list of processes, detections and
// reports in LVProcesses with its icons, columns, marking, menus and
// clean-up timer, and the settings switches RadSett. FrmMain owns the
// controls (the list view, its model, the timers, the switches) and calls
// the part at the moments below; the part works on them through FrmMain's
// public members. The default part does nothing; the program installs its
// own (MakeMainListPart) before the window loads.
#pragma once

#include "libs/forms/form.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace veltrane::app {

class FrmMain;

class MainListPart {
public:
    virtual ~MainListPart() = default;

    // Form_Load, step 5 (FrmMain.InitFormControls) and Form_Unload
    // (FrmMain.DetachListHelper on LVProcesses).
    virtual void InitFormControls() {}
    virtual void DetachListHelper() {}
    // Another language became active: what the part captioned at load
    // (the menus) takes the new language's texts.
    virtual void LanguageChanged() {}

    // FrmMain.StartRefreshClean / ForceStopRefreshClean.
    virtual void StartRefreshClean() {}
    virtual void ForceStopRefreshClean() {}
    // Ticks of TimerClean and TimerRefresh.
    virtual void TimerCleanTick() {}
    virtual void TimerRefreshTick() {}

    // List modes: 1 processes, 2 detections, 3 reports.
    virtual void LoadListIcons(int32_t mode) {}
    virtual void SetListColumns(int32_t mode) {}
    virtual void SetColumnWidths(int32_t mode) {}
    virtual void RefreshProcList() {}

    // Events of LVProcesses, in the order the host raises them.
    virtual void ListMouseDown(const forms::MouseArgs&) {}
    virtual void ListItemClick(int32_t item) {}
    virtual void ListMouseUp(const forms::MouseArgs&) {}
    virtual void ListDblClick() {}

    // RadSett_Click(Index, mNewValue).
    virtual void RadSettClick(int32_t index, bool newValue) {}
};

// The program's list part for the window (defined by the list module), in
// the program's language unless another text lookup is given.
using ListTextLookup = std::function<std::wstring(const std::wstring& key)>;
std::unique_ptr<MainListPart> MakeMainListPart(FrmMain& form, ListTextLookup text = {});

}  // namespace veltrane::app

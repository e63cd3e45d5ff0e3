// The main window's one list, LVProcesses, in its three modes: the process
// monitor, the detections (threat queue and scan results) and the report
// logs. It owns the list's companion LVProcessesEx (Common.dll's cListView,
// which supplies the image lists and row icons), the list model every caller
// works through, the row selection, the marking of detections and their
// count, the mouse handling with the two pop-up menus, the double-click that
// opens a location in Explorer, and the timers TimerClean (clean-up pass over
// the detections) and TimerRefresh (periodic repaint).
//
// It works on the controls its form owns (the list view window, the list
// model, the two timers and the marked count) and a narrow view of the form,
// so it runs the same on the main window and on a bare list in a test.
#pragma once

#include "app/core/listview/list_view_control.h"
#include "app/core/threats/threat_actions.h"
#include "app/mainwindow/frm_pops.h"
#include "app/mainwindow/pop_commands.h"
#include "libs/comkit/com_ptr.h"
#include "libs/forms/form.h"
#include "libs/forms/form_timer.h"
#include "outside/fileactions/file_actions.h"

#include "CommonFuncs.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace veltrane::app {

// What the list needs of the form it lies on.
class MainListForm {
public:
    struct Page {
        int32_t activeFrame = 0;
        int32_t activeSubFrame = 0;
        int32_t prevFrame = 0;
    };
    virtual Page CurrentPage() const = 0;
    // The form's Enabled.
    virtual void SetFormEnabled(bool enabled) = 0;
    // The application's mouse pointer: the hourglass (11) or the default (0).
    virtual void SetHourglass(bool busy) = 0;
    // LabProcessCount's caption.
    virtual void SetProcessCountCaption(const std::wstring& caption) = 0;
    // TxtProcesses: its text, and its window (which the list clicks once a
    // report is shown in it).
    virtual void SetReportText(const std::wstring& text) = 0;
    virtual HWND ReportTextWindow() const = 0;
    // ObjectPaintEx with a slide offset of 0.
    virtual void RepaintPage() = 0;

protected:
    ~MainListForm() = default;
};

struct MainListServices {
    // Language texts by key.
    std::function<std::wstring(const std::wstring& key)> text;
    // The threat lists and actions over "trtexp.sys".
    ThreatActions* threats = nullptr;
    // The program folder, where "\Reports\" lies.
    std::wstring programFolder;
    // Common.RunProgram(file, parameters, show style 1, "open", owner 0).
    std::function<void(const std::wstring& file, const std::wstring& parameters)> runProgram;
    // What the menus' commands need besides (their text and runProgram are
    // the list's own when left empty).
    PopCommandServices commands;
};

// The form's controls the list works on, all borrowed.
struct MainListControls {
    HWND list;                        // LVProcesses
    ListViewControl& model;           // the one model over LVProcesses
    forms::FormTimer& timerClean;     // its ticks call TimerCleanTick
    forms::FormTimer& timerRefresh;   // its ticks call TimerRefreshTick
    int32_t& selectedCount;           // SelectedCount, which page hiding resets too
};

class MainList {
public:
    static constexpr UINT kCleanIntervalMs = 1000;
    static constexpr UINT kRefreshIntervalMs = 5000;

    // Everything given is borrowed and must outlive this object. The timers
    // get their intervals and are stopped.
    MainList(MainListControls controls, MainListForm& form, FrmPops& pops, MainListServices services);
    ~MainList();
    MainList(const MainList&) = delete;
    MainList& operator=(const MainList&) = delete;

    // InitFormControls' part: AttachListHelper (creates LVProcessesEx and
    // subclasses the list), the Explorer theme, no column headers.
    [[nodiscard]] HRESULT InitListControls();
    // AttachListHelper(list) and DetachListHelper.
    [[nodiscard]] HRESULT AttachListHelper();
    void DetachListHelper();

    // LoadListIcons, SetListColumns, SetColumnWidths of a mode (1 to 3).
    // The icons' result is the first failure of the image-list calls.
    [[nodiscard]] HRESULT LoadListIcons(int32_t mode);
    void SetListColumns(int32_t mode);
    void SetColumnWidths(int32_t mode);

    // RefreshProcList: the running processes, one row each (mode 1).
    void RefreshProcList();
    // ModReports.FillReportList of all three folders, with the form disabled
    // and the hourglass shown (the reports screen's switch click).
    void ReloadReportList();

    // The list's mouse events, raised in the order MouseDown, ItemClick (on
    // a row), MouseUp, and DblClick after a double click's second press.
    void MouseDown(short button);
    void ItemClick(int32_t item);
    void MouseUp(short button);
    void DblClick();

    // RefreshSelList: a marked detection was acted on.
    void RefreshSelList();
    // DoneActionEx: the selected row shows the "done" icon.
    void DoneActionEx();

    // The clean-up and repaint timers.
    void StartRefreshClean();
    void ForceStopRefreshClean();
    void TimerCleanTick();
    void TimerRefreshTick();
    forms::FormTimer& TimerClean() { return controls_.timerClean; }
    forms::FormTimer& TimerRefresh() { return controls_.timerRefresh; }

    // The list as every caller works on it (items, tags, sub-items).
    ListViewControl& Model() { return controls_.model; }
    _cListView* LVProcessesEx() const { return listEx_.Get(); }
    HWND Window() const { return controls_.list; }

    int32_t SelectedRow() const { return selectedRow_; }
    int32_t SelectedCount() const { return controls_.selectedCount; }

private:
    comkit::ComPtr<_cImageList> SmallIcons() const;
    void SetRowIcon(int32_t index, int32_t image);
    void ReportReleased();
    void DetectionReleased();
    void ProcessReleased();

    MainListControls controls_;
    HWND list_;
    ListViewControl& model_;
    MainListForm& form_;
    FrmPops& pops_;
    MainListServices services_;
    comkit::ComPtr<_cListView> listEx_;
    FileActions files_;
    int32_t selectedRow_ = 0;
    bool listRightButton_ = false;
    bool cleanStopRequested_ = false;
    std::optional<PopCommands> commands_;  // binds the menus' entries; last, as it uses the rest
};

}  // namespace veltrane::app

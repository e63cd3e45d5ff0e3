// A bare main-window list for tests and the gallery: a form with the list
// view host LVProcesses, the text box TxtProcesses, the two timers and the
// pop-up form, wired to a MainList the way the main window wires its own.
#pragma once

#include "app/mainwindow/frm_pops.h"
#include "app/mainwindow/main_list.h"
#include "libs/forms/form.h"
#include "libs/forms/form_timer.h"
#include "libs/forms/list_view_host.h"
#include "libs/forms/text_box.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::testing {

class ListTestBed final : public forms::Form, public app::MainListForm {
public:
    // The language as tests see it: "<KEY>", with a few texts of their own.
    static std::wstring Text(const std::wstring& key);

    // The texts the list and the menus show (Text by default).
    std::function<std::wstring(const std::wstring&)> text = &Text;

    // Loads the form (hidden) with the list at `listPlace` and makes the list
    // part; threats may be nullptr where no detections are listed.
    bool Build(app::ThreatActions* threats, std::wstring programFolder, RECT listPlace = {0, 0, 533, 300});

    app::MainList& list() { return *list_; }
    app::ListViewControl& model() { return *model_; }
    app::FrmPops& pops() { return pops_; }
    forms::ListViewHost& host() { return host_; }
    forms::TextBox& reportBox() { return reportBox_; }
    forms::FormTimer& timerClean() { return *timerClean_; }
    forms::FormTimer& timerRefresh() { return *timerRefresh_; }
    int32_t selectedCount = 0;

    // MainListForm, recorded.
    Page page;
    std::function<void()> onCurrentPage;  // runs whenever the list asks for the page
    std::vector<std::wstring> calls;      // "enabled 0", "hourglass 1", "count ...", "repaint"
    std::vector<std::pair<std::wstring, std::wstring>> programsRun;
    // The menus' messages (title "<KEY:0>") with the form's state when each
    // was shown, the answer they all give, and the addresses opened.
    struct Shown {
        app::MessageBoxParams message;
        bool formEnabled;
    };
    std::vector<Shown> messages;
    int32_t messageAnswer = 1;
    std::vector<std::wstring> opened;

    Page CurrentPage() const override;
    void SetFormEnabled(bool enabled) override;
    void SetHourglass(bool busy) override;
    void SetProcessCountCaption(const std::wstring& caption) override;
    void SetReportText(const std::wstring& text) override;
    HWND ReportTextWindow() const override { return reportBox_.Window(); }
    void RepaintPage() override { calls.push_back(L"repaint"); }

    // Mouse input as the user gives it, on a row (1-based) or below the rows.
    void Click(int32_t row, short button = 1);
    void DoubleClick(int32_t row);
    void ClickBelowRows(short button);

protected:
    const wchar_t* ClassName() const override { return L"VeltraneListTestBed"; }

private:
    void Press(LPARAM at, short button);
    LPARAM RowPoint(int32_t row) const;

    forms::ListViewHost host_;
    forms::TextBox reportBox_;
    std::unique_ptr<app::ListViewControl> model_;
    std::unique_ptr<forms::FormTimer> timerClean_, timerRefresh_;
    app::FrmPops pops_;
    std::unique_ptr<app::MainList> list_;
};

}  // namespace veltrane::testing

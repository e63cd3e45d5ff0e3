/*
 * Puts a real list view on a hidden form so that tests can drive a MainList with mouse messages
 * and read back what it asked for. Build makes the windows first, then the model and timers, then
 * the services, and last the MainList, which gets the form itself as its MainListForm. After that,
 * input goes from Press through the list window and the host_ handlers into list_, and the answers
 * land in the public vectors or in the text box.
 */
#include "tests/mainlist/list_test_bed.h"

#include "libs/win32/message_pump.h"

#include <commctrl.h>

namespace veltrane::testing {

std::wstring ListTestBed::Text(const std::wstring& key) {
    if (key == L"TEXT_PROCESS_COUNT") return L"Processes running: /RPL1/";
    return L"<" + key + L">";
}

bool ListTestBed::Build(app::ThreatActions* threats, std::wstring programFolder, RECT listPlace) {
    // With the default list of 533 by 300 the form is loaded with 553 and 440, and the text box
    // runs from 310 to 430.
    if (!Load(L"List test bed", listPlace.right + 20, listPlace.bottom + 140, {WS_POPUP, 0, nullptr, POINT{0, 0}}))
        return false;
    if (!host_.Create(Window(), listPlace, 0, 0) ||
        !reportBox_.Create(Window(), {0, listPlace.bottom + 10, listPlace.right, listPlace.bottom + 130}))
        return false;
    host_.SetVisible(true);
    model_ = std::make_unique<app::ListViewControl>(host_.Window());
    // Both tick handlers use list_, which is null until the end of Build, so neither timer may
    // tick before then.
    timerClean_ = std::make_unique<forms::FormTimer>([this] { list_->TimerCleanTick(); });
    timerRefresh_ = std::make_unique<forms::FormTimer>([this] { list_->TimerRefreshTick(); });
    if (!pops_.LoadHidden(text)) return false;
    app::MainListServices services;
    services.text = text;
    services.threats = threats;
    services.programFolder = std::move(programFolder);
    services.runProgram = [this](const std::wstring& file, const std::wstring& parameters) {
        programsRun.emplace_back(file, parameters);
    };
    services.commands.textPart = [](const std::wstring& key, int32_t piece) {
        return L"<" + key + L":" + std::to_wstring(piece) + L">";
    };
    services.commands.showMessage = [this](const app::MessageBoxParams& message) {
        // The form's state is read at this moment because a command may disable the form once it
        // has its answer.
        messages.push_back({message, IsWindowEnabled(Window()) != FALSE});
        return messageAnswer;
    };
    services.commands.shellOpen = [this](const std::wstring& address) { opened.push_back(address); };
    list_ = std::make_unique<app::MainList>(
        app::MainListControls{host_.Window(), *model_, *timerClean_, *timerRefresh_, selectedCount}, *this, pops_,
        std::move(services));
    host_.onMouseDown = [this](const forms::MouseArgs& a) { list_->MouseDown(a.button); };
    host_.onItemClick = [this](int item) { list_->ItemClick(item); };
    host_.onMouseUp = [this](const forms::MouseArgs& a) { list_->MouseUp(a.button); };
    host_.onDblClick = [this] { list_->DblClick(); };
    return SUCCEEDED(list_->InitListControls());
}

app::MainListForm::Page ListTestBed::CurrentPage() const {
    // The hook runs before page is read, so a page changed by the hook is the one returned.
    if (onCurrentPage) onCurrentPage();
    return page;
}

void ListTestBed::SetFormEnabled(bool enabled) {
    calls.push_back(enabled ? L"enabled 1" : L"enabled 0");
    Form::SetEnabled(enabled);
}

void ListTestBed::SetHourglass(bool busy) { calls.push_back(busy ? L"hourglass 1" : L"hourglass 0"); }

void ListTestBed::SetProcessCountCaption(const std::wstring& caption) { calls.push_back(L"count " + caption); }

void ListTestBed::SetReportText(const std::wstring& text) { reportBox_.SetText(text); }

LPARAM ListTestBed::RowPoint(int32_t row) const {
    // LVM_GETITEMRECT takes the wanted part of the row from the left field. The list view counts
    // rows from 0, hence row - 1 in the call.
    RECT item{LVIR_LABEL, 0, 0, 0};
    SendMessageW(host_.Window(), LVM_GETITEMRECT, row - 1, reinterpret_cast<LPARAM>(&item));
    return MAKELPARAM(item.left + 5, (item.top + item.bottom) / 2);
}

void ListTestBed::Press(LPARAM at, short button) {
    const UINT down = button == 2 ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    const UINT up = button == 2 ? WM_RBUTTONUP : WM_LBUTTONUP;
    // The release waits in the queue, as a real one does while the list
    // runs its own drag loop inside the press.
    PostMessageW(host_.Window(), up, 0, at);
    SendMessageW(host_.Window(), down, button == 2 ? MK_RBUTTON : MK_LBUTTON, at);
    win32::WaitWithMessages(30);
}

void ListTestBed::Click(int32_t row, short button) { Press(RowPoint(row), button); }

void ListTestBed::ClickBelowRows(short button) {
    RECT client{};
    GetClientRect(host_.Window(), &client);
    Press(MAKELPARAM(5, client.bottom - 5), button);
}

void ListTestBed::DoubleClick(int32_t row) {
    const LPARAM at = RowPoint(row);
    Press(at, 1);
    // Windows reports a double click as down, up, double click, up. Press gives the first pair;
    // the second release is queued before its press for the same reason as there.
    PostMessageW(host_.Window(), WM_LBUTTONUP, 0, at);
    SendMessageW(host_.Window(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    win32::WaitWithMessages(30);
}

}  // namespace veltrane::testing

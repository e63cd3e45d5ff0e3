/*
 * Runs the menu commands on the row selected in the main window's list. The constructor gives each
 * menu entry a handler, and a handler reads the selection when it runs, so no row is kept between
 * commands. The commands reach the outside through services that may be absent, and one that is
 * missing is skipped or replaced by a default. The commands that end processes share one sequence:
 * refresh the process data, kill, release the data, let pending messages run, then reload the
 * list.
 */
#include "app/mainwindow/pop_commands.h"

#include "app/core/shared/web_site.h"
#include "app/mainwindow/list_rules.h"
#include "app/mainwindow/main_list.h"
#include "libs/win32/message_pump.h"
#include "suite/processes/process_control.h"
#include "suite/text/list_text.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <utility>
#include <vector>

namespace veltrane::app {

namespace {

constexpr uint32_t kQuestionColour = 0x80FFFF;
constexpr uint32_t kFailureColour = 0xFFFF;

// A list cell read as a number and rounded to the nearest whole number (0
// for no number), as the list's id columns are read.
uint32_t CellNumber(const std::wstring& text) {
    // The negated test also turns away NaN, which no comparison accepts. "1234" gives 1234 and
    // "12.6" gives 13, while "abc", "-5" and a number above the 32-bit range give 0, so the cast
    // never overflows.
    const double value = std::wcstod(text.c_str(), nullptr);
    if (!(value >= 0) || value > 4294967295.0) return 0;
    return static_cast<uint32_t>(std::llround(value));
}

// Makes the key by which rows are matched, so that "App.EXE" and "app.exe" count as the same
// image.
std::wstring LowerTrimmed(const std::wstring& text) {
    std::wstring result = TrimBlanks(text);
    std::transform(result.begin(), result.end(), result.begin(), [](wchar_t c) { return std::towlower(c); });
    return result;
}

// Enables the form again however the command ends.
class FormDisabled {
public:
    // The state is a plain switch, not a count: with two of these alive at once, the first to end
    // would already enable the form.
    explicit FormDisabled(MainListForm& form) : form_(form) { form_.SetFormEnabled(false); }
    ~FormDisabled() { form_.SetFormEnabled(true); }
    // A copy would enable the form when it is destroyed, while the command is still running.
    FormDisabled(const FormDisabled&) = delete;
    FormDisabled& operator=(const FormDisabled&) = delete;

private:
    MainListForm& form_;
};

// A process row as the list shows it: its id, image path and image name.
struct ShownProcess {
    // 0 when the row's id cell holds no usable number.
    uint32_t id;
    std::wstring path;
    std::wstring name;
};

// Copies the cells out of the row, so the result stays valid when the list is reloaded. Rows count
// from 1.
ShownProcess ShownAt(ListViewControl& model, int32_t row) {
    return {CellNumber(model.SubItem(row, 1)), TrimBlanks(model.SubItem(row, 3)), TrimBlanks(model.Text(row))};
}

// There is no default case, so a compiler can warn when a new scope is added without its question.
const wchar_t* ConfirmationKey(TerminateScope scope) {
    switch (scope) {
    case TerminateScope::Tree: return L"TDESC_TERMINATE_TREE";
    case TerminateScope::ImageName: return L"TDESC_TERMINATE_BY_IMAGE";
    case TerminateScope::ImagePath: return L"TDESC_TERMINATE_BY_PATH";
    }
    return L"";
}

}  // namespace

// For "de" the address ends in "/de/false-positive-reporting".
std::wstring FalsePositivePage(const std::wstring& helpDirectory) {
    return std::wstring(kProductWebSite) + L"/" + helpDirectory + L"/false-positive-reporting";
}

// The threats pointer may be null; ActOnDetection then reports that nothing was done. The handlers
// capture this object, so no menu entry may fire once it is gone.
PopCommands::PopCommands(MainList& list, MainListForm& form, FrmPops& pops, ThreatActions* threats,
                         PopCommandServices services)
    : list_(list), form_(form), threats_(threats), services_(std::move(services)) {
    // Quarantine and delete share one method, and the flag is true for delete.
    const std::pair<PopItem, std::function<void()>> bindings[] = {
        {PopItem::mnuGotoLocation, [this] { GotoDetectionLocation(); }},
        {PopItem::mnuQuarantine, [this] { ActOnDetection(false); }},
        {PopItem::mnuDelete, [this] { ActOnDetection(true); }},
        {PopItem::mnuFP, [this] { OpenFalsePositivePage(); }},
        {PopItem::mnuGotoLocation2, [this] { GotoProcessLocation(); }},
        {PopItem::mnuTerminateProcess, [this] { TerminateProcess(); }},
        {PopItem::mnuTerminateTree, [this] { TerminateSeveral(TerminateScope::Tree); }},
        {PopItem::mnuByImageName, [this] { TerminateSeveral(TerminateScope::ImageName); }},
        {PopItem::mnuTermByPath, [this] { TerminateSeveral(TerminateScope::ImagePath); }},
    };
    for (const auto& [item, handler] : bindings) pops.SetItemHandler(item, handler);
}

int32_t PopCommands::Message(const wchar_t* key, const wchar_t* button1, const wchar_t* button2, uint32_t colour) {
    // Without a message box the answer is 0, which TerminateSeveral does not take as a yes, so
    // nothing is ended unasked.
    if (!services_.showMessage) return 0;
    const auto part = [this](const std::wstring& k, int32_t piece) {
        return services_.textPart ? services_.textPart(k, piece) : std::wstring();
    };
    // A null key stands for a button that is not wanted and leaves its caption empty.
    const auto text = [this](const wchar_t* k) {
        return k && services_.text ? services_.text(k) : std::wstring();
    };
    MessageBoxParams message;
    message.title = part(key, 0);
    message.text = part(key, 1);
    message.color = colour;
    message.button1 = text(button1);
    message.button2 = text(button2);
    return services_.showMessage(message);
}

void PopCommands::Pump() {
    if (services_.pumpMessages)
        services_.pumpMessages();
    else
        (void)win32::DoEvents();  // a quit message stays for the program's own loop
}

// The default blocks the calling thread for 100 ms, giving an ended process time to go before the
// list is read again.
void PopCommands::Pause() {
    if (services_.pauseAfterKill)
        services_.pauseAfterKill();
    else
        Sleep(100);
}

void PopCommands::GotoDetectionLocation() {
    const int32_t row = list_.SelectedRow();
    if (row < 1 || !services_.runProgram) return;
    ListViewControl& model = list_.Model();
    // A member of an archive opens its archive: the part before "|".
    if (const auto target = DetectionOpenTarget(model.Tag(row), model.SubItem(row, 3)))
        services_.runProgram(L"explorer", ExplorerSelectParameters(*target));
}

void PopCommands::GotoProcessLocation() {
    const int32_t row = list_.SelectedRow();
    if (row < 1 || !services_.runProgram) return;
    const std::wstring path = list_.Model().SubItem(row, 3);
    // Three characters or fewer, such as "C:\", name no file that could be selected in its folder.
    if (path.size() <= 3) return;
    services_.runProgram(L"explorer", ExplorerSelectParameters(TrimBlanks(path)));
}

void PopCommands::ActOnDetection(bool remove) {
    const int32_t row = list_.SelectedRow();
    if (row < 1) return;
    // Read before the action, which works on the same list and may change the row's tag.
    const bool marked = list_.Model().Tag(row).starts_with(L"2");
    // The screen shown before this one tells where the detections came from; the main screen is
    // passed on as a flag of its own.
    const int32_t prevFrame = form_.CurrentPage().prevFrame;
    using Result = ThreatActions::SelectedAction;
    // Starts as not taken, so a null threats pointer or another previous screen ends in the
    // message below instead of counting the row as done.
    Result acted = Result::NotTaken;
    if (threats_ && (prevFrame == screen::kMain || prevFrame == screen::kScanDone || prevFrame == screen::kRawData))
        acted = threats_->ApplySelectedAction(list_.Model(), row, prevFrame == screen::kMain, remove);
    if (acted == Result::NotTaken) {
        // The file is still where it was: the row stays pending and counted.
        (void)Message(L"TDESC_ACTION_NOT_TAKEN", L"BUTTON_OK", nullptr, kQuestionColour);
        return;
    }
    // The file is dealt with, its row not: the user is told rather than shown it done.
    if (acted == Result::NotSaved) (void)Message(L"TDESC_ACTION_NOT_SAVED", L"BUTTON_OK", nullptr, kQuestionColour);
    if (marked) list_.RefreshSelList();
    list_.DoneActionEx();
}

void PopCommands::OpenFalsePositivePage() {
    const int32_t prevFrame = form_.CurrentPage().prevFrame;
    // The same three previous screens from which ActOnDetection accepts a detection.
    if (prevFrame != screen::kMain && prevFrame != screen::kScanDone && prevFrame != screen::kRawData) return;
    if (services_.shellOpen) services_.shellOpen(FalsePositivePage(services_.text ? services_.text(L"HELP_DIRECTORY") : L""));
}

void PopCommands::TerminateProcess() {
    const int32_t row = list_.SelectedRow();
    if (row < 1) return;
    files_.RefreshProcesses();
    // The values come from the list, not from the fresh process data, so that the kill can compare
    // what the user saw with what runs now.
    const ShownProcess shown = ShownAt(list_.Model(), row);
    // A reused id is not the process the user chose: that is a failure too.
    if (files_.KillProcessShown(shown.id, shown.path, shown.name) == ImageKillResult::Ended)
        Pause();
    else
        (void)Message(L"TDESC_FAILED_TO_TERMINATE", L"BUTTON_OK", nullptr, kFailureColour);
    // Released after success and failure alike, and before Pump, which may start another command
    // that uses the same files_.
    files_.ReleaseProcesses();
    Pump();
    list_.RefreshProcList();
}

void PopCommands::TerminateSeveral(TerminateScope scope) {
    // Asked before the row is read, so the command acts on the selection as it stands after the
    // answer. Only 1, the first button, goes ahead.
    if (Message(ConfirmationKey(scope), L"BUTTON_YES", L"BUTTON_NO", kQuestionColour) != 1) return;
    ListViewControl& model = list_.Model();
    const int32_t row = list_.SelectedRow();
    // The list may have changed while the question was open, so the row is also checked against
    // the present count.
    if (model.Count() < 1 || row < 1 || row > model.Count()) return;
    // Lasts to the end of the method, so the form is still disabled while messages are pumped and
    // the list is reloaded.
    const FormDisabled disabled(form_);
    files_.RefreshProcesses();
    const ShownProcess chosen = ShownAt(model, row);
    if (scope == TerminateScope::Tree) {
        // The tree and its images are read before its root goes; the
        // descendants are ended only when the root was the process shown.
        std::vector<ShownProcess> descendants;
        // The first entry is the root itself, so the loop starts at 1: a tree of 400, 512 and 620
        // gives the descendants 512 and 620. An empty tree gives none.
        const std::vector<DWORD> tree = GetProcessTree(chosen.id);
        for (size_t i = 1; i < tree.size(); ++i)
            descendants.push_back({tree[i], files_.GetProcessPath(tree[i]), L""});
        // The test is for anything but NotRunning, not for Ended, so a root that was found but
        // could not be ended does not spare its descendants.
        if (files_.KillProcessShown(chosen.id, chosen.path, chosen.name) != ImageKillResult::NotRunning)
            for (const ShownProcess& process : descendants)
                (void)files_.KillProcessShown(process.id, process.path, process.name);  // the refreshed list shows what is left
    } else {
        const auto key = [scope](const ShownProcess& p) {
            return LowerTrimmed(scope == TerminateScope::ImageName ? p.name : p.path);
        };
        // The chosen row gets no special treatment: the loop meets it like the others and its key
        // matches itself.
        const std::wstring wanted = key(chosen);
        // The count holds for the whole loop, because the list is reloaded only after the last
        // kill.
        const int32_t rows = model.Count();
        for (int32_t i = 1; i <= rows; ++i) {
            // With rows "a.exe", "A.EXE" and "b.exe" and the first one chosen by image name, rows
            // 1 and 2 are ended and row 3 is left.
            const ShownProcess process = ShownAt(model, i);
            if (key(process) == wanted)
                (void)files_.KillProcessShown(process.id, process.path, process.name);  // failures show in the refreshed list
        }
    }
    files_.ReleaseProcesses();
    Pause();
    Pump();
    list_.RefreshProcList();
}

}  // namespace veltrane::app

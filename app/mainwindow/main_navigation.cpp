// The navigation and the scan monitor on the main window and the program.
#include "app/mainwindow/main_navigation.h"

#include "app/core/config/mod_config.h"
#include "app/core/interproc/scan_session.h"
#include "app/core/lang/mod_lang.h"
#include "app/core/reports/mod_reports.h"
#include "app/core/scan/mod_scan.h"
#include "app/core/shared/age_text.h"
#include "app/core/shared/app_common_object.h"
#include "app/core/shared/child_runners.h"
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/mod_shared.h"
#include "app/core/shared/pending_dialog.h"
#include "app/core/shared/timed_wait.h"
#include "app/core/shared/window_routines.h"
#include "app/core/threats/program_threats.h"
#include "app/dialogs/frm_action_pop.h"
#include "app/dialogs/frm_adv_scan.h"
#include "app/dialogs/frm_cg.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/event_argument.h"
#include "libs/forms/twips.h"

#include <commctrl.h>

namespace veltrane::app {

namespace {

// DISPIDs are numbered per control, so Click and ValueChanged can both be 1. The handlers in
// Attach tell them apart by the control name they are routed under, and use the number only to
// filter that control's other events.
constexpr DISPID kClick = 1;         // every control array's Click
constexpr DISPID kValueChanged = 1;  // ProgrLoad.ValueChanged(rValue, rPercent)
// EffectEvent acts on the end, rotation, bounce and bottom events. The start and run events have
// no case there and fall through to its default.
constexpr DISPID kMovEffectStart = 1, kMovEffectRun = 2, kMovEffectEnd = 3, kRotationEvent = 4, kBncEvent = 5,
                 kBncEventBottom = 6;

// Picture slots of the form (1-based, in its load order).
constexpr int kInitScanPicture = 17;  // ELEMENT_LOADSCAN
constexpr int kScanningPicture = 20;  // ELEMENT_SCANNING
constexpr int kDetectionPicture = 25;  // ELEMENT_SCANTHREATS
constexpr int kUpdateRotating = 5, kUpdateBouncing = 6;

// Windows handles carry no more than 32 significant bits even in a 64-bit process, so the cut to
// the LONG that the COM methods take loses nothing.
LONG Handle(HWND window) { return static_cast<LONG>(reinterpret_cast<INT_PTR>(window)); }
LONG Handle(HDC dc) { return static_cast<LONG>(reinterpret_cast<INT_PTR>(dc)); }

// The temporary Bstr lives until the end of the whole return expression, so its text is still
// valid while Put runs.
HRESULT PutText(forms::HostedControl& control, const wchar_t* property, const std::wstring& text) {
    return control.Put(property, comkit::TextValue(comkit::Bstr(text).Get()));
}

// A missing control, a failed read or a value that is not VT_BOOL all count as false. The answer
// is worked out before VariantClear, because clearing resets the variant.
bool GetBool(forms::HostedControl* control, const wchar_t* property) {
    if (!control) return false;
    VARIANT value;
    VariantInit(&value);
    const bool on = SUCCEEDED(control->Get(property, &value)) && value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
    VariantClear(&value);
    return on;
}

std::wstring GetText(forms::HostedControl* control, const wchar_t* property) {
    if (!control) return {};
    VARIANT value;
    VariantInit(&value);
    std::wstring text;
    // An empty BSTR may be a null pointer, which a wstring cannot be assigned from, hence the last
    // test. The text is copied here because VariantClear frees the BSTR.
    if (SUCCEEDED(control->Get(property, &value)) && value.vt == VT_BSTR && value.bstrVal) text = value.bstrVal;
    VariantClear(&value);
    return text;
}

// FrmMain.SetScanPath: long paths keep their start and end.
std::wstring ScanPathText(const std::wstring& text) {
    // Up to 60 characters pass unchanged. Anything longer becomes exactly 60: a path of 100
    // characters keeps its first 27, then three dots, then its last 30, so the drive and the
    // innermost folder stay readable.
    if (text.size() < 61) return text;
    return text.substr(0, 27) + L"..." + text.substr(text.size() - 30);
}

}  // namespace

// One flag for the whole program, created on the first call. It is returned by reference because
// Attach hands its address to the take-action dialog, so it has to stay at one place for the life
// of the program.
bool& ActionsTaken() {
    static bool taken = false;
    return taken;
}

bool& ActionAllOnly() {
    static bool allOnly = false;
    return allOnly;
}

// The navigation and the monitor both receive this object as their host and call back through it,
// so it must not be moved or destroyed while either is in use.
MainNavigation::MainNavigation(FrmMain& form, Seams seams)
    : form_(form), seams_(std::move(seams)), navigation_(*this), monitor_(*this) {}

// Connects the form's events, timers and painters to this object. Every handler captures this, so
// the object has to live for as long as the form can still raise events.
void MainNavigation::Attach() {
    // The take-action dialog writes and reads these two flags, no copies.
    dialogs::ActionPopForm().BindFlags(&app::ActionsTaken(), &app::ActionAllOnly());
    forms::ControlEventRoutes& routes = form_.Routes();
    routes.Route(L"CmdMain", [this](forms::ControlEventArgs& e) {
        if (e.Id() == kClick) navigation_.CmdMainClick(e.Index());
    });
    routes.Route(L"OptBtnSet", [this](forms::ControlEventArgs& e) {
        if (e.Id() == kClick) navigation_.OptBtnSetClick(e.Index());
    });
    routes.Route(L"TabEx", [this](forms::ControlEventArgs& e) {
        if (e.Id() == kClick) navigation_.TabExClick(e.Index());
    });
    routes.Route(L"BtnOptional", [this](forms::ControlEventArgs& e) {
        if (e.Id() == kClick) navigation_.BtnOptionalClick(e.Index());
    });
    routes.Route(L"ChBox", [this](forms::ControlEventArgs& e) {
        if (e.Id() == kClick) navigation_.ChBoxClick(e.Index());
    });
    routes.Route(L"ProgrLoad", [this](forms::ControlEventArgs& e) {
        // The positions follow the event's declaration: 0 is rValue, the number, and 1 is
        // rPercent, the ready-made text for the label.
        if (e.Id() == kValueChanged) ProgressValueChanged(e.Long(0), e.Text(1));
    });
    form_.onTimScanUpdate = [this] { monitor_.ProgressTick(); };
    form_.onTimSwitch = [this] { (void)monitor_.SwitchTick(); };
    form_.onTimSwitch2 = [this] {
        // Switched off before the tick is handled, which makes this timer fire once per
        // StartSecondDelay. Left on, it would tick again every interval.
        form_.TimSwitch2().SetEnabled(false);
        monitor_.SecondDelayTick();
    };
    form_.onEffectEvent = [this](int which, DISPID event, DISPPARAMS& arguments) { EffectEvent(which, event, arguments); };
    form_.SetSubScreenPainter([this](bool) { PaintRoadPage(screen::kMain, form_.pages.activeSubFrame); });
    // Each painter captures its own copy of frame, since the loop variable is gone when the
    // painter runs. The sub-screen is read at paint time instead, so it is the one current then.
    for (int32_t frame : {screen::kScanning, screen::kScanFailed, screen::kScanDone, screen::kActionQueue,
                          screen::kProcesses, screen::kRawData, screen::kReports})
        form_.SetScreenPainter(frame, [this, frame](LONG&) { PaintRoadPage(frame, form_.pages.activeSubFrame); });
}

// --- NavigationHost ------------------------------------------------------------

Settings& MainNavigation::Cfg() { return Config().settings(); }
std::wstring MainNavigation::Text(const std::wstring& key) {
    return seams_.text ? seams_.text(key) : Lang().GetText(key);
}

void MainNavigation::PlaySound(const std::wstring& name) {
    if (seams_.playSound)
        seams_.playSound(name);
    else
        PlayAppSound(name);
}

// Slides to the page already stored in pages.activeFrame, so callers set that first. With the
// effect object the call returns at once, and PendingAction follows when EffectEvent receives
// kMovEffectEnd.
void MainNavigation::StartSlide() {
    _ElemMoveEffect* effect = form_.EffectObj();
    if (!effect) {
        // Without the animation object the page still changes.
        form_.HidePageControls();
        form_.ObjectPaintEx(0);
        // No end-of-slide event will come on this path, so the new page's action is started
        // directly. Without it the queue would stay unfilled and the start of a scan would never
        // go on.
        PendingAction();
        return;
    }
    // The COM methods take their arguments by pointer, so the values need variables of their own.
    // The parameters are set before StartEffect so that they apply to this slide.
    LONG interval = 1, step = 2, maximum = 24, start = form_.pages.activeFrame;
    VARIANT_BOOL increasing = VARIANT_FALSE;
    effect->SetMoveEffectParams(&interval, &step, &maximum, &increasing);
    effect->StartEffect(&start);
}

// Writing under HKEY_LOCAL_MACHINE normally needs elevated rights, so the result can be false on a
// machine where reading the same setting works.
bool MainNavigation::WriteSetting(const wchar_t* name, int32_t value) {
    return SettingsRegObj().WriteLong(0x80000002u /* HKEY_LOCAL_MACHINE */, kSettingsKey, name, value);
}

void MainNavigation::Repaint() {
    form_.ObjectPaintEx(0);
    form_.Refresh();
}

// The dialog port: one road for every dialog. The answer is cleared first,
// so that an answer left by an earlier dialog never counts for this one (a
// custom scan closed with its caption box would otherwise start a scan).
// A dialog that gave no answer (closed, or not there) answers 4.
int32_t MainNavigation::ShowDialog(int32_t dialogId) {
    CurrentMessageBox().answer = 0;
    // Lowered before each showing of the take-action dialog, so that a true value afterwards can
    // only come from this showing. Other dialogs leave the flag as it is.
    if (dialogId == dialog::kActionPop) app::ActionsTaken() = false;
    // Set before the overlay is shown, because ShowDialogOverlay gets just the owner window and no
    // dialog id.
    PendingDialog() = dialogId;
    int32_t answer = 0;
    if (seams_.showDialog) {
        answer = seams_.showDialog(dialogId);
    } else {
        (void)dialogs::ShowDialogOverlay(form_.Window());
        answer = CurrentMessageBox().answer;
    }
    // Applies to the seam's answer as well: 0 becomes kAnswerClosed, while a pressed button's 2,
    // for instance, is returned as 2. Callers therefore never see 0.
    return answer == 0 ? kAnswerClosed : answer;
}

// The language text under key has two parts: part 0 and part 1 go to the box as its first two
// texts. The parameters are set before ShowDialog, which resets just the answer and leaves them
// alone.
int32_t MainNavigation::ShowMessage(const std::wstring& key, uint32_t colour, const std::wstring& button1,
                                    const std::wstring& button2, const std::wstring& button3) {
    // An empty key means there is no such button. It gives an empty caption without a lookup in
    // the language texts.
    const auto caption = [this](const std::wstring& k) { return k.empty() ? std::wstring() : Text(k); };
    SetMsgBoxParams(Lang().GetTextPart(key, 0), Lang().GetTextPart(key, 1), colour, caption(button1), caption(button2),
                    caption(button3));
    return ShowDialog(dialog::kMessageBox);
}

// The member hides the free function of the same name, so the app:: prefix is essential: without
// it the method would call itself without end. The same holds for the other one-line forwards to
// functions that share their names.
bool MainNavigation::ActionsTaken() { return app::ActionsTaken(); }
void MainNavigation::SetActionAllOnly(bool allOnly) { app::ActionAllOnly() = allOnly; }
// The list editor reads the program's one LocListMode when it loads.
void MainNavigation::SetLocListMode(bool prioritized) { LocListMode() = prioritized; }
bool MainNavigation::HasLastUpdate() {
    return seams_.configRow ? HasStoredDate(seams_.configRow(L"LAST_UPDATE")) : app::HasLastUpdate();
}
void MainNavigation::ResetScanParams() { app::ResetScanParams(); }
void MainNavigation::SetupQuickScan(int32_t kind, const std::wstring& path) { app::SetupQuickScan(kind, path); }
void MainNavigation::SetupFullScan(int32_t kind, const std::wstring& path) { app::SetupFullScan(kind, path); }
// The custom scan dialog has closed with its go-ahead: its choices outlive its window.
void MainNavigation::SetupAdvancedScan(const std::wstring& path) {
    app::SetupAdvancedScan(path, dialogs::AdvScanForm().Choices());
}
int32_t MainNavigation::ScanState() { return CurrentScan().params.ScanState; }
int32_t MainNavigation::ThreatsDetected() { return CurrentScan().params.ThreatsDetected; }

// Mode 2 is the list's detections layout. Icons and columns are set before the rows are filled in,
// as the rows' images and sub-items refer to them.
void MainNavigation::LoadResults() {
    form_.ListPart().LoadListIcons(2);
    form_.ListPart().SetListColumns(2);
    ProgramThreatActions().FillThreatList(form_.ListModel(), ThreatSource::ScanResults);
}

bool MainNavigation::LeaveThreatsForLater() {
    return ProgramThreatActions().TakeActionOnThreats(form_.ListModel(), true, true, false, false).saved;
}

void MainNavigation::BuildThreatListText() {
    // This is a snapshot: the text is built from the rows listed now and does not follow later
    // changes to the list, so it has to be built again after a reload.
    threatListText_ = app::BuildThreatListText(form_.ListModel(), [](const std::wstring& k) { return Lang().GetText(k); });
}

void MainNavigation::ReloadThreatList(int32_t source) {
    SetBusy(true);
    // Source 0 reads the threat queue, and any other number reads the scan results. PendingAction
    // chooses between the two by the page the user came from.
    ProgramThreatActions().FillThreatList(form_.ListModel(), source == 0 ? ThreatSource::Queue : ThreatSource::ScanResults);
    SetBusy(false);
}

void MainNavigation::RefreshProcList() { form_.ListPart().RefreshProcList(); }

void MainNavigation::ShowLastScanReport() {
    ListViewControl& list = form_.ListModel();
    // The list is emptied first so that the one row added next has index 0, the index selected
    // below. The report text is then set directly and does not depend on a click on that row.
    list.Clear();
    list.AddItem(Text(L"TEXT_LV_LAST_SCAN"));
    list.SetSelected(0, true);
    form_.TxtProcesses().SetText(
        app::ShowLastScanReport(Config().programFolder(), [](const std::wstring& k) { return Lang().GetText(k); }));
}

void MainNavigation::FillReportList() {
    // The three flags ask for the reports of all three folders.
    app::FillReportList(form_.ListModel(), Config().programFolder(), true, true, true);
}

void MainNavigation::CancelUpdate() {
    // The timer goes first, so that no further switch tick is raised for an update that is being
    // ended. The process is then terminated, and last the bounce and rotation that showed it at
    // work are stopped.
    form_.TimSwitch().SetEnabled(false);
    form_.SetMousePointer(nullptr);
    UpdateProc().Terminate();
    if (_ElemMoveEffect* effect = form_.EffectObj()) {
        effect->StopBnc();
        effect->StopRotation();
    }
}

void MainNavigation::LanguageReloaded() {
    // The texts are loaded before anything else because the captions below, and the list part's
    // menus at the end, are looked up in them.
    Lang().LoadTexts();
    if (forms::HostedControl* box = form_.Ctl(L"CBox")) {
        (void)PutText(*box, L"MinText", Text(L"MINIMIZE"));
        (void)PutText(*box, L"MaxText", Text(L"MAXIMIZE"));
        (void)PutText(*box, L"CloseText", Text(L"CLOSE"));
    }
    if (forms::Label* subtitle = form_.Lab(L"LabSubT")) subtitle->SetCaption(Text(L"TEXT_SUB_TITLE"));
    form_.ListPart().LanguageChanged();
}

void MainNavigation::OpenHelpPage(int32_t topic) { app::OpenHelpPage(topic); }
void MainNavigation::ShellOpen(const std::wstring& address) { (void)app::ShellOpen(address); }
void MainNavigation::OpenQuarantineFolder() { (void)app::ShellOpen(Config().programFolder() + L"\\Quarantine"); }

// Only the fields of look that hold a value are applied; the rest of the button stays as it was. A
// button that does not exist is skipped silently.
void MainNavigation::SetButton(ButtonRef ref, const ButtonLook& look) {
    forms::HostedControl* button = Button(ref);
    if (!button) return;
    if (look.backColor) (void)button->Put(L"BackColor", comkit::LongValue(static_cast<LONG>(*look.backColor)));
    if (look.captionAlign) (void)button->Put(L"CaptionAlign", comkit::LongValue(*look.captionAlign));
    if (look.caption) (void)PutText(*button, L"Caption", *look.caption);
    // Set after the caption, so that the button fits its new text, and before the placement is
    // read, so that the move below keeps the fitted size and not the old one.
    if (look.autoSize) (void)button->Put(L"AutoSize", comkit::BoolValue(true));
    if (look.left || look.top) {
        // The rectangle is in twips, and its right and bottom hold width and height, not edges.
        // Whichever of left and top is not given keeps its present value, so a button can be moved
        // along one axis.
        const RECT place = button->Placement();
        button->Move(look.left ? forms::PixelsToTwipsX(*look.left) : place.left,
                     look.top ? forms::PixelsToTwipsY(*look.top) : place.top, place.right, place.bottom);
    }
}

std::wstring MainNavigation::ButtonCaption(ButtonRef ref) { return GetText(Button(ref), L"Caption"); }

// Converts the placement from twips to pixels, the unit in which SetButton takes its left and top.
// A missing button gives an all-zero box.
ControlBox MainNavigation::ButtonPlace(ButtonRef ref) {
    forms::HostedControl* button = Button(ref);
    if (!button) return {};
    const RECT place = button->Placement();
    return {forms::TwipsToPixelsX(place.left), forms::TwipsToPixelsY(place.top), forms::TwipsToPixelsX(place.right),
            forms::TwipsToPixelsY(place.bottom)};
}

bool MainNavigation::CheckValue(int index) { return GetBool(form_.Ctl(L"ChBox", index), L"Value"); }

void MainNavigation::SetCheckValue(int index, bool value) {
    if (forms::HostedControl* box = form_.Ctl(L"ChBox", index)) (void)box->Put(L"Value", comkit::BoolValue(value));
}

void MainNavigation::SetLabBox(const std::wstring& caption) {
    if (forms::Label* label = form_.Lab(L"LabBox")) label->SetCaption(caption);
}

// The tab's highlighted icon background is itself the record of which tab is active. No separate
// flag is kept here, so changing DrawIconBack for looks alone would also change what this returns.
bool MainNavigation::TabActive(int index) { return GetBool(form_.Ctl(L"TabEx", index), L"DrawIconBack"); }

void MainNavigation::SetTabActive(int index, bool active) {
    if (forms::HostedControl* tab = form_.Ctl(L"TabEx", index))
        (void)tab->Put(L"DrawIconBack", comkit::BoolValue(active));
}

// ForceDraw is called by name through late binding, so a wrong name would show up at run time and
// not when compiling. The result is ignored, as a failed redraw changes no state here.
void MainNavigation::ForceDrawTab(int index) {
    if (forms::HostedControl* tab = form_.Ctl(L"TabEx", index)) (void)comkit::LateCall(tab->Object(), L"ForceDraw", {});
}

int MainNavigation::RadSettTop(int index) {
    forms::HostedControl* box = form_.Ctl(L"RadSett", index);
    return box ? forms::TwipsToPixelsY(box->Placement().top) : 0;
}

ControlBox MainNavigation::TxtProcessesPlace() {
    RECT place{};
    HWND text = form_.TxtProcesses().Window();
    GetWindowRect(text, &place);
    // GetWindowRect gives screen coordinates; mapping both corners turns them into the parent's
    // client coordinates. A box from 300,200 to 700,500 in a parent whose client area starts at
    // 100,50 becomes 200,150 to 600,450, returned as 200, 150, 400, 300.
    MapWindowPoints(nullptr, GetParent(text), reinterpret_cast<POINT*>(&place), 2);
    return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

std::wstring MainNavigation::BrowseFolder(const std::wstring& caption) {
    if (seams_.browseFolder) return seams_.browseFolder(caption);
    // A browser that cannot be shown leaves the location as it was, as a cancel does.
    std::wstring folder;
    // Cleared on failure in case the call had already written part of a path. An empty string is
    // the one sign for both cancel and failure.
    if (FAILED(BrowseForFolder(form_.Window(), caption, folder))) folder.clear();
    return folder;
}

// FrmMain.SetScanPath: on the scope screens only.
void MainNavigation::SetScanPath(const std::wstring& path) {
    const int32_t frame = form_.pages.activeFrame;
    const int32_t sub = form_.pages.activeSubFrame;
    // The scope page exists in two forms: as a screen of its own and as a sub-screen of the home
    // page. The sub-screen number counts only while the home page is active, hence the inner test.
    const bool scope = frame == screen::kQuickScanScope || frame == screen::kFullScanScope ||
                       (frame == screen::kMain && (sub == subscreen::kQuickScanScope || sub == subscreen::kFullScanScope));
    if (scope) SetLabBox(ScanPathText(path));
}

// --- ScanMonitorHost -----------------------------------------------------------

ScanParams& MainNavigation::Params() { return CurrentScan().params; }
// Progress is in thousandths, so 250 means 25 percent. The value and the control word both live in
// the scan's receiver, not in this object.
int32_t MainNavigation::ProgressPermille() { return CurrentScan().receiver.scanProgressPermille; }
void MainNavigation::SetControlWord(int32_t word) { CurrentScan().receiver.scanControlWord = word; }
double MainNavigation::Now() { return app::Now(); }
bool MainNavigation::EngineRunning() { return EngineProc().Running(); }
void MainNavigation::RequestEngineStop() { app::RequestEngineStop(); }
bool MainNavigation::FinishEngineStop() {
    // An engine ended past the bound is released with it: only a stop still
    // waiting leaves it running.
    return FinishOrTerminateEngineStop(EngineProc()) == EngineStopProgress::StillRunning;
}
bool MainNavigation::StartEngineScan() {
    if (seams_.startEngine) return seams_.startEngine();
    // Every scan of this window (quick, full, custom, the first run's) starts
    // here. Results an earlier scan left, its window ended before they were
    // acted on, go to the queue first, so this scan's list and report are its
    // own. A database that takes no write would not take the engine's rows
    // either: the scan then fails rather than mix two scans' results, and
    // its failed screen says so instead of blaming the engine.
    ScanParams& scan = Params();
    using Move = ThreatActions::ResultsMove;
    const Move move = ProgramThreatActions().LeaveEarlierScanResultsForLater();
    // Both flags are written anew on each start that gets this far, so the failed screen never
    // shows a reason left by an earlier attempt. They are set before the engine is tried.
    scan.EarlierResultsNotWritten = move == Move::Kept;
    scan.ResultsDatabaseNotWritten = move == Move::NothingToMove;
    return move == Move::Moved && app::StartEngineScan();
}
void MainNavigation::RecordLastScan() { (void)Config().SetConfig(L"LAST_SCAN", NowText()); }
// A count that cannot be obtained is reported as 0, so callers cannot tell it from an empty result
// list.
int32_t MainNavigation::ListedScanResults() { return ProgramThreatActions().ListedScanResults().value_or(0); }

void MainNavigation::SetBarValue(int32_t value) {
    if (forms::HostedControl* bar = form_.Ctl(L"ProgrLoad")) (void)bar->Put(L"Value", comkit::LongValue(value));
}

void MainNavigation::SetBarType(int32_t type) {
    if (forms::HostedControl* bar = form_.Ctl(L"ProgrLoad")) (void)bar->Put(L"BarType", comkit::LongValue(type));
}

void MainNavigation::SetTaskbarState(int32_t state) {
    if (_TaskBarObject* taskbar = form_.TaskbarObj()) {
        LONG done = 0;
        taskbar->SetProgressState(Handle(form_.Window()), static_cast<TASKBAR_PROGRESS_ENUM>(state), &done);
    }
}

void MainNavigation::SetStatus(const std::wstring& caption, uint32_t colour) {
    if (forms::Label* label = form_.Lab(L"LabScanStatus")) {
        label->SetCaption(caption);
        label->SetForeColor(colour);
    }
}

void MainNavigation::SetElapsed(double elapsed) {
    // The shared elapsed time is updated first, since ScanElapsedText is then read for both the
    // scan's parameters and the label. In the other order both would lag one update behind.
    UpdateElapsedTime(elapsed);
    Params().ScanElapsedText = ScanElapsedText();
    if (forms::Label* label = form_.Lab(L"LabElapsed")) label->SetCaption(ScanElapsedText());
}

void MainNavigation::SetPauseCaption(const std::wstring& caption) {
    if (forms::HostedControl* button = form_.Ctl(L"CmdMain", 1)) (void)PutText(*button, L"Caption", caption);
}

void MainNavigation::SetScanningCaption(const std::wstring& caption) {
    if (forms::Label* label = form_.Lab(L"LabScanning")) label->SetCaption(caption);
}

// Hands over from the first timer to the second: TimSwitch is stopped, then SecondDelayTick runs
// once after 2000 ms. The interval is set before the timer is enabled so that the first wait
// already has the right length.
void MainNavigation::StartSecondDelay() {
    form_.TimSwitch().SetEnabled(false);
    form_.TimSwitch2().SetInterval(2000);
    form_.TimSwitch2().SetEnabled(true);
}

// Shows the hourglass and disables the form, or undoes both. Calls are not counted: one
// SetBusy(false) ends the busy state however many times it was set, so a nested ReloadThreatList
// also ends its caller's.
void MainNavigation::SetBusy(bool busy) {
    form_.SetMousePointer(busy ? IDC_WAIT : nullptr);
    form_.SetEnabled(!busy);
}

void MainNavigation::StopRotation() {
    if (_ElemMoveEffect* effect = form_.EffectObj()) effect->StopRotation();
}

// The page number is stored first because StartSlide takes its target from it. The previous page
// is not saved here; a caller that needs the way back does so beforehand, as SettleAndShowResults
// does.
void MainNavigation::SlideTo(int32_t frame) {
    form_.pages.activeFrame = frame;
    StartSlide();
}

void MainNavigation::SettleAndShowResults() {
    // The form is disabled for the two seconds, so that clicks cannot lead to another page before
    // the results are shown.
    SetBusy(true);
    WaitSeconds(2);
    SetBusy(false);
    // The page being left has to be saved before SlideTo overwrites activeFrame, or the previous
    // page would be the results page itself.
    form_.pages.prevFrame = form_.pages.activeFrame;
    form_.pages.prevSubFrame = form_.pages.activeSubFrame;
    SlideTo(screen::kScanDone);
    // Flashes the window once if the user is working in another one, without taking the focus from
    // it.
    if (form_.Window() != GetForegroundWindow()) FlashWindow(form_.Window(), TRUE);
}

void MainNavigation::ProgressValueChanged(LONG value, const std::wstring& percent) {
    // A change that arrives after the user has left the scanning page is dropped, so it cannot
    // alter the label or the taskbar there.
    if (form_.pages.activeFrame != screen::kScanning) return;
    if (forms::Label* label = form_.Lab(L"Lab2B")) label->SetCaption(percent);
    if (_TaskBarObject* taskbar = form_.TaskbarObj()) {
        LONG done = 0;
        // The bar's value runs to 1000, so 250 fills a quarter of the taskbar button.
        taskbar->SetProgressValue(Handle(form_.Window()), value, 1000, &done);
    }
}

// --- the slide's end and the animation frames --------------------------------

void MainNavigation::EffectEvent(int which, DISPID event, DISPPARAMS& arguments) {
    const PageState& p = form_.pages;
    const auto value = [&](UINT position) { return forms::EventArgument(arguments, position).Long(); };
    if (which == 0) {
        switch (event) {
        case kMovEffectEnd: PendingAction(); break;
        // One bounce value drives two looks. On the update page it is the picture's vertical
        // position at a fixed opacity. On the scanning page the picture stays still and the value
        // plus 10 is its opacity, so 90 draws at 100. The sum must stay within 255, or the BYTE
        // cast wraps.
        case kBncEvent:
            if (value(1) != 0) break;
            if (p.activeFrame == screen::kUpdating)
                DrawFrame(form_.PicBox(0), kUpdateBouncing, 15, value(0), 120, 120, 100, 0);
            else if (p.activeFrame == screen::kScanning)
                DrawFrame(form_.PicBox(0), kScanningPicture, 0, 0, 200, 200, static_cast<BYTE>(value(0) + 10), 0);
            break;
        // The first argument is the angle handed to DrawPicture. The start of a scan draws on its
        // own picture box, the update page on PicBox(0); on any other page the frame is ignored.
        case kRotationEvent:
            if (value(1) != 0) break;
            if (p.activeFrame == screen::kMain && p.activeSubFrame == subscreen::kInitScan)
                DrawFrame(form_.PicInDraw(), kInitScanPicture, 0, 0, 150, 150, 255, value(0));
            else if (p.activeFrame == screen::kUpdating)
                DrawFrame(form_.PicBox(0), kUpdateRotating, 0, 0, 150, 150, 255, value(0));
            break;
        default: break;
        }
        return;
    }
    if (p.activeFrame != screen::kScanning) return;
    forms::PictureBox& box = form_.PicBox(1);
    if (event == kBncEvent && value(1) == 0) {
        DrawFrame(box, kDetectionPicture, 0, 0, box.ScaleWidth(), box.ScaleHeight(), static_cast<BYTE>(value(0) + 10), 0);
    } else if (event == kBncEventBottom) {
        // At the bottom the bounce is stopped and the box cleared, so the detection picture fades
        // once and leaves nothing behind until the effect is started again.
        if (_ElemMoveEffect* effect = form_.EffectObj2()) effect->StopBnc();
        box.Cls();
        box.Refresh();
    }
}

void MainNavigation::DrawFrame(forms::PictureBox& box, int pictureSlot, LONG x, LONG y, LONG width, LONG height,
                               BYTE alpha, LONG angle) {
    // Every frame is drawn from scratch: without Cls the earlier, differently turned or faded
    // pictures would show through. If the canvas or the picture is missing, the box is simply left
    // blank.
    box.Cls();
    _PaintCanvas* canvas = form_.Canvas();
    IUnknown* picture = form_.Picture(pictureSlot);
    if (canvas && picture) {
        LONG done = 0;
        canvas->DrawPicture(picture, Handle(box.Dc()), x, y, width, height, alpha, angle, &done);
    }
    box.Refresh();
}

// The action that belongs to the screen a slide has reached (the home
// page's own is the window's).
void MainNavigation::PendingAction() {
    const PageState& p = form_.pages;
    if (p.activeFrame == screen::kActionQueue) {
        form_.ListPart().StartRefreshClean();
        // Coming from the home page the list shows the waiting queue; from any other page, such as
        // the end of a scan, it shows the scan's results. This is why prevFrame must be right
        // before a slide starts.
        ReloadThreatList(p.prevFrame == screen::kMain ? 0 : 1);
    } else if (p.activeFrame == screen::kMain && p.activeSubFrame == subscreen::kInitScan) {
        // The form is left busy on purpose when this branch ends: it stays disabled for the 2000
        // ms until TimSwitch fires and the monitor's SwitchTick takes over.
        SetBusy(true);
        form_.taskbarProgressOn = true;
        SetTaskbarState(taskbar::kIndeterminate);
        form_.TimSwitch().SetInterval(2000);
        form_.TimSwitch().SetEnabled(true);
    } else if (p.activeFrame == screen::kReports) {
        SetBusy(true);
        // Loads the reports through the same handler as a click on BtnOptional(0), so arriving on
        // the page and pressing that button give the same list.
        navigation_.BtnOptionalClick(0);
        SetBusy(false);
    } else if (p.activeFrame == screen::kUpdating) {
        // The callback is optional, and calling an empty std::function would throw.
        if (onUpdatingReached) onUpdatingReached();
    }
}

}  // namespace veltrane::app

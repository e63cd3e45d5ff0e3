// FrmMain's frame: load and unload, the caption box, the title band's
// double-click, the re-layout on resize, the close handler, and what the
// engine's messages show.
#include "app/mainwindow/frm_main.h"

#include "app/core/config/mod_config.h"
#include "app/core/interproc/mod_interproc.h"
#include "app/core/interproc/scan_session.h"
#include "app/core/lang/mod_lang.h"
#include "app/core/scan/mod_scan.h"
#include "app/core/shared/app_resource_bag.h"
#include "app/core/shared/child_runners.h"
#include "app/core/shared/mod_shared.h"
#include "app/core/threats/program_threats.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/font_object.h"
#include "libs/forms/twips.h"
#include "suite/window/form_icon.h"

namespace veltrane::app {

namespace {

// The form asks to be unloaded after the caption box's event has returned
// (the box is still inside its own event while it raises it).
constexpr UINT kUnloadRequest = WM_APP + 19;

// The title band: a double-click at or above it toggles the maximized state.
constexpr float kTitleBandBottom = 60;

// FrmMain.SetScanningObject: long objects keep their start and end.
std::wstring ScanningObjectText(const std::wstring& text) {
    if (text.size() < 81) return text;
    return text.substr(0, 37) + L"..." + text.substr(text.size() - 40);
}

}  // namespace

FrmMain::Services FrmMain::ProgramServices(FrmMain& form) {
    Services s;
    s.terminateUpdater = [] { UpdateProc().Terminate(); };
    s.terminateHelp = [] { HelpProc().Terminate(); };
    // Only a running engine is asked to stop: the request marks the scan as
    // stopped by the user, which a finished scan's report must not say.
    s.stopEngineScan = [] {
        if (EngineProc().Running()) (void)StopEngineScan();
    };
    s.threatsDetected = [] { return CurrentScan().params.ThreatsDetected; };
    s.fillScanResults = [](ListViewControl& list) { ProgramThreatActions().FillThreatList(list, ThreatSource::ScanResults); };
    // The window is going: results the database refuses now stay in AVSCAN,
    // and the next scan's start moves them to the queue.
    s.actOnThreats = [](ListViewControl& list, bool queue) {
        (void)ProgramThreatActions().TakeActionOnThreats(list, true, true, false, queue);
    };
    s.playSound = [](const std::wstring& name) { PlayAppSound(name); };
    s.text = [](const std::wstring& key) { return Lang().GetText(key); };
    s.hookWindow = [&form](HWND button) { return HookWindow(button, false, &form); };
    s.unhookWindow = [] { UnhookWindow(); };
    s.picture = [](LONG id) {
        comkit::ComPtr<IUnknown> picture;
        if (FAILED(GetAppPicture(id, picture))) return comkit::ComPtr<IUnknown>();
        return picture;
    };
    s.startPages = [] {
        PageState start;
        start.activeFrame = Config().startFrame();
        start.activeSubFrame = Config().startSubFrame();
        return start;
    };
    return s;
}

FrmMain::FrmMain() : FrmMain(Services{}) { services_ = ProgramServices(*this); }

FrmMain::FrmMain(Services services) : services_(std::move(services)), listPart_(std::make_unique<MainListPart>()) {}

FrmMain::~FrmMain() {
    if (Loaded()) Unload();
}

void FrmMain::SetListPart(std::unique_ptr<MainListPart> part) {
    listPart_ = part ? std::move(part) : std::make_unique<MainListPart>();
}

void FrmMain::OnLoad() {
    closing_ = false;
    pages = services_.startPages ? services_.startPages() : PageState{};
    SetBackColor(RGB(255, 255, 255));
    SetFont(forms::MakeFont(L"Segoe UI", 10));
    SetFormIcon(Window(), L"APPICON");
    CreateControls();
    if (services_.hookWindow) (void)services_.hookWindow(cmdInterProc_.Window());
    currentTab = 0;
    CreateEffects();
    LoadFormImages();
    listPart_->InitFormControls();
    if (services_.playSound) services_.playSound(L"__load.wav");
    pages.prevFrame = 0;
    pages.prevSubFrame = 0;
    if (EffectObj()) {
        LONG interval = 1, step = 2, maximum = 24;
        VARIANT_BOOL increasing = VARIANT_FALSE;
        LONG start = pages.activeFrame;
        EffectObj()->SetMoveEffectParams(&interval, &step, &maximum, &increasing);
        EffectObj()->StartEffect(&start);
    }
    if (forms::HostedControl* box = Ctl(L"CBox"); box && services_.text) {
        (void)box->Put(L"MinText", comkit::TextValue(comkit::Bstr(services_.text(L"MINIMIZE")).Get()));
        (void)box->Put(L"MaxText", comkit::TextValue(comkit::Bstr(services_.text(L"MAXIMIZE")).Get()));
        (void)box->Put(L"CloseText", comkit::TextValue(comkit::Bstr(services_.text(L"CLOSE")).Get()));
    }
    OnResize();
    ObjectPaintEx(0);
}

void FrmMain::OnUnload() {
    StopPageTimers();
    listPart_->DetachListHelper();
    FreeFormImages();
    FreeEffects();
    if (services_.unhookWindow) services_.unhookWindow();
    // The window's drawing and taskbar objects go with it, while the
    // program's COM libraries are still loaded.
    canvas_ = nullptr;
    tabCanvas_ = nullptr;
    taskbarObj_ = nullptr;
}

void FrmMain::OnResize() {
    if (State() == forms::WindowState::Minimized) return;
    const int width = ScaleWidth();
    if (forms::HostedControl* box = Ctl(L"CBox")) {
        const RECT place = box->Placement();
        const LONG boxWidth = forms::TwipsToPixelsX(place.right);
        box->Move(forms::PixelsToTwipsX(width - boxWidth - 4), forms::PixelsToTwipsY(4), place.right, place.bottom);
    }
    if (forms::Label* subtitle = Labels().Find(L"LabSubT")) {
        const RECT old = subtitle->Place();
        subtitle->Move(RECT{8, 35, 8 + (width - 16), 35 + (old.bottom - old.top)});
    }
    ObjectPaintEx(0);
}

void FrmMain::OnMouseDown(const forms::MouseArgs& args) { mouseDownY_ = args.y; }

void FrmMain::OnDblClick() {
    if (mouseDownY_ > kTitleBandBottom) return;
    if (forms::HostedControl* box = Ctl(L"CBox")) (void)comkit::LateCall(box->Object(), L"RaiseResize", {});
}

void FrmMain::CBoxWindowResize(LONG& event, LONG& restoreLeft, LONG& restoreTop, LONG& restoreWidth,
                               LONG& restoreHeight) {
    if (event == 1) {
        minimized_ = 1;
        PostMessageW(Window(), kUnloadRequest, 0, 0);
        return;
    }
    const LONG oldLeft = Left(), oldTop = Top(), oldWidth = Width(), oldHeight = Height();
    Move(restoreLeft, restoreTop, restoreWidth, restoreHeight);
    restoreLeft = oldLeft;
    restoreTop = oldTop;
    restoreWidth = oldWidth;
    restoreHeight = oldHeight;
    if (event == 2 || event == 3) windowState_ = event;
}

void FrmMain::StopPageTimers() {
    for (forms::FormTimer* timer : {timScanUpdate_.get(), timSwitch_.get(), timSwitch2_.get(), timerRefresh_.get()})
        if (timer && timer->Enabled()) timer->SetEnabled(false);
    listPart_->ForceStopRefreshClean();
}

// Each step may fail without stopping the next. The engine is asked to stop
// with the stop word and gets the bounded wait before it is terminated, and
// the page timers are stopped first, so that no tick starts, polls or
// repaints while the window goes. A list of the threat queue (the action
// queue entered from the main page) is acted on as queue entries; results
// of the scan are acted on as results.
//
// The close runs once: the engine's stop and the actions on the list pump
// messages, and a second click on the close box (or a WM_CLOSE) meanwhile
// must not act on the list and write the report again.
void FrmMain::CBoxWindowUnload() {
    if (closing_) return;
    closing_ = true;
    const int32_t frame = pages.activeFrame;
    if (CloseEndsScan(frame)) {
        StopPageTimers();
        if (services_.stopEngineScan) services_.stopEngineScan();
        if (services_.terminateUpdater) services_.terminateUpdater();
        if (services_.terminateHelp) services_.terminateHelp();
        const int32_t threats = services_.threatsDetected ? services_.threatsDetected() : 0;
        if (threats > 0 && listModel_) {
            if (frame != screen::kActionQueue) {
                listPart_->LoadListIcons(2);
                listPart_->SetListColumns(2);
                if (services_.fillScanResults) services_.fillScanResults(*listModel_);
            }
            const bool queue = frame == screen::kActionQueue && pages.prevFrame == screen::kMain;
            if (services_.actOnThreats) services_.actOnThreats(*listModel_, queue);
        }
    }
    if (services_.playSound) services_.playSound(L"__unload.wav");
    PostMessageW(Window(), kUnloadRequest, 0, 0);
}

std::optional<LRESULT> FrmMain::OnMessage(UINT message, WPARAM, LPARAM) {
    switch (message) {
    case kUnloadRequest:
        Unload(forms::UnloadMode::Code);
        return 0;
    case WM_CLOSE:
        // Alt+F4 and the taskbar's close take the close box's road: the
        // engine gets its stop word and the detections are acted on.
        CBoxWindowUnload();
        return 0;
    default:
        return std::nullopt;
    }
}

// --- what the engine's messages show ---------------------------------------

void FrmMain::SetCaption(const std::wstring& label, const std::wstring& caption) {
    if (forms::Label* found = Lab(label)) found->SetCaption(caption);
}

std::wstring FrmMain::LabelCaption(const std::wstring& name) const {
    const forms::Label* found = Lab(name);
    return found ? found->Caption() : std::wstring();
}

void FrmMain::SetScanningObject(const std::wstring& text) { SetCaption(L"LabScanning", ScanningObjectText(text)); }

void FrmMain::SetScanDone() { CurrentScan().params.ScanState = kScanFinished; }

void FrmMain::SetThreatDetected() {
    if (pages.activeFrame != screen::kScanning || !EffectObj2()) return;
    EffectObj2()->StopBnc();
    LONG interval = 20, step = 2, maximum = 90, wait = 10, start = 0;
    EffectObj2()->StartBnc(&interval, &step, &maximum, &wait, &start);
}

void FrmMain::SetScanCountCaptions(const std::wstring& scanned, const std::wstring& detected) {
    SetCaption(L"LabScanned", scanned);
    SetCaption(L"LabDetected", detected);
}

FrmMain& MainWindow() {
    static FrmMain form;
    return form;
}

}  // namespace veltrane::app

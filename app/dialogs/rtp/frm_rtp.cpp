#include "app/dialogs/rtp/frm_rtp.h"

#include "app/core/interproc/mod_interproc.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/event_argument.h"
#include "libs/forms/font_object.h"
#include "libs/forms/twips.h"
#include "libs/win32/scoped_handles.h"
#include "libs/win32/test_hooks.h"
#include "suite/window/window_placement.h"

#include <algorithm>
#include <utility>

namespace veltrane::app::rtp {
namespace {

// The pictures the window fetches at load, in this order.
dialogs::DialogFrameLook RtpFrame() {
    dialogs::DialogFrameLook look;
    look.pictureIds = {kPictureHeader,   kPictureScanning,     kPictureThreat,      kPictureWaiting,
                       kPictureShieldOk, kPictureShieldThreat, kPictureShieldAtRisk};
    look.keepsPressPosition = false;
    look.shownByOverlay = false;  // the overlay never shows it: PendingDialog stays as it is
    // No green band: only the shadowed separator above the button strip.
    look.band.bandFromBottom = std::nullopt;
    look.band.shadowFromBottom = 49;
    return look;
}

// Places and sizes in pixels of the form (left, top, width, height).
constexpr RECT kStatusBox{10, 50, 80, 80};
constexpr int kThreatBoxSize = 50;
constexpr int kStatusLeft = 110, kStatusTop = 60, kStatusHeight = 24;
constexpr int kBarLeft = 110, kBarTop = 90, kBarHeight = 9, kBarRightMargin = 125 - 110;
constexpr int kButtonMargin = 8, kButtonFromBottom = 40;
struct LabelRow {
    int left, top, width, height;
    const wchar_t* font;
    double points;
    bool bold;
};
constexpr LabelRow kObjectRow{24, 136, 393, 41, L"Calibri", 11.25, false};
constexpr LabelRow kActionRow{24, 168, 361, 25, L"Calibri", 11.25, true};
constexpr LabelRow kOutcomeRow{24, 200, 425, 25, L"Calibri", 11.25, false};
// The outcome line when it names a detection not added to the queue on a
// second line: higher, so that line stays above the button strip.
constexpr LabelRow kTwoLineOutcomeRow{24, 190, 425, 40, L"Calibri", 11.25, false};

constexpr UINT kTimer1Ms = 1000, kTimer2Ms = 500;
constexpr BYTE kStatusOpacity = 100;
// ElemMoveEffect's events.
constexpr DISPID kRotationEvent = 4, kBncEvent = 5, kBncEventBottom = 6;

// The status line's colour of an outcome; red unless it says otherwise.
COLORREF StatusColourValue(StatusColour colour) {
    switch (colour) {
    case StatusColour::Green: return kStatusGreen;
    case StatusColour::Orange: return kStatusOrange;
    default: return kStatusRed;
    }
}

// The slot of a picture in the frame's list.
size_t SlotOf(int32_t id) {
    const auto ids = RtpFrame().pictureIds;
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id) return i;
    return ids.size();
}

LONG ArgumentLong(DISPPARAMS* arguments, UINT position) {
    return arguments ? forms::EventArgument(*arguments, position).Long() : 0;
}

// A test in another process cannot see a threat reach the window (the
// pulse comes and goes): a test build whose test names a semaphore counts
// each threat the window is told of on it, so the test acts once the window
// knows of them, however busy the machine. In other builds it names nothing.
void CountThreatToldForTests() {
    const std::wstring name = win32::TestHookValue(win32::TestHook::ThreatsTold);
    if (name.empty()) return;
    const win32::ScopedHandle told(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, name.c_str()));
    if (told) (void)ReleaseSemaphore(told.get(), 1, nullptr);
}

HRESULT StartBounce(_ElemMoveEffect* effect, LONG interval, LONG step, LONG maximum, LONG wait, LONG id) {
    if (!effect) return E_POINTER;
    (void)effect->StopBnc();
    return effect->StartBnc(&interval, &step, &maximum, &wait, &id);
}

}  // namespace

FrmRtp::FrmRtp(RtpServices services) : DialogForm(RtpFrame()), services_(std::move(services)) {}

FrmRtp::~FrmRtp() { FreeEffects(); }

IUnknown* FrmRtp::PictureById(int32_t id) const { return Picture(SlotOf(id)); }

// ---------------------------------------------------------------- load

void FrmRtp::DialogLoad() {
    state_ = RtpState::Waiting;
    closeRequested_ = false;
    insideStart_ = false;
    animationResult_ = S_OK;
    // The hidden button whose window the engine is given; its procedure
    // becomes the scan window's receiver.
    cmdInterProc_.Create(Window(), L"CmdInterProc");
    hooked_ = HookWindow(cmdInterProc_.Window(), true, this);
    CreateEffects();
    PlaceAtWorkAreaCorner();
    AddControls();

    const std::wstring location = services_.scanLocation ? services_.scanLocation() : std::wstring();
    const ActionSettings settings = services_.settings ? services_.settings() : ActionSettings{};
    SetButtonCaption(ButtonKey(RtpState::Waiting));
    SetLabelCaption(label1_, ObjectLine(services_.text(KeyOf(RtpText::Object)), location));
    SetLabelCaption(label2_, services_.text(DefaultActionKey(settings)));
    SetLabelCaption(label3_, L"");
    suite::SetTopMost(Window());
    if (services_.backdropWindow)
        if (HWND backdrop = services_.backdropWindow()) suite::SetTopMost(backdrop);
    SetStatus(RtpState::Waiting);
    if (services_.playSound) services_.playSound(L"__load.wav");
    picBox2_.SetVisible(false);
    timer1_ = std::make_unique<forms::FormTimer>([this] { Timer1Tick(); }, kTimer1Ms, true);
}

void FrmRtp::AddControls() {
    // Labels are windowless: painted over the form's image, never into it.
    labels_.SetContainer(Window());
    auto label = [this](const wchar_t* name, const LabelRow& row) {
        forms::Label& made = labels_.Add(name);
        made.Move(RECT{row.left, row.top, row.left + row.width, row.top + row.height});
        made.SetFont(forms::MakeFont(row.font, row.points, row.bold));
        made.SetWordWrap(true);
        return &made;
    };
    labDesc_ = &labels_.Add(L"LabDesc");
    labDesc_->SetFont(forms::MakeFont(L"Segoe UI Semibold", 12));
    labDesc_->Move(RECT{kStatusLeft, kStatusTop, ScaleWidth(), kStatusTop + kStatusHeight});
    label1_ = label(L"Label1", kObjectRow);
    label2_ = label(L"Label2", kActionRow);
    label3_ = label(L"Label3", kOutcomeRow);

    picBox_.Create(Window(), L"PicBox", {kStatusBox.left, kStatusBox.top, kStatusBox.left + kStatusBox.right,
                                          kStatusBox.top + kStatusBox.bottom});
    picBox_.SetBackColor(Look().backColour);
    picBox_.Cls();
    picBox2_.Create(Window(), L"PicBox2", {0, 0, kThreatBoxSize, kThreatBoxSize});
    picBox2_.SetBackColor(Look().backColour);
    picBox2_.Cls();
    // The threat pulse lies over the status box: above it, and the status
    // box's many repaints (every animation tick) clipped around it.
    SetWindowPos(picBox2_.Window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowLongPtrW(picBox_.Window(), GWL_STYLE, GetWindowLongPtrW(picBox_.Window(), GWL_STYLE) | WS_CLIPSIBLINGS);

    using forms::PixelsToTwipsX, forms::PixelsToTwipsY;
    forms::HostedControl* bar = AddControl(
        L"CControls.StdProgessBar", L"ProgrLoad", kNoIndex,
        {PixelsToTwipsX(kBarLeft), PixelsToTwipsY(kBarTop), PixelsToTwipsX(ScaleWidth() - kBarLeft - kBarRightMargin),
         PixelsToTwipsY(kBarHeight)});
    if (bar) bar->SetVisible(false);
    else KeepFrameResult(REGDB_E_CLASSNOTREG);

    forms::HostedControl* button = AddRoutedControl(
        L"MultiBtnCtrl.BtnCob", L"CmdMain", 1, {0, 0, PixelsToTwipsX(100), PixelsToTwipsY(30)},
        [this](forms::ControlEventArgs& e) {
            // Closing goes through QueryUnload, which ends the engine first.
            if (e.Id() == kButtonClick && e.Index() == 1) Unload(forms::UnloadMode::Code);
        });
    if (button) {
        KeepFrameResult(button->Put(L"ButtonStyle", comkit::LongValue(3)));
        KeepFrameResult(button->Put(L"AutoSize", comkit::BoolValue(true)));
    } else {
        KeepFrameResult(REGDB_E_CLASSNOTREG);
    }
}

void FrmRtp::PlaceAtWorkAreaCorner() {
    suite::WorkArea area;
    if (!suite::GetWorkArea(area)) return;
    CornerInput in;
    in.areaLeft = area.left;
    in.areaTop = area.top;
    in.areaWidth = area.width;
    in.areaHeight = area.height;
    in.twipsPerPixelX = forms::PixelsToTwipsX(1);
    in.twipsPerPixelY = forms::PixelsToTwipsY(1);
    in.screenWidth = forms::PixelsToTwipsX(GetSystemMetrics(SM_CXSCREEN));
    in.screenHeight = forms::PixelsToTwipsY(GetSystemMetrics(SM_CYSCREEN));
    in.windowWidth = Width();
    in.windowHeight = Height();
    const CornerPlace place = rtp::PlaceAtWorkAreaCorner(in);
    Move(place.left, place.top);
}

// ---------------------------------------------------------------- layout and paint

void FrmRtp::DialogResize() {
    if (forms::HostedControl* button = Control(L"CmdMain", 1)) {
        const RECT place = button->Placement();
        const LONG width = forms::TwipsToPixelsX(place.right);
        button->Move(forms::PixelsToTwipsX(ScaleWidth() - kButtonMargin - width),
                     forms::PixelsToTwipsY(ScaleHeight() - kButtonFromBottom), place.right, place.bottom);
    }
}

void FrmRtp::PaintDialog(controls::CanvasPaint&, LONG) {
    picBox_.Move(forms::Placement{static_cast<double>(kStatusBox.left), static_cast<double>(kStatusBox.top),
                                  static_cast<double>(kStatusBox.right), static_cast<double>(kStatusBox.bottom)});
    if (labDesc_) labDesc_->Move(RECT{kStatusLeft, kStatusTop, ScaleWidth(), kStatusTop + kStatusHeight});
    if (forms::HostedControl* bar = Control(L"ProgrLoad")) {
        const RECT place = bar->Placement();
        bar->Move(forms::PixelsToTwipsX(kBarLeft), forms::PixelsToTwipsY(kBarTop),
                  forms::PixelsToTwipsX(ScaleWidth() - kBarLeft - kBarRightMargin), place.bottom);
    }
    // The waiting spinner belongs to the states before the engine runs. Once
    // the scanning pulse or an outcome owns the box, a repaint of the form
    // (the host repaints on every resize) leaves it: restarting the spinner
    // then would put a turning "please wait" over a finished scan.
    if (state_ == RtpState::Waiting || state_ == RtpState::Initialising) {
        DrawStatusPicture(kPictureWaiting, {10, 10, 60, 60}, kStatusOpacity, 0);
        if (effectObj_) {
            (void)effectObj_->StopBnc();
            (void)effectObj_->StopRotation();
            LONG interval = 20, step = 1, id = 0;
            VARIANT_BOOL increasing = VARIANT_TRUE;
            Keep(effectObj_->StartRotation(&interval, &step, &id, &increasing));
        }
    }
    picBox_.SetVisible(true);
    const RECT box = picBox_.Place();
    const int boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
    picBox2_.Move(forms::Placement{box.left + (boxWidth - kThreatBoxSize) / 2.0,
                                   box.top + (boxHeight - kThreatBoxSize) / 2.0, static_cast<double>(kThreatBoxSize),
                                   static_cast<double>(kThreatBoxSize)});
}

std::optional<LRESULT> FrmRtp::OnMessage(UINT message, WPARAM wParam, LPARAM) {
    // The form's image, then the windowless labels over it.
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Window(), &paint);
        Surface().PaintTo(dc, paint.rcPaint);
        labels_.Paint(dc);
        EndPaint(Window(), &paint);
        return 0;
    }
    if (message == WM_PRINTCLIENT) {
        RECT all{0, 0, ScaleWidth(), ScaleHeight()};
        HDC dc = reinterpret_cast<HDC>(wParam);
        Surface().PaintTo(dc, all);
        labels_.Paint(dc);
        return 0;
    }
    return std::nullopt;
}

void FrmRtp::DrawStatusPicture(int32_t id, RECT place, BYTE alpha, LONG angle) {
    forms::PictureBox& box = id == kPictureThreat ? picBox2_ : picBox_;
    if (!box.Window()) return;
    box.Cls();
    IUnknown* picture = PictureById(id);
    if (Canvas() && picture) {
        controls::CanvasPaint paint(Canvas(), box.Dc());
        LONG ignored = 0;
        paint.Keep(Canvas()->DrawPicture(picture, paint.DcValue(), place.left, place.top, place.right, place.bottom,
                                         alpha, angle, &ignored));
        Keep(paint.Result());
    }
    box.Refresh();
}

// ---------------------------------------------------------------- the scan

void FrmRtp::Timer1Tick() {
    timer1_->SetEnabled(false);
    state_ = RtpState::Initialising;
    SetStatus(state_);
    insideStart_ = true;
    const bool started = services_.startEngineScan && services_.startEngineScan(cmdInterProc_.Window());
    insideStart_ = false;
    // Closed while the engine hand-shook: the window may be gone; nothing of
    // it is touched any more.
    if (closeRequested_) return;
    if (!started) {
        ShowFailure(RtpState::Failed);
        return;
    }
    state_ = RtpState::Scanning;
    picBox2_.SetVisible(true);
    Keep(StartBounce(effectObj_.Get(), 20, 1, 90, 10, 0));
    if (effectObj_) (void)effectObj_->StopRotation();
    SetStatus(RtpState::Scanning);
    timer2_ = std::make_unique<forms::FormTimer>([this] { Timer2Tick(); }, kTimer2Ms, true);
}

void FrmRtp::Timer2Tick() {
    if (closeRequested_) return;
    if (services_.engine && services_.engine->Running()) return;
    timer2_->SetEnabled(false);
    ScanEnd end;
    end.finished = services_.scanFinished && services_.scanFinished();
    end.threats = services_.threatsDetected ? services_.threatsDetected() : 0;
    end.notFullyScanned = services_.notFullyScanned ? services_.notFullyScanned() : 0;
    if (services_.notQueued) end.notQueued = services_.notQueued();
    if (end.finished && end.threats > 0 && services_.achievedAction && services_.scanLocation)
        end.achieved = services_.achievedAction(services_.scanLocation());
    ShowOutcome(end);
}

void FrmRtp::StopPulse() {
    if (effectObj_) {
        (void)effectObj_->StopBnc();
        (void)effectObj_->StopRotation();
    }
}

void FrmRtp::ShowFailure(RtpState state) {
    state_ = state;
    SetLabelCaption(label3_, services_.text(OutcomeKey(state, {}, AchievedAction::Unknown)));
    SetButtonCaption(ButtonKey(state));
    StopPulse();
    if (BarOf(state) == RtpBar::Red) {
        PutBar(L"Value", 1000);
        PutBar(L"BarType", static_cast<LONG>(RtpBar::Red));
        picBox2_.SetVisible(false);
    }
    DrawStatusPicture(OutcomePicture(state), {0, 0, 80, 80}, kStatusOpacity, 0);
    SetStatus(state, StatusColourOf(state) == StatusColour::Red ? std::optional<COLORREF>(kStatusRed) : std::nullopt);
}

void FrmRtp::ShowOutcome(const ScanEnd& end) {
    const RtpState state = OutcomeOf(end);
    if (state == RtpState::FailedRed) {
        ShowFailure(state);
        return;
    }
    state_ = state;
    SetButtonCaption(ButtonKey(state));
    PutBar(L"Value", 1000);
    picBox2_.SetVisible(false);
    StopPulse();
    const ActionSettings settings = services_.settings ? services_.settings() : ActionSettings{};
    const std::wstring outcome = services_.text(OutcomeKey(state, settings, end.achieved));
    if (state == RtpState::NotQueued && label3_) {
        const LabelRow& row = kTwoLineOutcomeRow;
        label3_->Move(RECT{row.left, row.top, row.left + row.width, row.top + row.height});
    }
    SetLabelCaption(label3_, state == RtpState::NotQueued ? NotQueuedLine(outcome, end.notQueued)
                                                          : OutcomeLine(outcome, end.notFullyScanned));
    if (BarOf(state) != RtpBar::Green) PutBar(L"BarType", static_cast<LONG>(BarOf(state)));
    DrawStatusPicture(OutcomePicture(state), {0, 0, 80, 80}, kStatusOpacity, 0);
    SetStatus(state, StatusColourValue(StatusColourOf(state)));
}

void FrmRtp::SetStatus(RtpState state, std::optional<COLORREF> colour) {
    if (!labDesc_) return;
    if (colour) labDesc_->SetForeColor(*colour);
    const std::wstring location = services_.scanLocation ? services_.scanLocation() : std::wstring();
    labDesc_->SetCaption(services_.text(StatusKey(state, location)));
    if (IsFinal(state)) WriteShownTexts();
}

void FrmRtp::WriteShownTexts() const {
    const std::wstring file = win32::TestHookValue(win32::TestHook::ShownTexts);
    if (file.empty()) return;
    // Each line a label shows, after the label's name; then the button.
    std::wstring shown;
    for (const forms::Label* label : {labDesc_, label1_, label2_, label3_}) {
        if (!label || !label->Visible()) continue;
        const std::wstring& caption = label->Caption();
        for (size_t start = 0; start <= caption.size();) {
            const size_t end = std::min(caption.find(L"\r\n", start), caption.size());
            shown += label->Name() + L": " + caption.substr(start, end - start) + L"\r\n";
            start = end + 2;
        }
    }
    shown += L"CmdMain: " + ButtonCaption() + L"\r\n";
    const win32::ScopedHandle out(
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // A test reads the file once the program has ended: a failed write shows there.
    if (out)
        (void)WriteFile(out.get(), shown.data(), static_cast<DWORD>(shown.size() * sizeof(wchar_t)), &written,
                        nullptr);
}

// ---------------------------------------------------------------- the receiver's calls

void FrmRtp::SetThreatDetected() {
    CountThreatToldForTests();
    if (closeRequested_) return;
    Keep(StartBounce(effectObj2_.Get(), 20, 2, 90, 10, 0));
}

void FrmRtp::ShowProgressBar(int32_t min, int32_t max, int32_t value) {
    PutBar(L"Min", min);
    PutBar(L"Max", max);
    PutBar(L"Value", value);
    if (forms::HostedControl* bar = Control(L"ProgrLoad")) bar->SetVisible(true);
}

void FrmRtp::SetProgressValue(int32_t value) { PutBar(L"Value", value); }

void FrmRtp::PutBar(const wchar_t* property, LONG value) {
    if (forms::HostedControl* bar = Control(L"ProgrLoad")) Keep(bar->Put(property, comkit::LongValue(value)));
}

namespace {
LONG ReadLong(forms::HostedControl* control, const wchar_t* property) {
    if (!control) return -1;
    VARIANT value;
    VariantInit(&value);
    if (FAILED(control->Get(property, &value))) return -1;
    VARIANT number;
    VariantInit(&number);
    const LONG result = SUCCEEDED(VariantChangeType(&number, &value, 0, VT_I4)) ? number.lVal : -1;
    VariantClear(&value);
    return result;
}
}  // namespace

LONG FrmRtp::ProgressValue() const { return ReadLong(Control(L"ProgrLoad"), L"Value"); }
LONG FrmRtp::ProgressBarType() const { return ReadLong(Control(L"ProgrLoad"), L"BarType"); }

std::wstring FrmRtp::ButtonCaption() const {
    forms::HostedControl* button = Control(L"CmdMain", 1);
    if (!button) return {};
    VARIANT value;
    VariantInit(&value);
    std::wstring caption;
    if (SUCCEEDED(button->Get(L"Caption", &value)) && value.vt == VT_BSTR && value.bstrVal)
        caption.assign(value.bstrVal, SysStringLen(value.bstrVal));
    VariantClear(&value);
    return caption;
}

void FrmRtp::SetButtonCaption(const wchar_t* key) {
    forms::HostedControl* button = Control(L"CmdMain", 1);
    if (!button) return;
    comkit::Bstr caption(services_.text(key));
    KeepFrameResult(button->Put(L"Caption", comkit::TextValue(caption.Get())));
    // The auto-sized button keeps its right edge where the layout puts it.
    DialogResize();
}

void FrmRtp::SetLabelCaption(forms::Label* label, const std::wstring& caption) {
    if (label) label->SetCaption(caption);
}

// ---------------------------------------------------------------- animations

void FrmRtp::CreateEffects() {
    FreeEffects();
    auto make = [this](comkit::ComPtr<_ElemMoveEffect>& effect, comkit::ComPtr<comkit::EventSink>& sink,
                       void (FrmRtp::*handler)(DISPID, DISPPARAMS*)) {
        HRESULT made = CoCreateInstance(CLSID_ElemMoveEffect, nullptr, CLSCTX_INPROC_SERVER, IID__ElemMoveEffect,
                                        effect.PutVoid());
        if (SUCCEEDED(made)) {
            sink = comkit::EventSink::Make(DIID___ElemMoveEffect);
            sink->SetHandler([this, handler](DISPID id, DISPPARAMS* arguments) { (this->*handler)(id, arguments); });
            made = sink->Connect(effect.Get());
        }
        Keep(made);
    };
    make(effectObj_, effectSink_, &FrmRtp::OnEffect);
    make(effectObj2_, effectSink2_, &FrmRtp::OnEffect2);
}

void FrmRtp::FreeEffects() {
    // The second first, as they were made the other way round.
    auto release = [](comkit::ComPtr<_ElemMoveEffect>& effect, comkit::ComPtr<comkit::EventSink>& sink) {
        if (effect) {
            (void)effect->StopBnc();
            (void)effect->StopRotation();
        }
        if (sink) {
            sink->SetHandler(nullptr);
            sink->Disconnect();
        }
        sink.Reset();
        effect.Reset();
    };
    release(effectObj2_, effectSink2_);
    release(effectObj_, effectSink_);
}

void FrmRtp::OnEffect(DISPID id, DISPPARAMS* arguments) {
    if (ArgumentLong(arguments, 1) != 0) return;  // only identifier 0 draws
    if (id == kRotationEvent)
        DrawStatusPicture(kPictureWaiting, {10, 10, 60, 60}, kStatusOpacity, ArgumentLong(arguments, 0));
    else if (id == kBncEvent)
        DrawStatusPicture(kPictureScanning, {0, 0, 80, 80}, static_cast<BYTE>(PulseOpacity(ArgumentLong(arguments, 0))),
                          0);
}

void FrmRtp::OnEffect2(DISPID id, DISPPARAMS* arguments) {
    if (id == kBncEventBottom) {
        // One detection, one pulse: the picture goes once it has faded.
        if (effectObj2_) (void)effectObj2_->StopBnc();
        picBox2_.Cls();
        picBox2_.Refresh();
        return;
    }
    if (id != kBncEvent || ArgumentLong(arguments, 1) != 0) return;
    DrawStatusPicture(kPictureThreat, {0, 0, picBox2_.ScaleWidth(), picBox2_.ScaleHeight()},
                      static_cast<BYTE>(PulseOpacity(ArgumentLong(arguments, 0))), 0);
}

// ---------------------------------------------------------------- closing

void FrmRtp::HideWindows() {
    ShowWindow(Window(), SW_HIDE);
    if (services_.backdropWindow)
        if (HWND backdrop = services_.backdropWindow()) ShowWindow(backdrop, SW_HIDE);
}

void FrmRtp::RequestClose() {
    if (closeRequested_) return;
    closeRequested_ = true;
    if (services_.playSound) services_.playSound(L"__unload.wav");
    if (timer1_) timer1_->SetEnabled(false);  // closed before Timer1: no engine starts
    if (timer2_) timer2_->SetEnabled(false);
    StopPulse();
    if (effectObj2_) (void)effectObj2_->StopBnc();
    HideWindows();
    ClassExec* engine = services_.engine;
    switch (EngineOnCloseOf(state_)) {
    case EngineOnClose::Terminate:
        // Before the hand-shake the engine has written nothing: it is ended
        // at once, and StartEngineScan's wait, which is still running below
        // this call, ends with it.
        if (engine) engine->Terminate();
        break;
    case EngineOnClose::StopAndWait:
        // The engine reads the stop word in its next reply and ends after
        // its last database writes; it is terminated only when the bound has
        // passed. The hooked button answers it until then.
        if (engine && services_.stopEngineScan) (void)services_.stopEngineScan(*engine);
        break;
    case EngineOnClose::Nothing: break;
    }
}

void FrmRtp::CaptionBoxClose() { RequestClose(); }

bool FrmRtp::OnQueryUnload(forms::UnloadMode) {
    // Every way of closing (also the system's) ends the engine first.
    RequestClose();
    return false;
}

void FrmRtp::DialogUnload() {
    if (timer1_) timer1_->SetEnabled(false);
    if (timer2_) timer2_->SetEnabled(false);
    if (services_.engine) services_.engine->Terminate();
    // The button's own procedure goes back before its window goes with the form.
    if (hooked_) UnhookWindow();
    hooked_ = false;
    FreeEffects();
    labDesc_ = label1_ = label2_ = label3_ = nullptr;
    labels_ = forms::LabelLayer();
}

}  // namespace veltrane::app::rtp

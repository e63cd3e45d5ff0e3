/*
 * Shows a detection toast that fades in above the taskbar, offers to quarantine, remove or decide
 * later, and fades out again. Open copies the detection, works out the file to act on and the path
 * to show, loads the window and starts the fade timer; from then on timers and control events
 * drive it. CommandClick runs the host's callbacks and then Close, whose fade ends in Unload.
 * OnUnload clears the open flag and tells the host. The host may leave its callbacks empty, so
 * each is tested before it is called.
 */
#include "engine/windows/frm_vdt.h"

#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/controls/canvas_paint.h"
#include "libs/forms/font_object.h"
#include "libs/forms/transparency.h"
#include "libs/forms/twips.h"
#include "suite/window/form_icon.h"
#include "suite/window/window_placement.h"

#include <tuple>

namespace veltrane::engine::windows {
namespace {

constexpr UINT kFadeTimer = 1;
constexpr UINT kTopMostTimer = 2;
// One flag for the whole process, set once Open has loaded its window and cleared in OnUnload, so
// ToastOpen needs no form to ask.
bool toastOpen = false;

constexpr wchar_t kButtonProgId[] = L"MultiBtnCtrl.BtnCob";
constexpr wchar_t kControlBoxProgId[] = L"CControls.ControlBox";
constexpr DISPID kButtonClick = 1;
constexpr DISPID kWindowUnload = 2;  // ControlBox: the close button

// The same numbers as ReportActionMode in the reports. They go to and come back from the host's
// act, so they can't be renumbered here alone.
constexpr int32_t kActionNone = 0;
constexpr int32_t kActionRemoved = 1;
constexpr int32_t kActionQuarantined = 2;

// Stands between an archive and its member: C:\a.zip^^^b.exe is b.exe inside C:\a.zip.
constexpr wchar_t kArchiveMark[] = L"^^^";
// A COLORREF keeps blue in its high byte, so this is pure blue, not red.
constexpr COLORREF kLinkColour = 0xFF0000;
constexpr COLORREF kButtonColour = RGB(35, 163, 28);
constexpr COLORREF kGreyBack = 0xE2E2E2;
constexpr COLORREF kGreyFore = 0x8A8A8A;

// Label4 and the open-location link behind it share one size, so the
// form's text measure places the link.
constexpr double kLabel4Points = 9;

// The texts (pixels: left, top, right, bottom); Label4 gets its caption by
// the action achieved.
struct LabelRow {
    const wchar_t* name;
    RECT place;
    double points;
    bool bold;
    COLORREF colour;
};
constexpr LabelRow kLabels[] = {
    {L"Label1", {100, 44, 432, 70}, 15.75, true, RGB(192, 0, 0)},
    {L"Label2", {100, 78, 432, 98}, 11.25, false, RGB(0, 0, 0)},
    {L"Label3", {100, 100, 432, 120}, 11.25, false, RGB(0, 0, 0)},
    {L"Label4", {100, 130, 432, 150}, kLabel4Points, false, RGB(64, 64, 64)},
};

constexpr LONG kHeaderPicture = 58;  // ELEMENT_HEADER
constexpr LONG kThreatPicture = 151;

const wchar_t* ActionKey(int32_t action) {
    return action == kActionQuarantined ? L"REALTIME_ACTION_TAKEN_QUA"
           : action == kActionRemoved   ? L"REALTIME_ACTION_TAKEN_REMOVED"
                                        : L"REALTIME_ACTION_TO_BE_TAKEN";
}

// Strips blanks only, not tabs; a text of nothing but blanks becomes empty.
std::wstring Trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

// The search goes on behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again without end. The searched text must not be empty, as that is found at
// every position.
std::wstring ReplacedAll(std::wstring text, const std::wstring& what, const std::wstring& with) {
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The right and bottom members of Placement hold the width and height, not the far edges;
// MovePixels hands them back unchanged to keep the size.
SIZE PlacementPixels(forms::HostedControl* control) {
    const RECT twips = control->Placement();
    return SIZE{forms::TwipsToPixelsX(twips.right), forms::TwipsToPixelsY(twips.bottom)};
}

void MovePixels(forms::HostedControl* control, int x, int y) {
    const RECT twips = control->Placement();
    control->Move(forms::PixelsToTwipsX(x), forms::PixelsToTwipsY(y), twips.right, twips.bottom);
}

}  // namespace

bool ToastOpen() { return toastOpen; }

std::wstring FrmVDT::ShortenedPath(const std::wstring& path) {
    // From 34 characters on, the result has 15 + 3 + 15 = 33, so shortening always makes the path
    // shorter.
    if (path.size() < 34) return path;
    return path.substr(0, 15) + L"..." + path.substr(path.size() - 15);
}

FrmVDT::FrmVDT(ToastHost host) : host_(std::move(host)) {}

FrmVDT::~FrmVDT() {
    // The timers call back into this object, so a toast still open has to be unloaded while its
    // members exist.
    if (Loaded()) static_cast<void>(Unload());
}

std::wstring RealtimeActionText(const std::function<std::wstring(const std::wstring& key)>& text, int32_t achieved,
                                const std::optional<std::wstring>& unfiledLine) {
    const std::wstring key = ActionKey(achieved);
    const std::wstring done = text ? text(key) : key;
    if (!unfiledLine) return done;
    // With nothing achieved the unfiled line stands alone, since the text for waiting in the queue
    // would contradict it. A removal or quarantine did happen, so its text stays and the line
    // follows below.
    return achieved == kActionNone ? *unfiledLine : done + L"\r\n" + *unfiledLine;
}

std::wstring FrmVDT::Text(const wchar_t* key) const { return host_.text ? host_.text(key) : std::wstring(key); }

const wchar_t* FrmVDT::ShownActionKey() const {
    // Nothing done yet and the database refused the row: the detection does
    // not wait in the action queue, so the toast does not say it does.
    if (detection_.achieved == kActionNone && host_.unfiledLine &&
        host_.unfiledLine(detection_.name, inArchive_, detection_.path, displayPath_))
        return L"REALTIME_ACTION_NOT_IN_QUEUE";
    return ActionKey(detection_.achieved);
}

std::wstring FrmVDT::ReportedAction(int32_t achieved) const {
    const std::optional<std::wstring> unfiled =
        host_.unfiledLine ? host_.unfiledLine(detection_.name, inArchive_, detection_.path, displayPath_) : std::nullopt;
    return RealtimeActionText(host_.text, achieved, unfiled);
}

bool FrmVDT::Open(const ToastDetection& detection) {
    // Refused without calling host_.closed, because the toast already showing will still make that
    // call. The later failures do make it, so a detection that gets no window is also reported as
    // closed.
    if (Loaded()) return false;
    // The toast's own copy: later detections change nothing here.
    detection_ = detection;
    acted_ = false;
    setupResult_ = S_OK;
    // The file the actions work on: an archive member's archive.
    inArchive_ = 0;
    filePath_ = Trimmed(detection_.path);
    // A file named by the detection is used as it stands. Otherwise the path is cut at the first
    // mark: C:\a.zip^^^b.exe gives C:\a.zip with inArchive_ 1, while a path that begins with the
    // mark stays whole.
    if (!detection_.file.empty()) {
        inArchive_ = detection_.inArchive;
        filePath_ = detection_.file;
    } else if (detection_.path.size() > 3) {
        const size_t mark = detection_.path.find(kArchiveMark);
        if (mark != std::wstring::npos && mark >= 1) {
            inArchive_ = 1;
            filePath_ = Trimmed(detection_.path.substr(0, mark));
        }
    }
    // Without a displayPath callback the path is shown as reported; a callback that returns
    // nothing means that no toast is shown.
    const std::optional<std::wstring> display = host_.displayPath
                                                    ? host_.displayPath(detection_.path, inArchive_ != 0)
                                                    : std::optional<std::wstring>(detection_.path);
    if (!display) {
        if (host_.closed) host_.closed();
        return false;
    }
    // A plain file's name may hold "^^^": only a member's path is split.
    displayPath_ = inArchive_ ? ReplacedAll(*display, kArchiveMark, L" - ") : *display;

    forms::FormOptions options;
    options.style = WS_POPUP;
    options.exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    if (!Load(L"Threat Detected", forms::TwipsToPixelsX(kWidthTwips), forms::TwipsToPixelsY(kHeightTwips),
              options)) {
        if (host_.closed) host_.closed();
        return false;
    }
    // Invisible from its first moment: it only ever appears fading in.
    static_cast<void>(forms::SetTransparent(Window(), 0));
    app::SetFormIcon(Window(), L"APPICON");
    suite::SetTopMost(Window());
    SetBackColor(kBackColour);
    SetFont(forms::MakeFont(L"Calibri", kLabel4Points));
    // Its own canvas and picture store; without them it shows without pictures.
    paintResult_ = CoCreateInstance(CLSID_PaintCanvas, nullptr, CLSCTX_INPROC_SERVER, IID__PaintCanvas,
                                    canvas_.PutVoid());
    const HRESULT bag =
        CoCreateInstance(CLSID_ResourceBag, nullptr, CLSCTX_INPROC_SERVER, IID__ResourceBag, pictures_.PutVoid());
    // The first failure is kept: the picture store's result counts only if the canvas was created.
    if (SUCCEEDED(paintResult_)) paintResult_ = bag;
    AddControls();
    toastOpen = true;
    static_cast<void>(forms::PlaceAboveTaskbar(Window(), host_.taskbar));  // an unknown edge leaves it in place
    // The controls were added after Load, so they get their places here, worked out from the sizes
    // they have now that caption and font are set.
    OnResize();
    ObjectPaintEx();
    // Must agree with the transparency of 0 set above, because FadeTick continues from this value.
    alpha_ = 0;
    fadingOut_ = false;
    SetTimer(kFadeTimer, kFadeIntervalMs, [this] { FadeTick(); });
    // Shown without activation, so the toast does not take the keyboard from the window the user
    // works in.
    ShowWindow(Window(), SW_SHOWNOACTIVATE);
    return true;
}

// Keeps the first failure and lets the setup go on, so one control that fails does not cost the
// toast its others.
void FrmVDT::Keep(HRESULT result) {
    if (SUCCEEDED(setupResult_) && FAILED(result)) setupResult_ = result;
}

void FrmVDT::AddControls() {
    // When the scan has already removed or quarantined the file, button 0 reads Close, the other
    // two are grey and disabled, and the link is hidden.
    const bool scanActed = detection_.achieved != kActionNone;
    const auto font = [](double points, bool bold) { return forms::MakeFont(L"Calibri", points, bold); };

    // The position here becomes the control's index, which CommandClick reads as 0 later or close,
    // 1 quarantine, 2 remove.
    const std::wstring captions[] = {Text(scanActed ? L"REALTIME_CLOSE" : L"REALTIME_TAKE_ACTION_LATER"),
                                     Text(L"REALTIME_QUARANTINE"), Text(L"REALTIME_REMOVE")};
    for (int index = 0; index < 3; ++index) {
        forms::HostedControl* button = AddControl(kButtonProgId, L"CmdMain", index, {0, 0, 1200, 450});
        if (!button) {
            // The remaining buttons are still added; OnResize tests each control before it moves
            // it, so a gap does no harm there.
            Keep(REGDB_E_CLASSNOTREG);
            continue;
        }
        const bool grey = scanActed && index != 0;
        comkit::Bstr caption(captions[index].c_str());
        Keep(button->Put(L"ButtonStyle", comkit::LongValue(3)));
        Keep(button->Put(L"BackColor", comkit::LongValue(static_cast<LONG>(grey ? kGreyBack : kButtonColour))));
        Keep(button->Put(L"ForeColor", comkit::LongValue(static_cast<LONG>(grey ? kGreyFore : RGB(255, 255, 255)))));
        Keep(button->PutRef(L"Font", font(9.75, true).Get()));
        Keep(button->Put(L"Caption", comkit::TextValue(caption.Get())));
        Keep(button->Put(L"AutoSize", comkit::BoolValue(true)));
        if (grey) Keep(button->Put(L"Enabled", comkit::BoolValue(false)));
    }
    if (forms::HostedControl* link = AddControl(kButtonProgId, L"BtnOptional", kNoIndex, {0, 0, 1500, 300})) {
        comkit::Bstr caption(Text(L"REALTIME_OPEN_LOCATION").c_str());
        Keep(link->Put(L"ButtonStyle", comkit::LongValue(3)));
        Keep(link->Put(L"BackColor", comkit::LongValue(static_cast<LONG>(kBackColour))));
        Keep(link->Put(L"ForeColor", comkit::LongValue(static_cast<LONG>(kLinkColour))));
        Keep(link->PutRef(L"Font", font(kLabel4Points, false).Get()));
        Keep(link->Put(L"Caption", comkit::TextValue(caption.Get())));
        Keep(link->Put(L"AutoSize2", comkit::BoolValue(true)));
        // Only a file still where it was has a location to open.
        link->SetVisible(!scanActed);
    } else {
        Keep(REGDB_E_CLASSNOTREG);
    }
    if (forms::HostedControl* box = AddControl(kControlBoxProgId, L"CBox", kNoIndex, {0, 0, 480, 375}))
        Keep(box->Put(L"CloseOnly", comkit::BoolValue(true)));
    else
        Keep(REGDB_E_CLASSNOTREG);

    // Must follow the order of kLabels: the loop pairs the two by position, so a new row there
    // needs its caption at the same place here.
    const std::wstring captionsOfLabels[] = {
        Text(L"REALTIME_THREAT_DETECTED"),
        ReplacedAll(Text(L"REALTIME_INFECTION"), L"/RPL1/", detection_.name),
        ReplacedAll(Text(L"REALTIME_INFECTED_OBJ"), L"/RPL1/", ShortenedPath(displayPath_)),
        Text(ShownActionKey()),
    };
    for (size_t row = 0; row < std::size(kLabels); ++row) {
        forms::Label& label = Labels().Add(kLabels[row].name);
        label.SetCaption(captionsOfLabels[row]);
        label.SetFont(font(kLabels[row].points, kLabels[row].bold));
        label.SetForeColor(kLabels[row].colour);
        label.Move(kLabels[row].place);
    }
}

void FrmVDT::OnResize() {
    if (!Loaded()) return;
    const int width = ScaleWidth();
    const int buttonTop = ScaleHeight() - kButtonBand + 10;
    if (forms::HostedControl* box = Control(L"CBox")) MovePixels(box, width - PlacementPixels(box).cx - 4, 4);
    if (forms::HostedControl* later = Control(L"CmdMain", 0))
        MovePixels(later, width - PlacementPixels(later).cx - 8, buttonTop);
    forms::HostedControl* quarantine = Control(L"CmdMain", 1);
    if (quarantine) MovePixels(quarantine, 10, buttonTop);
    // The 18 is the quarantine button's left edge of 10 and a gap of 8: if that button is 80
    // pixels wide, this one starts at 98.
    if (forms::HostedControl* remove = Control(L"CmdMain", 2))
        MovePixels(remove, (quarantine ? PlacementPixels(quarantine).cx : 0) + 18, buttonTop);
    const forms::Label* state = Labels().Find(L"Label4");
    if (forms::HostedControl* link = Control(L"BtnOptional"); link && state) {
        const RECT place = state->Place();
        // The link follows the end of the caption, not the label's edge: at left 100 and a text
        // 120 pixels wide it starts at 222. A new caption in Label4 therefore needs this placing
        // again.
        MovePixels(link, place.left + TextWidth(state->Caption()) + 2, place.top - 1);
    }
}

void FrmVDT::ObjectPaintEx() {
    Cls();
    const int width = ScaleWidth();
    const int height = ScaleHeight();
    if (canvas_) {
        controls::CanvasPaint paint(canvas_.Get(), Dc());
        paint.SoftShadow(height - 49, width);  // above the 50-pixel button band
        // The threat picture is centred in the area above the button band and then lowered by 10.
        // At a height of 200 its top is (200 - 130) / 2 + 10 = 45, where 130 is the picture's 80
        // and the band's 50.
        if (pictures_) {
            for (const auto& [id, x, y, w, h] :
                 {std::tuple<LONG, LONG, LONG, LONG, LONG>{kHeaderPicture, 4, 4, 100, 26},
                  {kThreatPicture, 10, (height - 130) / 2 + 10, 80, 80}}) {
                // GetResource takes the id through a pointer to a variable, and the loop's id is
                // const, hence the copy.
                LONG pictureId = id;
                comkit::ComPtr<IUnknown> picture;
                paint.Keep(pictures_->GetResource(&pictureId, picture.Put()));
                paint.Picture(picture.Get(), x, y, w, h, 255);
            }
        }
        // Replaces the creation result that Open stored, so from here on paintResult_ tells of the
        // latest painting.
        paintResult_ = paint.Result();
    }
    Refresh();
}

// Moves the transparency one step in the direction fadingOut_ gives and stores what was applied,
// so the next tick starts there. A finished fade-in hands over to the topmost timer; a finished
// fade-out unloads the form.
void FrmVDT::FadeTick() {
    const forms::AppliedFadeTick step = forms::FadeWindowStep(Window(), alpha_, !fadingOut_, kFade);
    alpha_ = step.tick.applied;
    if (!step.tick.finished) return;
    KillTimer(kFadeTimer);
    if (!fadingOut_) {
        suite::SetTopMost(Window());
        // Repeated because another topmost window that comes up later can otherwise cover the
        // toast.
        SetTimer(kTopMostTimer, kTopMostIntervalMs, [this] { suite::SetTopMost(Window()); });
    } else {
        // Stays the last step here: it leads to OnUnload, which resets the form's state and calls
        // host_.closed.
        static_cast<void>(Unload());
    }
}

void FrmVDT::Close() {
    // Works at any time: during the fade-in the fade turns back from here.
    KillTimer(kTopMostTimer);
    // alpha_ is left as it is, so a toast closed halfway through its fade-in fades out from that
    // point without a jump.
    fadingOut_ = true;
    // FadeTick stopped this timer when the fade-in finished, so it has to be started again for the
    // way out.
    SetTimer(kFadeTimer, kFadeIntervalMs, [this] { FadeTick(); });
}

void FrmVDT::CommandClick(int index) {
    // One action per toast: a second press while it fades out does nothing.
    if (acted_ || index < 0 || index > 2) return;
    // Set before the callbacks run, so a click that arrives while one of them handles messages is
    // turned away too.
    acted_ = true;
    if (index == 0) {
        // Later, or Close after the scan acted: the report tells what the
        // scan achieved (nothing yet when it did not act).
        if (host_.report) host_.report(detection_.name, displayPath_, ReportedAction(detection_.achieved));
    } else {
        const int32_t asked = index == 1 ? kActionQuarantined : kActionRemoved;
        // What was achieved may differ from what was asked, and the record and the report follow
        // the former. A host without act counts as nothing achieved.
        const int32_t achieved = host_.act ? host_.act(filePath_, asked) : kActionNone;
        // Recorded before the report is made, because ReportedAction asks the host about an
        // unfiled row and should do so after this write was tried.
        if (host_.record) host_.record(detection_.name, inArchive_, detection_.path, achieved);
        if (host_.report) host_.report(detection_.name, displayPath_, ReportedAction(achieved));
    }
    Close();
}

void FrmVDT::OpenLocationClick() {
    // For an archive member filePath_ is the archive, as the member has no folder of its own on
    // disk.
    if (host_.openLocation) host_.openLocation(filePath_);
}

// The event numbers have a meaning only per control type, so the name is tested along with them.
// The control box goes straight to Close: nothing is acted on, recorded or reported.
void FrmVDT::ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS&) {
    if (control.Name() == L"CmdMain" && event == kButtonClick) CommandClick(control.Index());
    else if (control.Name() == L"BtnOptional" && event == kButtonClick) OpenLocationClick();
    else if (control.Name() == L"CBox" && event == kWindowUnload) Close();
}

void FrmVDT::OnActivate() { suite::SetTopMost(Window()); }

void FrmVDT::OnUnload() {
    // Both timers stop first, because their callbacks use the members that are reset below.
    KillTimer(kFadeTimer);
    KillTimer(kTopMostTimer);
    Labels() = forms::LabelLayer();  // the next load makes its own
    canvas_ = {};
    pictures_ = {};
    // Cleared before the host is told, so a host that calls ToastOpen from closed finds no toast
    // open.
    toastOpen = false;
    if (host_.closed) host_.closed();
}

}  // namespace veltrane::engine::windows

/*
 * Shows a content form above a drawn backdrop as one modal window that fades and slides in and
 * out. ShowForm and ShowMsgBox enter through ShowPair, which shows the backdrop modally; the
 * backdrop's activation shows the content modally in turn, and the content's end unloads the
 * backdrop. A timer drives both fades through TimerTick, with closing_ choosing the direction. A
 * close request is first cancelled to run the fade-out, and allowUnload_ lets the repeated request
 * pass. Both forms report to this one listener, and mouse events on the content become drags and
 * resizes.
 */
#include "libs/vfxform/vfx_form.h"

#include "libs/forms/twips.h"
#include "libs/vfxform/fade_rules.h"
#include "suite/window/window_placement.h"

#include <exception>

namespace veltrane::vfx {
namespace {

constexpr LONG kTimerInterval = 20;
constexpr LONG kBackdropMargin = 5;     // pixels on every side
constexpr LONG kLoadShiftTwips = 7;     // against the coming slide
constexpr DISPID kTimerEvent = 1;

// A null cursor stands for the default pointer. Unchanged would end up there too, so SetPointer
// returns before calling this for it.
LPCWSTR CursorOf(Pointer pointer) {
    switch (pointer) {
    case Pointer::SizeWE: return IDC_SIZEWE;
    case Pointer::SizeNS: return IDC_SIZENS;
    case Pointer::SizeNWSE: return IDC_SIZENWSE;
    case Pointer::SizeNESW: return IDC_SIZENESW;
    default: return nullptr;
    }
}

// How many ticks a fade-in from nothing takes (each slides one pixel).
LONG FadeInTicks() {
    LONG ticks = 0;
    // Runs the fade rule itself, so the count follows a change of its limits. The finishing tick
    // is counted as well, because TimerTick slides on that one too.
    for (FadeTick tick{}; !tick.finished; ++ticks) tick = FadeInTick(tick.alpha);
    return ticks;
}

// The centre of the owner's window, or of the work area without one.
POINT CentreFor(HWND owner) {
    RECT area{};
    // An owner whose rectangle can't be read is treated like no owner.
    if (!owner || !GetWindowRect(owner, &area)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
}

}  // namespace

VFXForm::VFXForm() {
    stepX_ = forms::RoundHalfEven(forms::TwipsPerPixelX());
    stepY_ = forms::RoundHalfEven(forms::TwipsPerPixelY());
    created_ = CoCreateInstance(CLSID_TimerClass, nullptr, CLSCTX_INPROC_SERVER, IID__TimerClass, timer_.PutVoid());
    // timer_ stays null here, and both show methods test it before they start.
    if (FAILED(created_)) return;
    (void)timer_->put_Enabled(VARIANT_FALSE);
    (void)timer_->put_Interval(kTimerInterval);
    timerSink_ = comkit::EventSink::Make(DIID___TimerClass);
    // The handler is in place before the connection is made, so no tick arrives without one. It
    // holds a bare pointer to this object, which is why the destructor clears it.
    timerSink_->SetHandler([this](DISPID id, DISPPARAMS*) {
        if (id != kTimerEvent) return;
        TimerTick();
        if (tickObserver_) tickObserver_();
    });
    created_ = timerSink_->Connect(timer_.Get());
}

VFXForm::~VFXForm() {
    ReleaseLayerBitmap(layer_);
    // The window hook and the listeners go first, as they call into this object. The timer's
    // handler is cleared before the disconnect, so a late tick finds nothing to call.
    subclass_.Detach();
    contentWindow_ = nullptr;
    EnableTimer(false);
    SetActiveForm(nullptr);
    SetBGForm(nullptr);
    if (timerSink_) {
        timerSink_->SetHandler(nullptr);
        timerSink_->Disconnect();
    }
    timer_.Reset();
}

void VFXForm::SetBGForm(std::unique_ptr<forms::Form> form) {
    // The listener is taken off before the assignment, which destroys the old backdrop: this
    // object owns it.
    if (bg_) bg_->RemoveEventListener(*this);
    bg_ = std::move(form);
    if (bg_) bg_->AddEventListener(*this);
}

// The content form is borrowed, not owned. It must outlive this object or be replaced with null
// first, since the destructor still calls it to remove the listener.
void VFXForm::SetActiveForm(HostedForm* form) {
    if (active_) active_->RemoveEventListener(*this);
    active_ = form;
    if (active_) active_->AddEventListener(*this);
}

void VFXForm::SetWindowStruct(LONG rClass, LONG rFrmW, LONG rFrmH, LONG rMinW, LONG rMinH, const std::wstring& rCap,
                              LONG rCapH, LONG rLeftPane, bool rFixedW, bool rTaskVisible) {
    kind_ = rClass;
    frmW_ = rFrmW;
    frmH_ = rFrmH;
    minW_ = rMinW;
    minH_ = rMinH;
    caption_ = rCap;
    captionHeight_ = rCapH;
    leftPane_ = rLeftPane;
    fixedSize_ = rFixedW;
    taskVisible_ = rTaskVisible;
}

HRESULT VFXForm::SetWindowStruct2(LONG rMove, LONG rCapColor, LONG rShadowR, LONG rShadowG, LONG rShadowB) {
    // All three are checked before anything is stored, so a refused call changes nothing. Without
    // the check the cast to BYTE would turn 256 into 0.
    for (LONG component : {rShadowR, rShadowG, rShadowB})
        if (component < 0 || component > 255) return DISP_E_OVERFLOW;
    move_ = rMove;
    captionColour_ = rCapColor;
    shadow_ = {static_cast<BYTE>(rShadowR), static_cast<BYTE>(rShadowG), static_cast<BYTE>(rShadowB)};
    return S_OK;
}

bool VFXForm::TimerRunning() const {
    VARIANT_BOOL enabled = VARIANT_FALSE;
    // No timer or a failed query counts as stopped.
    return timer_ && SUCCEEDED(timer_->get_Enabled(&enabled)) && enabled != VARIANT_FALSE;
}

void VFXForm::EnableTimer(bool enabled) {
    if (timer_) (void)timer_->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE);
}

// Returns when the whole modal chain is over, not when the window appears. True means that the
// pair was shown; false that the backdrop could not be loaded.
bool VFXForm::ShowPair(HWND parent) {
    EnableTimer(false);
    // These copies answer WM_GETMINMAXINFO during this showing; dragging an edge reads minW_ and
    // minH_ directly.
    minTrackW_ = minW_;
    minTrackH_ = minH_;
    // While this is null, FormResize ignores the content's resize events.
    contentWindow_ = nullptr;
    parent_ = parent;
    // The backdrop never takes input and has no taskbar button of its own.
    forms::FormOptions options;
    options.style = WS_POPUP;
    options.exStyle = WS_EX_TOOLWINDOW;
    // A pair that stays on top is made so from the backdrop's creation: Wine
    // does not make a window topmost once it owns one (the content), only
    // its owned windows.
    if (topmostAtFadeEnd_) options.exStyle |= WS_EX_TOPMOST;
    options.owner = parent;
    // Loading raises FormLoad and so draws the backdrop. A content of 400 x 300 pixels gets one of
    // 410 x 310.
    if (!bg_->Loaded() && !bg_->Load(L"", frmW_ + 2 * kBackdropMargin, frmH_ + 2 * kBackdropMargin, options))
        return false;
    bg_->ShowModal(parent);
    EnableTimer(false);
    ReleaseLayerBitmap(layer_);
    return true;
}

bool VFXForm::ShowForm(HWND parent) {
    if (!active_ || !bg_ || !timer_) return false;
    // Every kind but the top-level one needs an owner window.
    if (kind_ != kTopLevel && !parent) return false;
    try {
        // A top-level window is shown without an owner.
        return ShowPair(kind_ == kTopLevel ? nullptr : parent);
    } catch (const std::exception&) {
        return false;
    }
}

LONG VFXForm::ShowMsgBox(const std::wstring& message, LONG style, HWND parent, const std::wstring& button1,
                         const std::wstring& button2, const std::wstring& button3) {
    // 0 means that the owner or a form is missing; a box that could not be shown for another
    // reason answers 2, like one closed without a button.
    if (!parent || !bg_ || !active_) return 0;
    if (!timer_) return 2;
    // Overwrites the kind and the taskbar choice that SetWindowStruct stored.
    kind_ = kMessageBox;
    taskVisible_ = false;
    message_ = message;
    messageStyle_ = style;
    buttons_[0] = button1;
    buttons_[1] = button2;
    buttons_[2] = button3;
    // Holds unless ContentUnload, which runs inside ShowPair, puts the real answer here.
    messageResult_ = 2;
    try {
        return ShowPair(parent) ? messageResult_ : 2;
    } catch (const std::exception&) {
        return 2;
    }
}

// --- events of the two forms ---------------------------------------------

void VFXForm::FormLoad(forms::Form& form) {
    // One listener serves both forms, so the address tells which of them raised the event.
    if (&form == bg_.get()) BackdropLoad();
    else if (&form == active_) ContentLoad();
}

void VFXForm::FormActivate(forms::Form& form) {
    if (&form == bg_.get()) BackdropActivate();
    else if (&form == active_) ContentActivate();
}

void VFXForm::FormResize(forms::Form& form) {
    if (&form == bg_.get()) {
        // Rebuilt at the current alpha, clamped and kept clamped.
        DrawBackdrop(alpha_);
    } else if (&form == active_ && contentWindow_) {
        ContentResize();
    }
}

void VFXForm::FormQueryUnload(forms::Form& form, forms::UnloadMode, bool& cancel) {
    // Only the content's close is held back for the fade-out; the backdrop may unload at once.
    if (&form == active_) ContentQueryUnload(cancel);
}

void VFXForm::FormUnload(forms::Form& form) {
    // Cleared so that the next showing starts the content again.
    if (&form == bg_.get()) backdropActivated_ = false;
    else if (&form == active_) ContentUnload();
}

// --- the modal chain -----------------------------------------------------

void VFXForm::DrawBackdrop(LONG& alpha) {
    // Created at the first drawing and kept for later ones. If that fails, nothing is drawn now
    // and the next drawing tries again.
    if (!canvas_ &&
        FAILED(CoCreateInstance(CLSID_PaintCanvas, nullptr, CLSCTX_INPROC_SERVER, IID__PaintCanvas, canvas_.PutVoid())))
        return;
    DrawLayeredWindow(bg_.get(), canvas_.Get(), shadow_, alpha, layer_, blend_);
}

void VFXForm::BackdropLoad() {
    LONG invisible = 0;  // the pair appears with the fade-in
    DrawBackdrop(invisible);
    backdropActivated_ = false;
}

void VFXForm::BackdropActivate() {
    // Activation can come again while the content is showing. The flag is set before the nested
    // modal call, so the content is not started twice.
    if (backdropActivated_ || !active_) return;
    backdropActivated_ = true;
    bg_->SetEnabled(false);
    forms::FormOptions options;
    options.style = WS_POPUP | WS_CLIPCHILDREN;
    options.exStyle = taskVisible_ ? WS_EX_APPWINDOW : 0;
    // Owned by the backdrop, the content stays above it.
    options.owner = bg_->Window();
    // Blocks until the content is unloaded. The backdrop's unload below then ends the modal call
    // in ShowPair, also when the content failed to load.
    if (active_->Loaded() || active_->Load(L"", frmW_, frmH_, options)) active_->ShowModal(*bg_);
    // Tested again because the backdrop may have been replaced while the modal call ran.
    if (bg_) bg_->Unload();
}

void VFXForm::ContentLoad() {
    // Set before the Move below, so that its resize event already reaches ContentResize.
    contentWindow_ = active_->Window();
    subclass_.Attach(contentWindow_, [this](HWND, UINT message, WPARAM, LPARAM lParam) {
        return ContentMessage(message, lParam);
    });
    const float tppX = forms::TwipsPerPixelX();
    const float tppY = forms::TwipsPerPixelY();
    // 400 pixels at 15 twips each make 6000.
    LONG width = forms::RoundHalfEven(frmW_ * static_cast<double>(tppX));
    LONG height = forms::RoundHalfEven(frmH_ * static_cast<double>(tppY));

    if (kind_ == kMessageBox) {
        const LONG lines = MessageLines(active_->TextWidth(message_));
        // The text decides the height and frmH_ is dropped: three lines of 13 pixels give (39 +
        // 280) * 15 = 4785 twips.
        height = forms::RoundHalfEven((active_->TextHeight(L"A") * lines + 200 + 80) * static_cast<double>(tppY));
        const MessageLayout layout = MessageLayoutOf(messageStyle_);
        messageLayout_ = layout.layout;
        // A content form without this interface is still shown, just without the texts and buttons
        // set here.
        if (auto* box = dynamic_cast<MessageBoxContent*>(active_)) {
            box->SetMessage(message_, leftPane_);
            box->SetButton(0, buttons_[0], true);
            box->SetButton(1, buttons_[1], layout.button2Visible);
            box->SetButton(2, buttons_[2], layout.button3Visible);
            if (!layout.captionButtons) box->SetCaptionButtons(false, false, false);
        }
    }

    // Centred over the owner (or the screen), then shifted against the slide.
    const POINT centre = CentreFor(parent_);
    LONG left = forms::PixelsToTwipsX(centre.x) - width / 2;
    LONG top = forms::PixelsToTwipsY(centre.y) - height / 2;
    const Slide slide = SlideOf(move_, true);
    left -= slide.dx * kLoadShiftTwips;
    // With move_ 0 the slide is {0, 1}, so the content starts 7 twips higher and the fade-in
    // brings it down.
    top -= slide.dy * kLoadShiftTwips;
    if (keepContentPlace_) {
        const LONG ticks = FadeInTicks();
        // Goes back by the whole slide, so the fade-in ends exactly where the content is now.
        // Seven ticks of 15 twips downwards would start it 105 twips higher.
        left = active_->Left() - slide.dx * stepX_ * ticks;
        top = active_->Top() - slide.dy * stepY_ * ticks;
    }
    active_->Move(left, top, width, height);
    FollowContent();

    // Stays disabled until TimerTick ends the fade-in, so no input arrives at a half-visible form.
    active_->SetEnabled(false);
    SetWindowAlpha(active_, 0);
    closing_ = false;
    allowUnload_ = false;
    active_->SetCaption(L"");
    contentActivated_ = false;
    bg_->Show();
    // Started last, when the first tick finds the place, the alpha and the flags ready.
    EnableTimer(true);
}

void VFXForm::ContentActivate() {
    if (contentActivated_) return;
    // Set before the window is hidden and shown, which can activate the form again.
    contentActivated_ = true;
    if (!taskVisible_) return;
    // Hidden and shown again, so that the taskbar button takes the caption.
    ShowWindow(active_->Window(), SW_HIDE);
    ShowWindow(active_->Window(), SW_SHOWNORMAL);
    active_->SetCaption(caption_);
}

void VFXForm::ContentResize() {
    if (kind_ == kTopLevel) {
        if (active_->State() == forms::WindowState::Minimized) {
            // Twice its own size to the left and above, to take the backdrop out of view while the
            // content is minimized.
            bg_->Move(-2 * bg_->Width(), -2 * bg_->Height());
            return;
        }
        if (active_->Minimized() == 1 && active_->State() == forms::WindowState::Normal) {
            // Restored from the taskbar: a fade-in follows (closing is False
            // since the fade-out ended).
            active_->ResetMinimized();
            // Disabled as at load; the end of the fade-in enables it again. The code below then
            // repaints the content and brings the backdrop back from its parked place.
            active_->SetEnabled(false);
            allowUnload_ = false;
            EnableTimer(true);
        }
    }
    active_->Refresh();
    active_->ObjectPaintEx(0);
    FollowContent();
}

void VFXForm::ContentQueryUnload(bool& cancel) {
    // The second request, made by TimerTick after the fade-out, passes here. The permission is
    // used up at once, so a later close fades again.
    if (allowUnload_) {
        allowUnload_ = false;
        return;
    }
    cancel = true;
    // The fade-out slides down (direction 1) when minimizing and up (direction 0) when closing;
    // the other kinds keep their own direction.
    if (kind_ == kTopLevel) move_ = active_->Minimized() == 1 ? 1 : 0;
    EnableTimer(false);
    // A close during the fade-in turns it round: the fade-out goes on from the alpha reached so
    // far.
    closing_ = true;
    active_->SetEnabled(false);
    EnableTimer(true);
}

void VFXForm::ContentUnload() {
    if (kind_ == kMessageBox) {
        const auto* box = dynamic_cast<const MessageBoxContent*>(active_);
        // Read now, while the content form is still there to be asked. Without the interface 0 is
        // passed, which gives 2 in every layout.
        messageResult_ = MessageBoxAnswer(messageLayout_, box ? box->MsgBoxResult() : 0);
    }
    subclass_.Detach();
    contentWindow_ = nullptr;
}

// A value is this host's answer to the message; nullopt means that it has none.
std::optional<LRESULT> VFXForm::ContentMessage(UINT message, LPARAM lParam) {
    switch (message) {
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = {minTrackW_, minTrackH_};
        return 1;
    }
    case WM_ACTIVATEAPP:
        return 0;
    default:
        return std::nullopt;
    }
}

// --- fade and slide ------------------------------------------------------

void VFXForm::FollowContent() {
    if (!bg_ || !bg_->Loaded() || !active_ || !active_->Loaded()) return;
    // At 15 twips per pixel the margin is 75, so a content 6000 wide gets a backdrop of 6150.
    const LONG marginX = forms::RoundHalfEven(kBackdropMargin * static_cast<double>(forms::TwipsPerPixelX()));
    const LONG marginY = forms::RoundHalfEven(kBackdropMargin * static_cast<double>(forms::TwipsPerPixelY()));
    const LONG width = active_->Width() + 2 * marginX;
    const LONG height = active_->Height() + 2 * marginY;
    // With the size unchanged just the position is set. A new size raises the backdrop's resize
    // event, which rebuilds its bitmap, too much work for each step of a slide or drag.
    if (bg_->Width() == width && bg_->Height() == height)
        bg_->Move(active_->Left() - marginX, active_->Top() - marginY);
    else
        bg_->Move(active_->Left() - marginX, active_->Top() - marginY, width, height);
}

void VFXForm::SlideContent(bool fadingIn) {
    const Slide slide = SlideOf(move_, fadingIn);
    // One pixel in whole twips. The size stays the same, so the backdrop has to be moved along
    // explicitly.
    active_->Move(active_->Left() + slide.dx * stepX_, active_->Top() + slide.dy * stepY_);
    FollowContent();
}

void VFXForm::ApplyAlpha(LONG alpha) {
    SetWindowAlpha(active_, alpha);
    LONG pushed = alpha;  // the host's own variable keeps its value
    (void)UpdateLayer(bg_.get(), pushed, layer_, blend_);
}

void VFXForm::FadeEnded() {
    if (!topmostAtFadeEnd_) return;
    // Runs at the end of both fades, content first and then the backdrop.
    suite::SetTopMost(active_->Window());
    suite::SetTopMost(bg_->Window());
}

void VFXForm::TimerTick() {
    // The forms can go away between two ticks; the timer then stops itself.
    if (!active_ || !active_->Loaded() || !bg_) {
        EnableTimer(false);
        return;
    }
    if (closing_) {
        const FadeTick tick = FadeOutTick(alpha_);
        alpha_ = tick.alpha;
        // Slides on the finishing tick too, which FadeInTicks counts on for the fade-in.
        SlideContent(false);
        if (!tick.finished) {
            ApplyAlpha(tick.applied);
            return;
        }
        // The fade-out ends at alpha 5; the unload or the minimizing below then takes the window
        // away.
        ApplyAlpha(kFadedOutAlpha);
        FadeEnded();
        EnableTimer(false);
        active_->SetEnabled(false);
        closing_ = false;
        // Must be set before the Unload below, or ContentQueryUnload would cancel that as well and
        // start another fade-out.
        allowUnload_ = true;
        if (kind_ == kTopLevel && active_->Minimized() == 1) {
            // The pair stays loaded; a close request while minimized passes.
            active_->SetEnabled(true);
            // Leads to ContentResize, which parks the backdrop out of view.
            active_->SetState(forms::WindowState::Minimized);
            return;
        }
        // Comes back through ContentQueryUnload and ContentUnload and ends the modal call in
        // BackdropActivate.
        active_->Unload();
        return;
    }
    const FadeTick tick = FadeInTick(alpha_);
    alpha_ = tick.alpha;
    SlideContent(true);
    if (!tick.finished) {
        ApplyAlpha(tick.applied);
        return;
    }
    ApplyAlpha(255);
    FadeEnded();
    EnableTimer(false);
    // From here on the content takes input.
    active_->SetEnabled(true);
    closing_ = true;  // the next run is a fade-out
}

// --- dragging and resizing -----------------------------------------------

bool VFXForm::TopLevelMaximized() const { return kind_ == kTopLevel && active_->ImMaximized() == 2; }

void VFXForm::SetPointer(Pointer pointer) {
    if (pointer == Pointer::Unchanged) return;
    active_->SetMousePointer(CursorOf(pointer));
}

void VFXForm::FormMouseDown(forms::Form& form, const forms::MouseArgs& args) {
    if (&form != active_) return;
    if (TopLevelMaximized()) {
        // Clears a sizing pointer left over from before the window was maximized.
        if (active_->MousePointer()) SetPointer(Pointer::Default);
        return;
    }
    buttonDown_ = true;
    const Press press =
        HitTest(args.x, args.y, active_->ScaleWidth(), active_->ScaleHeight(), captionHeight_, fixedSize_);
    tracking_ = press.mode;
    // A press outside all zones starts no tracking, so the following moves just update the hover
    // pointer.
    if (press.mode == TrackingMode::None) buttonDown_ = false;
    SetPointer(press.pointer);
    if (press.mode == TrackingMode::Drag) {
        // Kept in twips, the unit in which TrackStep subtracts it: a press at x = 100 is stored as
        // 1500 at 15 twips per pixel.
        dragStartX_ = ToTwips(args.x, forms::TwipsPerPixelX());
        dragStartY_ = ToTwips(args.y, forms::TwipsPerPixelY());
    }
}

void VFXForm::FormMouseMove(forms::Form& form, const forms::MouseArgs& args) {
    if (&form != active_) return;
    if (TopLevelMaximized()) {
        if (active_->MousePointer()) SetPointer(Pointer::Default);
        return;
    }
    if (buttonDown_) {
        TrackInput input;
        input.mode = tracking_;
        input.x = args.x;
        input.y = args.y;
        input.width = active_->ScaleWidth();
        input.height = active_->ScaleHeight();
        // Read afresh at each move, because the pointer position is relative to the content, which
        // the last move may have shifted.
        input.place = {active_->Left(), active_->Top(), active_->Width(), active_->Height()};
        input.twipsPerPixelX = forms::TwipsPerPixelX();
        input.twipsPerPixelY = forms::TwipsPerPixelY();
        input.minWidth = minW_;
        input.minHeight = minH_;
        input.dragStartX = dragStartX_;
        input.dragStartY = dragStartY_;
        const Placement next = TrackStep(input);
        // Stops here when a limit holds the edge or the pointer stood still, which saves a
        // needless repaint.
        if (next == input.place) return;
        // A resize reaches the backdrop through the content's resize event.
        active_->Move(next.left, next.top, next.width, next.height);
        // A drag changes no size and so raises no resize event to bring the backdrop along.
        if (tracking_ == TrackingMode::Drag) FollowContent();
        return;
    }
    if (!fixedSize_) SetPointer(HoverPointer(args.x, args.y, active_->ScaleWidth(), active_->ScaleHeight()));
}

void VFXForm::FormMouseUp(forms::Form& form, const forms::MouseArgs&) {
    // tracking_ may keep its old mode, as it is read only while buttonDown_ is set.
    if (&form == active_) buttonDown_ = false;
}

}  // namespace veltrane::vfx

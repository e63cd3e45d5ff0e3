// VFXForm: the skinned window host. It pairs a backdrop form (a FrmBG turned
// into a per-pixel-alpha layered window 5 pixels larger than the content on
// every side, showing the drop shadow and the frame) with a content form
// shown modally above it, and makes the pair behave as one window: it sizes
// and moves the backdrop with the content, drags the content by its caption
// zone and resizes it by 6-pixel borders, fades the pair in and out with a
// one-pixel-per-tick slide (TimerA, Common.dll's TimerClass, 20 ms), turns a
// close request into a fade-out before the real unload, minimizes a
// top-level window through a fade-out, and answers WM_GETMINMAXINFO with the
// minimum size through a subclass of the content window.
//
// Positions and sizes are twips, as the forms hold them; one tick moves the
// content by one screen pixel in twips (the 7-twip shift at load stays as it
// was specified: 7 twips, not 7 pixels).
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/comkit/event_sink.h"
#include "libs/comkit/window_subclass.h"
#include "libs/forms/form.h"
#include "libs/vfxform/hosted_form.h"
#include "libs/vfxform/mod_vfx.h"
#include "libs/vfxform/mouse_tracking.h"

#include "CommonFuncs.h"
#include "Graph.h"

#include <functional>
#include <memory>
#include <string>

namespace veltrane::vfx {

// rClass: 0 a dialog (always shown with an owner), 1 a top-level window
// (owner optional, minimizes through a fade-out), 2 the message-box kind.
enum WindowKind : LONG { kDialog = 0, kTopLevel = 1, kMessageBox = 2 };

// What SetWindowStruct and SetWindowStruct2 stored.
struct HostSettings {
    LONG kind = kDialog;
    LONG width = 0, height = 0, minWidth = 0, minHeight = 0;
    std::wstring caption;
    LONG captionHeight = 0, leftPane = 0;
    bool fixedSize = false, taskVisible = false;
    LONG move = 0, captionColour = 0;
    ShadowColour shadow;
};

class VFXForm final : private forms::FormEvents {
public:
    // Creates TimerA (Common.dll's TimerClass); Created() tells whether it
    // could, and a host without its timer refuses to show.
    VFXForm();
    ~VFXForm();
    VFXForm(const VFXForm&) = delete;
    VFXForm& operator=(const VFXForm&) = delete;

    [[nodiscard]] HRESULT Created() const { return created_; }

    // The backdrop (owned by the host) and the content (the program's single
    // instance of its form, not owned). Setting either to nothing lets go of
    // the form.
    void SetBGForm(std::unique_ptr<forms::Form> form);
    forms::Form* BGForm() const { return bg_.get(); }
    void SetActiveForm(HostedForm* form);
    HostedForm* ActiveForm() const { return active_; }

    // Sizes in pixels. rFixedW: no resize borders, only dragging;
    // rTaskVisible: the content gets a taskbar button with the caption.
    void SetWindowStruct(LONG rClass, LONG rFrmW, LONG rFrmH, LONG rMinW, LONG rMinH, const std::wstring& rCap,
                         LONG rCapH, LONG rLeftPane, bool rFixedW, bool rTaskVisible);
    // rMove: slide direction 0 to 3. A colour component outside 0..255 is an
    // overflow: DISP_E_OVERFLOW, and nothing is stored.
    [[nodiscard]] HRESULT SetWindowStruct2(LONG rMove, LONG rCapColor, LONG rShadowR, LONG rShadowG, LONG rShadowB);

    // The help viewer's panel: a content form that places itself at its load
    // (the host then starts it one whole slide against the coming slide, so
    // the fade-in brings it to rest exactly there, instead of centring it),
    // and a pair made topmost again whenever a fade ends (after the final
    // alpha), so no window that came up meanwhile stays above it; its
    // backdrop is created topmost.
    void KeepContentPlace(bool keep) { keepContentPlace_ = keep; }
    void SetTopmostAtFadeEnd(bool topmost) { topmostAtFadeEnd_ = topmost; }

    // Shows the pair modally; returns when it has closed. False without both
    // forms, without TimerA, or for a window kind other than 1 without owner.
    bool ShowForm(HWND parent);
    // The message-box kind: 0 without owner or forms; 2 on a failure;
    // otherwise the answer of the table for the style and the pressed button.
    LONG ShowMsgBox(const std::wstring& message, LONG style, HWND parent, const std::wstring& button1,
                    const std::wstring& button2, const std::wstring& button3);

    // State the tests read back, and a call after every animation tick.
    void SetTickObserver(std::function<void()> observer) { tickObserver_ = std::move(observer); }
    const BLENDFUNCTION& Blend() const { return blend_; }
    LONG Alpha() const { return alpha_; }
    bool Closing() const { return closing_; }
    bool TimerRunning() const;
    TrackingMode Tracking() const { return tracking_; }
    bool ButtonDown() const { return buttonDown_; }
    const LayerBitmap& Layer() const { return layer_; }
    LONG WindowKindNow() const { return kind_; }
    HostSettings Settings() const {
        return {kind_, frmW_, frmH_, minW_, minH_, caption_, captionHeight_, leftPane_, fixedSize_, taskVisible_,
                move_, captionColour_, shadow_};
    }

private:
    // Events of the two forms.
    void FormLoad(forms::Form& form) override;
    void FormActivate(forms::Form& form) override;
    void FormResize(forms::Form& form) override;
    void FormQueryUnload(forms::Form& form, forms::UnloadMode mode, bool& cancel) override;
    void FormUnload(forms::Form& form) override;
    void FormMouseDown(forms::Form& form, const forms::MouseArgs& args) override;
    void FormMouseMove(forms::Form& form, const forms::MouseArgs& args) override;
    void FormMouseUp(forms::Form& form, const forms::MouseArgs& args) override;

    void BackdropLoad();
    void BackdropActivate();
    void ContentLoad();
    void ContentActivate();
    void ContentResize();
    void ContentQueryUnload(bool& cancel);
    void ContentUnload();
    void TimerTick();

    bool ShowPair(HWND parent);
    void EnableTimer(bool enabled);
    // Builds the layer; the alpha is clamped to 0..255 and written back.
    void DrawBackdrop(LONG& alpha);
    void ApplyAlpha(LONG alpha);
    void FadeEnded();
    void FollowContent();
    void SlideContent(bool fadingIn);
    void SetPointer(Pointer pointer);
    bool TopLevelMaximized() const;
    std::optional<LRESULT> ContentMessage(UINT message, LPARAM lParam);

    HRESULT created_ = E_FAIL;
    std::unique_ptr<forms::Form> bg_;
    HostedForm* active_ = nullptr;
    comkit::ComPtr<_TimerClass> timer_;
    comkit::ComPtr<comkit::EventSink> timerSink_;
    comkit::ComPtr<_PaintCanvas> canvas_;
    comkit::WindowSubclass subclass_;
    HWND contentWindow_ = nullptr;
    HWND parent_ = nullptr;

    LONG kind_ = kDialog;
    LONG frmW_ = 0, frmH_ = 0;
    LONG minW_ = 0, minH_ = 0;
    LONG minTrackW_ = 0, minTrackH_ = 0;
    std::wstring caption_;
    LONG captionHeight_ = 0;
    LONG leftPane_ = 0;
    bool fixedSize_ = false;
    bool taskVisible_ = false;
    LONG move_ = 0;
    LONG captionColour_ = 0;
    ShadowColour shadow_;

    std::wstring message_;
    std::wstring buttons_[3];
    LONG messageStyle_ = 0;
    LONG messageLayout_ = 0;
    LONG messageResult_ = 0;

    LONG alpha_ = 0;
    LONG stepX_ = 15, stepY_ = 15;
    bool closing_ = false;
    bool buttonDown_ = false;
    TrackingMode tracking_ = TrackingMode::None;
    LONG dragStartX_ = 0, dragStartY_ = 0;
    bool backdropActivated_ = false;
    bool contentActivated_ = false;
    bool allowUnload_ = false;
    bool keepContentPlace_ = false;
    bool topmostAtFadeEnd_ = false;
    LayerBitmap layer_;
    BLENDFUNCTION blend_{};
    std::function<void()> tickObserver_;
};

}  // namespace veltrane::vfx

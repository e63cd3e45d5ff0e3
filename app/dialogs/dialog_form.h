// The frame every dialog of the main program stands on: a borderless content
// form shown through its own skinned window host, with
//   - the per-form interface the host calls (ImMaximized, Minimized,
//     ResetMinimized, ObjectPaintEx, and the members nothing calls);
//   - its pictures, fetched from the program's one picture store at load and
//     released at unload;
//   - the caption box "CBox" (close button only) in the top-right corner, its
//     tooltips from the language texts, and the double-click in the top 60
//     pixels that works its maximize/restore button;
//   - the band painter: the green band and its shadow above the button strip,
//     the header picture, then the dialog's own drawing;
//   - the unload duties (pictures released, PendingDialog back to 0 for the
//     dialogs the overlay shows) and the answer convention (MsgAnswer is the
//     pressed CmdMain index + 1, or 4 for the caption box).
//
// A dialog derives from DialogForm, describes its frame in a DialogFrameLook
// and fills in the Dialog* steps:
//
//   class FrmLang final : public DialogForm {
//   public:
//       FrmLang() : DialogForm(LangFrame()) {}  // a DialogFrameLook: pictures, double-click ...
//   protected:
//       const wchar_t* ClassName() const override { return L"VeltraneFrmLang"; }
//       void DialogLoad() override {
//           AddRoutedControl(L"MultiBtnCtrl.BtnCob", L"CmdMain", 0, place, [this](forms::ControlEventArgs& e) {
//               if (e.Id() == kButtonClick) AnswerAndUnload(e.Index() + 1);
//           });
//       }
//       void DialogResize() override { ... place CmdMain from the right and bottom edges ... }
//       void PaintDialog(controls::CanvasPaint& paint, LONG xOffset) override {
//           const LONG bottom = PaintFormText(title, L"Calibri", 16, 0, xOffset, 70, 10, 0x40025);
//       }
//   };
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/controls/canvas_paint.h"
#include "libs/forms/control_events.h"
#include "libs/vfxform/hosted_form.h"

#include "Graph.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::app::dialogs {

// The numbered pictures the dialogs use (the picture store's ids).
enum PictureId : LONG {
    kPictureHeader = 58,    // ELEMENT_HEADER, the logo of every dialog
    kPictureShield2 = 60,   // ELEMENT_SHIELD2
    kPictureShield3 = 61,   // ELEMENT_SHIELD3
    kPictureLoadScan = 75,  // ELEMENT_LOADSCAN
    kPictureScanning = 78,  // ELEMENT_SCANNING
    kPictureThreat = 79,    // ELEMENT_THREAT
    kPictureButtonS31 = 112,
    kPictureButtonU51 = 139,
};

// The band and its shadow, measured from the form's bottom edge.
struct BandLayout {
    // The opaque green strip (RGB 35, 179, 28); none draws only the shadow.
    std::optional<int> bandFromBottom = 79;
    int bandHeight = 15;
    // Three black lines of alpha 40, 20 and 5, one pixel each, from here down.
    int shadowFromBottom = 64;
};

// What sets one dialog's frame apart from another's.
struct DialogFrameLook {
    // The pictures its load fetches, in order; the first is the header
    // picture drawn at (4, 4) when it is kPictureHeader.
    std::vector<LONG> pictureIds = {kPictureHeader};
    // A double-click at y <= 60 works the caption box's maximize/restore
    // button (the message box, language chooser, list editor, take-action).
    bool topBandDoubleClick = false;
    // Forms that keep no press position (the scan window, the intro) leave
    // LastPressY where it was.
    bool keepsPressPosition = true;
    // Shown by the dimming overlay: its unload sets PendingDialog to 0. The
    // context-menu scan window, which the overlay never shows, says false.
    bool shownByOverlay = true;
    BandLayout band;
    COLORREF backColour = RGB(0xF0, 0xF0, 0xF0);
    // The reduced frame of the intro: no caption box (a control of its own
    // may take the name "CBox") and no band painter (ObjectPaintEx does
    // nothing).
    bool captionBox = true;
    bool bandPainter = true;
};

class DialogForm : public vfx::HostedForm {
public:
    explicit DialogForm(DialogFrameLook look);
    ~DialogForm() override;

    // The per-form interface. No dialog maximizes or minimizes: the values
    // stay 0.
    LONG ImMaximized() const override { return windowStateValue_; }
    LONG Minimized() const override { return minimizedFlag_; }
    void ResetMinimized() override { minimizedFlag_ = 0; }
    // The band painter; the host calls it with 0.
    void ObjectPaintEx(LONG xOffset) override;

    // The Y of the last press on the form's own surface.
    float LastPressY() const { return lastPressY_; }
    // The picture of slot i of the look's list (nullptr when it could not be
    // fetched or the form is not loaded), and the first fetch failure.
    IUnknown* Picture(size_t slot) const;
    HRESULT PictureResult() const { return pictureResult_; }
    // The first failure of the last paint's drawing calls (S_OK when all
    // went through).
    HRESULT PaintResult() const { return paintResult_; }
    // The first failure of the frame's own set-up since the load: the
    // caption box missing or refusing a property, a refused double-click
    // request. The dialog opens all the same.
    HRESULT FrameResult() const { return frameResult_; }
    forms::HostedControl* CaptionBox() const { return look_.captionBox ? Control(L"CBox") : nullptr; }
    const DialogFrameLook& Look() const { return look_; }

    // Event ids of the controls the frame and the dialogs handle.
    static constexpr DISPID kCaptionBoxUnload = 2;  // ControlBox.WindowUnload
    static constexpr DISPID kButtonClick = 1;       // BtnCob.Click

protected:
    // The dialog's own steps, called by the frame in the order of the
    // frame's events.
    virtual void DialogLoad() {}    // after the icon and pictures, before the tooltips
    virtual void DialogResize() {}  // after the caption box is placed
    virtual void DialogUnload() {}  // after the pictures and PendingDialog
    // Step 7 of the band painter: the dialog's texts and pictures, drawn
    // while the canvas is attached to the form's surface.
    virtual void PaintDialog(controls::CanvasPaint& paint, LONG xOffset) {}
    // The caption box's close button: the dialog's own answer. The frame
    // unloads the form afterwards.
    virtual void CaptionBoxClose() {}

    // Writes the answer (MsgAnswer) and unloads the form. Only the first
    // answer of a closing dialog counts: a second press while the host fades
    // the window out changes nothing.
    void AnswerAndUnload(int32_t answer);
    bool Closing() const { return closing_; }
    // Unloads the form without writing an answer (the dialogs whose caller
    // reads none); like an answer, only the first close counts.
    void CloseDialog();
    // While a dialog's action runs (it lets messages through), a second
    // press of its buttons or of the close box must not run it again or
    // close the dialog under it: the dialog's handlers ask Acting(), the
    // close box waits by itself.
    class ActionRun {
    public:
        explicit ActionRun(DialogForm& form) : form_(form) { form_.acting_ = true; }
        ~ActionRun() { form_.acting_ = false; }
        ActionRun(const ActionRun&) = delete;
        ActionRun& operator=(const ActionRun&) = delete;

    private:
        DialogForm& form_;
    };
    bool Acting() const { return acting_; }
    // Keeps the first failure of a set-up step (FrameResult).
    void KeepFrameResult(HRESULT result);

    // The button row under the band: the CmdMain buttons of `indices` in
    // turn, each visible one 8 pixels left of the one before it (the first
    // 8 pixels from the right edge), its top that one's top (the first
    // ScaleHeight - 50). A hidden button keeps its place and is still the
    // next one's reference.
    void PlaceButtonRow(std::initializer_list<int> indices);
    // The dialogs' green button face: style 3, green (&H1CA323), white bold
    // Tahoma 9.75.
    void StyleGreenButton(forms::HostedControl& button);
    // Adds CmdMain(index) with the caption, sized to it (AutoSize), at a
    // design place in the row; `onClick` hears its clicks.
    forms::HostedControl* AddCaptionedButton(int index, const std::wstring& caption, std::function<void()> onClick);

    // The text routine with the dialogs' rectangle: from x = xOffset + 10 to
    // ScaleWidth - 2 x (xOffset + 10), top = top + addition. Returns the
    // bottom, the next text's top.
    LONG PaintFormText(const std::wstring& text, const std::wstring& fontName, LONG fontSize, COLORREF colour,
                       LONG xOffset, LONG top, LONG addition, LONG flags);

    // Adds a control whose events go to `handler` (a whole control array).
    forms::HostedControl* AddRoutedControl(const std::wstring& progId, const std::wstring& name, int index,
                                           RECT twips, forms::ControlEventHandler handler);
    // The drawing object, created on the first paint.
    _PaintCanvas* Canvas() const { return canvas_.Get(); }

    // forms::Form: the frame's handlers; a dialog extends them through the
    // Dialog* steps above.
    void OnLoad() final;
    void OnResize() final;
    void OnUnload() final;
    void OnMouseDown(const forms::MouseArgs& args) final;
    void OnDblClick() final;
    void ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS& arguments) final;

private:
    void LoadFormImages();
    void FreeFormImages();
    void AddCaptionBox();
    void SetCaptionBoxTooltips();
    void CaptionBoxUnload();

    DialogFrameLook look_;
    LONG windowStateValue_ = 0;
    LONG minimizedFlag_ = 0;
    float lastPressY_ = 0;
    bool closing_ = false;
    bool acting_ = false;
    std::vector<comkit::ComPtr<IUnknown>> pictures_;
    HRESULT pictureResult_ = S_OK;
    HRESULT paintResult_ = S_OK;
    HRESULT frameResult_ = S_OK;
    comkit::ComPtr<_PaintCanvas> canvas_;
    forms::ControlEventRoutes routes_;
    std::map<int, std::function<void()>> buttonClicks_;  // AddCaptionedButton's, by CmdMain index
};

}  // namespace veltrane::app::dialogs

#include "app/dialogs/dialog_form.h"

#include "libs/forms/font_object.h"

#include "app/core/lang/mod_lang.h"
#include "app/core/shared/app_resource_bag.h"
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/pending_dialog.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/form_text.h"
#include "libs/forms/twips.h"
#include "suite/window/form_icon.h"

#include <utility>

namespace veltrane::app::dialogs {
namespace {

// The caption box with only its close button: 32 x 25 pixels, 4 from the
// top and right edges.
constexpr int kCaptionBoxMargin = 4;
constexpr int kCaptionBoxWidth = 32;
constexpr int kCaptionBoxHeight = 25;
// A double-click counts in the top band when the press was at most here.
constexpr float kTopBandBottom = 60;

constexpr BYTE kBandRed = 35, kBandGreen = 179, kBandBlue = 28;
constexpr BYTE kShadowAlphas[] = {40, 20, 5};

// The header picture: 100 x 26 at (4, 4), opaque.
constexpr RECT kHeaderPlace{4, 4, 100, 26};

// The button row: 8 pixels from the right edge and between the buttons,
// their tops 50 pixels above the bottom, below the band. A button stands at
// a design place of this size until the row places it.
constexpr int kButtonGap = 8;
constexpr int kButtonRowFromBottom = 50;
constexpr int kButtonDesignWidth = 100;
constexpr int kButtonDesignHeight = 32;

}  // namespace

DialogForm::DialogForm(DialogFrameLook look) : look_(std::move(look)) {}

DialogForm::~DialogForm() = default;

IUnknown* DialogForm::Picture(size_t slot) const { return slot < pictures_.size() ? pictures_[slot].Get() : nullptr; }

void DialogForm::LoadFormImages() {
    pictures_.clear();
    pictureResult_ = S_OK;
    for (LONG id : look_.pictureIds) {
        comkit::ComPtr<IUnknown> picture;
        if (HRESULT got = GetAppPicture(id, picture); FAILED(got) && SUCCEEDED(pictureResult_)) pictureResult_ = got;
        pictures_.push_back(std::move(picture));
    }
}

void DialogForm::FreeFormImages() {
    for (comkit::ComPtr<IUnknown>& picture : pictures_) picture.Reset();
    pictures_.clear();
}

void DialogForm::AddCaptionBox() {
    const int left = ScaleWidth() - kCaptionBoxWidth - kCaptionBoxMargin;
    forms::HostedControl* box = AddControl(
        L"CControls.ControlBox", L"CBox", kNoIndex,
        {forms::PixelsToTwipsX(left), forms::PixelsToTwipsY(kCaptionBoxMargin), forms::PixelsToTwipsX(kCaptionBoxWidth),
         forms::PixelsToTwipsY(kCaptionBoxHeight)});
    if (!box) {
        KeepFrameResult(REGDB_E_CLASSNOTREG);
        return;
    }
    // Every dialog's box shows only its close button.
    KeepFrameResult(box->Put(L"CloseOnly", comkit::BoolValue(true)));
}

void DialogForm::SetCaptionBoxTooltips() {
    forms::HostedControl* box = CaptionBox();
    if (!box) return;
    // The minimize and maximize texts are set although their buttons are not
    // shown; the restore text is left as the box has it.
    const std::pair<const wchar_t*, const wchar_t*> texts[] = {
        {L"MinText", L"MINIMIZE"}, {L"MaxText", L"MAXIMIZE"}, {L"CloseText", L"CLOSE"}};
    for (const auto& [property, key] : texts) {
        comkit::Bstr text(Lang().GetText(key));
        KeepFrameResult(box->Put(property, comkit::TextValue(text.Get())));
    }
}

void DialogForm::KeepFrameResult(HRESULT result) {
    if (SUCCEEDED(frameResult_) && FAILED(result)) frameResult_ = result;
}

void DialogForm::OnLoad() {
    closing_ = false;
    frameResult_ = S_OK;
    SetFormIcon(Window(), L"APPICON");
    SetBackColor(look_.backColour);
    LoadFormImages();
    if (look_.captionBox) AddCaptionBox();
    DialogLoad();
    SetCaptionBoxTooltips();
    // The form layer raises Resize only when the size changes, and the host
    // creates the form at its final size: the first layout and paint, which
    // the first Resize of a shown form would bring, come here.
    OnResize();
    ObjectPaintEx(0);
}

void DialogForm::OnResize() {
    if (forms::HostedControl* box = CaptionBox()) {
        const RECT place = box->Placement();
        const LONG width = forms::TwipsToPixelsX(place.right);
        box->Move(forms::PixelsToTwipsX(ScaleWidth() - width - kCaptionBoxMargin),
                  forms::PixelsToTwipsY(kCaptionBoxMargin), place.right, place.bottom);
    }
    DialogResize();
}

void DialogForm::OnUnload() {
    FreeFormImages();
    if (look_.shownByOverlay) PendingDialog() = kDialogMessageBox;
    DialogUnload();
    // Nothing else holds the drawing object; letting it go here keeps no COM
    // object alive in a form that outlives the program's apartment.
    canvas_.Reset();
}

void DialogForm::OnMouseDown(const forms::MouseArgs& args) {
    if (look_.keepsPressPosition) lastPressY_ = args.y;
}

void DialogForm::OnDblClick() {
    if (!look_.topBandDoubleClick || lastPressY_ > kTopBandBottom) return;
    // Works like a click on the box's maximize/restore button; no dialog
    // handles the resize request, so the dialog keeps its size and place.
    if (forms::HostedControl* box = CaptionBox()) KeepFrameResult(comkit::LateCall(box->Object(), L"RaiseResize", {}));
}

void DialogForm::ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS& arguments) {
    if (look_.captionBox && control.Name() == L"CBox") {
        if (event == kCaptionBoxUnload) CaptionBoxUnload();
        return;
    }
    routes_.Dispatch(control, event, arguments);
}

void DialogForm::CaptionBoxUnload() {
    if (closing_ || acting_) return;
    CaptionBoxClose();
    closing_ = true;
    Unload(forms::UnloadMode::Code);
}

void DialogForm::AnswerAndUnload(int32_t answer) {
    if (closing_) return;
    closing_ = true;
    CurrentMessageBox().answer = answer;
    Unload(forms::UnloadMode::Code);
}

void DialogForm::CloseDialog() {
    if (closing_) return;
    closing_ = true;
    Unload(forms::UnloadMode::Code);
}

void DialogForm::PlaceButtonRow(std::initializer_list<int> indices) {
    LONG referenceLeft = ScaleWidth();
    LONG referenceTop = ScaleHeight() - kButtonRowFromBottom;
    for (int index : indices) {
        forms::HostedControl* button = Control(L"CmdMain", index);
        if (!button) continue;
        const RECT place = button->Placement();
        if (button->Visible()) {
            const LONG width = forms::TwipsToPixelsX(place.right);
            button->Move(forms::PixelsToTwipsX(referenceLeft - kButtonGap - width), forms::PixelsToTwipsY(referenceTop),
                         place.right, place.bottom);
        }
        const RECT now = button->Placement();
        referenceLeft = forms::TwipsToPixelsX(now.left);
        referenceTop = forms::TwipsToPixelsY(now.top);
    }
}

void DialogForm::StyleGreenButton(forms::HostedControl& button) {
    KeepFrameResult(button.Put(L"ButtonStyle", comkit::LongValue(3)));
    KeepFrameResult(button.Put(L"BackColor", comkit::LongValue(0x1CA323)));
    KeepFrameResult(button.Put(L"ForeColor", comkit::LongValue(0xFFFFFF)));
    KeepFrameResult(button.PutRef(L"Font", forms::MakeFont(L"Tahoma", 9.75, true).Get()));
}

forms::HostedControl* DialogForm::AddCaptionedButton(int index, const std::wstring& caption,
                                                     std::function<void()> onClick) {
    const int left = ScaleWidth() - kButtonGap - kButtonDesignWidth;
    forms::HostedControl* button = AddRoutedControl(
        L"MultiBtnCtrl.BtnCob", L"CmdMain", index,
        {forms::PixelsToTwipsX(left), forms::PixelsToTwipsY(ScaleHeight() - kButtonRowFromBottom),
         forms::PixelsToTwipsX(kButtonDesignWidth), forms::PixelsToTwipsY(kButtonDesignHeight)},
        // One route serves the whole array; the click goes by index.
        [this](forms::ControlEventArgs& e) {
            if (e.Id() != kButtonClick) return;
            const auto found = buttonClicks_.find(e.Index());
            if (found != buttonClicks_.end() && found->second) found->second();
        });
    if (!button) {
        KeepFrameResult(REGDB_E_CLASSNOTREG);
        return nullptr;
    }
    buttonClicks_[index] = std::move(onClick);
    comkit::Bstr text(caption);
    KeepFrameResult(button->Put(L"Caption", comkit::TextValue(text.Get())));
    KeepFrameResult(button->Put(L"AutoSize", comkit::BoolValue(true)));
    return button;
}

forms::HostedControl* DialogForm::AddRoutedControl(const std::wstring& progId, const std::wstring& name, int index,
                                                   RECT twips, forms::ControlEventHandler handler) {
    return routes_.Add(*this, progId, name, index, twips, std::move(handler));
}

LONG DialogForm::PaintFormText(const std::wstring& text, const std::wstring& fontName, LONG fontSize,
                               COLORREF colour, LONG xOffset, LONG top, LONG addition, LONG flags) {
    return forms::PaintFormText({*this}, forms::TextRectRule::Dialog,
                                {text, fontName, fontSize, colour, xOffset, top, addition}, flags);
}

void DialogForm::ObjectPaintEx(LONG xOffset) {
    if (!Dc() || !look_.bandPainter) return;
    Cls();
    if (!canvas_) {
        paintResult_ = CoCreateInstance(CLSID_PaintCanvas, nullptr, CLSCTX_INPROC_SERVER, IID__PaintCanvas,
                                        canvas_.PutVoid());
        if (FAILED(paintResult_)) {
            Refresh();
            return;
        }
    }
    const int W = ScaleWidth(), H = ScaleHeight();
    {
        controls::CanvasPaint paint(canvas_.Get(), Dc());
        const BandLayout& band = look_.band;
        if (band.bandFromBottom) paint.Fill(kBandRed, kBandGreen, kBandBlue, 255, 0, H - *band.bandFromBottom, W,
                                            band.bandHeight);
        for (int line = 0; line < 3; ++line)
            paint.Fill(0, 0, 0, kShadowAlphas[line], 0, H - band.shadowFromBottom + line, W, 1);
        if (!look_.pictureIds.empty() && look_.pictureIds.front() == kPictureHeader && Picture(0))
            paint.Picture(Picture(0), kHeaderPlace.left, kHeaderPlace.top, kHeaderPlace.right, kHeaderPlace.bottom,
                          255);
        PaintDialog(paint, xOffset);
        paintResult_ = paint.Result();
    }
    Refresh();
}

}  // namespace veltrane::app::dialogs

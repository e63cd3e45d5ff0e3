#include "libs/controls/std_button.h"

#include "libs/comkit/bstr.h"
#include "libs/controls/late_call.h"
#include "libs/controls/property_io.h"
#include "libs/forms/font_object.h"
#include "libs/forms/twips.h"

#include <cmath>

namespace veltrane::controls {
namespace {

// DrawTextW formats: word ellipsis and vertical centring, then either word
// wrapping or one line.
constexpr UINT kWrappedFormat = 0x40014;    // DT_WORD_ELLIPSIS | DT_WORDBREAK | DT_VCENTER
constexpr UINT kSingleLineFormat = 0x40024; // DT_WORD_ELLIPSIS | DT_SINGLELINE | DT_VCENTER
constexpr COLORREF kDisabledText = RGB(112, 112, 112);
constexpr int kBandWidth = 50;
constexpr int kPictureSize = 32;

std::wstring Trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

VARIANT ShortValue(short value) {
    VARIANT v;
    v.vt = VT_I2;
    v.iVal = value;
    return v;
}

VARIANT SingleValue(float value) {
    VARIANT v;
    v.vt = VT_R4;
    v.fltVal = value;
    return v;
}

}  // namespace

HRESULT StdButton::CreateInstance(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    comkit::ComPtr<StdButton> button = comkit::MakeObject<StdButton>();
    if (HRESULT owned = button->CreateOwnedObjects(); FAILED(owned)) return owned;
    return button->QueryInterface(iid, out);
}

StdButton::StdButton() {
    DeclareEventInterface(DIID___StdButton);
    SetButtonLike(true);
}

HRESULT StdButton::CreateOwnedObjects() {
    HRESULT made = CoCreateInstance(CLSID_PaintCanvas, nullptr, CLSCTX_INPROC_SERVER, IID__PaintCanvas,
                                    canvas_.PutVoid());
    if (FAILED(made)) return made;
    made = CoCreateInstance(CLSID_ResourceBag, nullptr, CLSCTX_INPROC_SERVER, IID__ResourceBag, pictures_.PutVoid());
    if (FAILED(made)) return made;
    // The tooltip is bound late: without the shared library the button
    // still works, only without its tip.
    CLSID tooltipClass{};
    if (SUCCEEDED(CLSIDFromProgID(L"CommonFuncs.TooltipObject", &tooltipClass))) {
        CoCreateInstance(tooltipClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, tooltip_.PutVoid());
    }
    return S_OK;
}

// ---------------------------------------------------------------- ambient values

std::wstring StdButton::AmbientDisplayName() const {
    comkit::Bstr name;
    if (Site()) Site()->AmbientDisplayName(name.Put());
    return name.Text();
}

OLE_COLOR StdButton::AmbientForeColor() const {
    OLE_COLOR colour = 0;
    if (Site()) Site()->AmbientForeColor(&colour);
    return colour;
}

OLE_COLOR StdButton::AmbientBackColor() const {
    OLE_COLOR colour = 0xFFFFFF;
    if (Site()) Site()->AmbientBackColor(&colour);
    return colour;
}

comkit::ComPtr<IFontDisp> StdButton::AmbientFont() const {
    comkit::ComPtr<IFontDisp> font;
    if (Site()) Site()->AmbientFont(font.Put());
    if (!font) font = forms::MakeFont(L"Segoe UI", 9);
    return font;
}

// ---------------------------------------------------------------- persistence

void StdButton::HandToSurface() {
    Surface().SetEnabled(enabled_);
    Surface().SetForeColor(foreColor_);
    Surface().SetBackColor(backColor_);
    Surface().SetFont(font_.Get());
}

HRESULT StdButton::InitProperties() {
    caption_ = AmbientDisplayName();
    foreColor_ = AmbientForeColor();
    backColor_ = AmbientBackColor();
    font_ = AmbientFont();
    toolTip_.clear();
    toolTipTitle_.clear();
    toolTipIcon_ = toolTipStyle_ = 0;
    textAlign_ = 0;
    drawColor_ = 0;
    drawSplit_ = SplitColor(drawColor_);
    enabled_ = true;
    breakWords_ = false;
    SetHandCursor(false);
    buttonIcon_ = 1;
    buttonActive_ = false;
    drawIconBack_ = false;
    autoSize_ = false;
    defaultSize_ = 100;
    HandToSurface();
    Redraw(kNormal);
    RefreshTooltip();
    return S_OK;
}

HRESULT StdButton::ReadProperties(IPropertyBag* bag) {
    if (!bag) return E_POINTER;
    PropertyReader read(bag);
    const comkit::ComPtr<IFontDisp> ambientFont = AmbientFont();
    caption_ = read.Text(L"Caption", AmbientDisplayName());
    foreColor_ = static_cast<OLE_COLOR>(read.Long(L"ForeColor", static_cast<LONG>(AmbientForeColor())));
    backColor_ = static_cast<OLE_COLOR>(read.Long(L"BackColor", static_cast<LONG>(AmbientBackColor())));
    font_ = read.Font(L"Font", ambientFont.Get());
    enabled_ = read.Bool(L"Enabled", true);
    SetHandCursor(read.Bool(L"HandCur", false));
    buttonIcon_ = read.Long(L"ButtonIcon", 1);
    buttonActive_ = read.Bool(L"ButtonActive", false);
    autoSize_ = read.Bool(L"AutoSize", false);
    defaultSize_ = read.Long(L"DefaultSize", 1);
    drawIconBack_ = read.Bool(L"DrawIconBack", false);
    drawColor_ = static_cast<OLE_COLOR>(read.Long(L"DrawColor", 0));
    textAlign_ = read.Long(L"TextAlign", 0);
    breakWords_ = read.Bool(L"BreakWords", false);
    toolTip_ = read.Text(L"ToolTip", std::wstring());
    toolTipTitle_ = read.Text(L"ToolTipTitle", std::wstring());
    toolTipIcon_ = read.Long(L"ToolTipIcon", 0);
    toolTipStyle_ = read.Long(L"ToolTipStyle", 0);
    HandToSurface();
    drawSplit_ = SplitColor(drawColor_);
    Redraw(kNormal);
    RefreshTooltip();
    return S_OK;
}

HRESULT StdButton::WriteProperties(IPropertyBag* bag) {
    if (!bag) return E_POINTER;
    PropertyWriter write(bag);
    const comkit::ComPtr<IFontDisp> ambientFont = AmbientFont();
    const HRESULT results[] = {
        write.Text(L"Caption", caption_, AmbientDisplayName()),
        write.Long(L"ForeColor", static_cast<LONG>(foreColor_), static_cast<LONG>(AmbientForeColor())),
        write.Long(L"BackColor", static_cast<LONG>(backColor_), static_cast<LONG>(AmbientBackColor())),
        write.Font(L"Font", font_.Get(), ambientFont.Get()),
        write.Bool(L"Enabled", enabled_, true),
        write.Bool(L"HandCur", HandCursor(), false),
        write.Long(L"ButtonIcon", buttonIcon_, 1),
        write.Bool(L"ButtonActive", buttonActive_, false),
        write.Bool(L"AutoSize", autoSize_, false),
        write.Long(L"DefaultSize", defaultSize_, 1),
        write.Bool(L"DrawIconBack", drawIconBack_, false),
        write.Long(L"DrawColor", static_cast<LONG>(drawColor_), 0),
        write.Long(L"TextAlign", textAlign_, 0),
        write.Bool(L"BreakWords", breakWords_, false),
        write.Text(L"ToolTip", toolTip_, std::wstring()),
        write.Text(L"ToolTipTitle", toolTipTitle_, std::wstring()),
        write.Long(L"ToolTipIcon", toolTipIcon_, 0),
        write.Long(L"ToolTipStyle", toolTipStyle_, 0),
    };
    for (HRESULT result : results) {
        if (FAILED(result)) return result;
    }
    return S_OK;
}

HRESULT StdButton::Destroy() {
    if (tooltip_) LateCall(tooltip_.Get(), L"Destroy", {});
    return DrawnControl::Destroy();
}

// ---------------------------------------------------------------- drawing

void StdButton::Redraw(int state) {
    HDC dc = Surface().Dc();
    if (!Surface().Window() || !dc) return;
    RememberState(state);
    const int width = Surface().ClientWidth(), height = Surface().ClientHeight();
    Surface().Clear();
    LONG handle = 0, ignored = 0;
    const LONG dcValue = static_cast<LONG>(reinterpret_cast<LONG_PTR>(dc));
    canvas_->AttachDC(dcValue, &handle);

    BYTE grey = 212;
    if (enabled_) grey = state == kHover ? 210 : state == kPressed ? 190 : 200;
    canvas_->FillRectAlpha(handle, grey, grey, grey, 255, 1, 1, width - 2, height - 2, &ignored);

    if (buttonActive_) {
        if (drawIconBack_) {
            if (enabled_) {
                const BYTE alpha = state == kHover ? 180 : state == kPressed ? 240 : 210;
                canvas_->FillRectAlpha(handle, drawSplit_.red, drawSplit_.green, drawSplit_.blue, alpha, 1, 1,
                                       kBandWidth, height - 2, &ignored);
            } else {
                canvas_->FillRectAlpha(handle, 0, 0, 0, 50, 1, 1, kBandWidth, height - 2, &ignored);
            }
        }
        LONG id = buttonIcon_;
        comkit::ComPtr<IUnknown> picture;
        pictures_->GetResource(&id, picture.Put());
        const BYTE alpha = !enabled_ ? 40 : state == kHover ? 90 : state == kPressed ? 100 : 80;
        const LONG top = forms::RoundHalfEven((height - kPictureSize) / 2.0);
        canvas_->DrawPicture(picture.Get(), dcValue, 12, top, kPictureSize, kPictureSize, alpha, 0, &ignored);
    }

    textRect_ = {buttonActive_ ? 56 : 12, 4, width - 12, height - 4};
    if (!enabled_) Surface().SetForeColor(kDisabledText);
    const UINT format = static_cast<UINT>(textAlign_) | (breakWords_ ? kWrappedFormat : kSingleLineFormat);
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &textRect_, format);
    if (!enabled_) Surface().SetForeColor(foreColor_);

    canvas_->DetachDC(handle, &ignored);
    Surface().Refresh();
}

void StdButton::Resized() {
    const int width = Surface().ClientWidth(), height = Surface().ClientHeight();
    if (height < 10 || width < 20) {
        SetSizePixels(width < 20 ? 20 : width, height < 10 ? 10 : height);
        return;  // the resize that follows redraws
    }
    Redraw(kNormal);
}

void StdButton::AdjustSize() {
    const int textWidth = Surface().TextWidth(caption_);
    const int wanted = textWidth + (buttonActive_ ? 56 : 18) + 12;
    const int width = wanted > defaultSize_ ? wanted : static_cast<int>(defaultSize_);
    SetSizePixels(width, Surface().ClientHeight());
    Fire(kSizeChanged);
}

void StdButton::RefreshTooltip() {
    if (!tooltip_) return;
    const std::wstring text = Trimmed(toolTip_);
    if (text.empty()) {
        toolTip_.clear();
        LateCall(tooltip_.Get(), L"Destroy", {});
        return;
    }
    comkit::Bstr tipText(text), title(Trimmed(toolTipTitle_));
    LatePut(tooltip_.Get(), L"TipText", TextValue(tipText.Get()));
    LatePut(tooltip_.Get(), L"Title", TextValue(title.Get()));
    comkit::Variant icon, style, window;
    if (SUCCEEDED(LateGet(tooltip_.Get(), L"Icon", &icon)) && SUCCEEDED(VariantChangeType(&icon, &icon, 0, VT_I4)) &&
        icon.get().lVal != toolTipIcon_)
        LatePut(tooltip_.Get(), L"Icon", LongValue(toolTipIcon_));
    if (SUCCEEDED(LateGet(tooltip_.Get(), L"Style", &style)) && SUCCEEDED(VariantChangeType(&style, &style, 0, VT_I4)) &&
        style.get().lVal != toolTipStyle_)
        LatePut(tooltip_.Get(), L"Style", LongValue(toolTipStyle_));
    if (SUCCEEDED(LateGet(tooltip_.Get(), L"hwnd", &window)) && SUCCEEDED(VariantChangeType(&window, &window, 0, VT_I4)) &&
        window.get().lVal == 0) {
        LatePut(tooltip_.Get(), L"MaxTipWidth", LongValue(350));
        LatePut(tooltip_.Get(), L"DelayTime", LongValue(400));
        LatePut(tooltip_.Get(), L"VisibleTime", LongValue(5000));
        LatePut(tooltip_.Get(), L"Style", LongValue(0));
        LateCall(tooltip_.Get(), L"Create",
                 {LongValue(static_cast<LONG>(reinterpret_cast<LONG_PTR>(Surface().Window()))), BoolValue(false)});
    }
}

// ---------------------------------------------------------------- events

void StdButton::RelayMouse(MouseEvent kind, short button, short shift, float x, float y) {
    VARIANT arguments[] = {SingleValue(y), SingleValue(x), ShortValue(shift), ShortValue(button)};
    DISPPARAMS params{arguments, nullptr, 4, 0};
    Fire(kind == MouseEvent::Down ? kMouseDown : kind == MouseEvent::Move ? kMouseMove : kMouseUp, params);
}

void StdButton::RelayKey(KeyEvent kind, short keyCode, short shift) {
    VARIANT arguments[] = {ShortValue(shift), ShortValue(keyCode)};
    DISPPARAMS params{arguments, nullptr, 2, 0};
    Fire(kind == KeyEvent::Down ? kKeyDown : kKeyUp, params);
}

void StdButton::RelayKeyPress(short keyAscii) {
    VARIANT arguments[] = {ShortValue(keyAscii)};
    DISPPARAMS params{arguments, nullptr, 1, 0};
    Fire(kKeyPress, params);
}

// ---------------------------------------------------------------- properties

void StdButton::Changed(const wchar_t* key, bool redraw) {
    ReportChanged(key);
    if (redraw) Redraw(kNormal);
}

HRESULT StdButton::get_Handle(LONG* value) {
    if (!value) return E_POINTER;
    *value = static_cast<LONG>(reinterpret_cast<LONG_PTR>(Surface().Window()));
    return S_OK;
}

HRESULT StdButton::put_Caption(BSTR value) {
    caption_ = comkit::Bstr::ToString(value);
    ReportChanged(L"Caption");
    if (autoSize_) AdjustSize();
    Redraw(kNormal);
    return S_OK;
}

HRESULT StdButton::get_Caption(BSTR* value) { return comkit::AssignBstr(value, caption_); }

HRESULT StdButton::put_ToolTip(BSTR value) {
    toolTip_ = comkit::Bstr::ToString(value);
    Changed(L"ToolTip", false);
    RefreshTooltip();
    return S_OK;
}

HRESULT StdButton::get_ToolTip(BSTR* value) { return comkit::AssignBstr(value, toolTip_); }

HRESULT StdButton::put_ToolTipTitle(BSTR value) {
    toolTipTitle_ = comkit::Bstr::ToString(value);
    Changed(L"ToolTipTitle", false);
    RefreshTooltip();
    return S_OK;
}

HRESULT StdButton::get_ToolTipTitle(BSTR* value) { return comkit::AssignBstr(value, toolTipTitle_); }

HRESULT StdButton::put_ToolTipIcon(LONG value) {
    toolTipIcon_ = value;
    Changed(L"ToolTipIcon", false);
    RefreshTooltip();
    return S_OK;
}

HRESULT StdButton::get_ToolTipIcon(LONG* value) {
    if (!value) return E_POINTER;
    *value = toolTipIcon_;
    return S_OK;
}

HRESULT StdButton::put_ToolTipStyle(LONG value) {
    toolTipStyle_ = value;
    Changed(L"ToolTipStyle", false);
    RefreshTooltip();
    return S_OK;
}

HRESULT StdButton::get_ToolTipStyle(LONG* value) {
    if (!value) return E_POINTER;
    *value = toolTipStyle_;
    return S_OK;
}

HRESULT StdButton::put_ForeColor(OLE_COLOR value) {
    foreColor_ = value;
    Surface().SetForeColor(value);
    Changed(L"ForeColor");
    return S_OK;
}

HRESULT StdButton::get_ForeColor(OLE_COLOR* value) {
    if (!value) return E_POINTER;
    *value = foreColor_;
    return S_OK;
}

HRESULT StdButton::put_BackColor(OLE_COLOR value) {
    backColor_ = value;
    Surface().SetBackColor(value);
    Changed(L"BackColor");
    return S_OK;
}

HRESULT StdButton::get_BackColor(OLE_COLOR* value) {
    if (!value) return E_POINTER;
    *value = backColor_;
    return S_OK;
}

HRESULT StdButton::put_TextAlign(TextAlignEnum value) {
    textAlign_ = value;
    Changed(L"TextAlign");
    return S_OK;
}

HRESULT StdButton::get_TextAlign(TextAlignEnum* value) {
    if (!value) return E_POINTER;
    *value = static_cast<TextAlignEnum>(textAlign_);
    return S_OK;
}

HRESULT StdButton::put_DrawColor(OLE_COLOR value) {
    drawColor_ = value;
    drawSplit_ = SplitColor(value);
    Changed(L"DrawColor");
    return S_OK;
}

HRESULT StdButton::get_DrawColor(OLE_COLOR* value) {
    if (!value) return E_POINTER;
    *value = drawColor_;
    return S_OK;
}

HRESULT StdButton::put_Enabled(VARIANT_BOOL value) {
    enabled_ = value != VARIANT_FALSE;
    Surface().SetEnabled(enabled_);
    Changed(L"Enabled");
    return S_OK;
}

HRESULT StdButton::get_Enabled(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = comkit::ToVariantBool(enabled_);
    return S_OK;
}

HRESULT StdButton::put_BreakWords(VARIANT_BOOL value) {
    breakWords_ = value != VARIANT_FALSE;
    Changed(L"BreakWords");
    return S_OK;
}

HRESULT StdButton::get_BreakWords(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = comkit::ToVariantBool(breakWords_);
    return S_OK;
}

HRESULT StdButton::put_HandCursor(VARIANT_BOOL value) {
    SetHandCursor(value != VARIANT_FALSE);
    Changed(L"HandCur", false);
    return S_OK;
}

HRESULT StdButton::get_HandCursor(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = comkit::ToVariantBool(HandCursor());
    return S_OK;
}

HRESULT StdButton::putref_Font(IFontDisp* value) {
    if (!value) return E_INVALIDARG;
    font_ = comkit::ComPtr<IFontDisp>(value);
    Surface().SetFont(value);
    Changed(L"Font");
    return S_OK;
}

HRESULT StdButton::get_Font(IFontDisp** value) {
    if (!value) return E_POINTER;
    if (!font_) {
        // No font yet: the container's, kept from now on.
        font_ = AmbientFont();
        Surface().SetFont(font_.Get());
    }
    *value = comkit::ComPtr<IFontDisp>(font_).Detach();
    return S_OK;
}

HRESULT StdButton::get_ButtonIcon(LONG* value) {
    if (!value) return E_POINTER;
    *value = buttonIcon_;
    return S_OK;
}

HRESULT StdButton::put_ButtonIcon(LONG value) {
    buttonIcon_ = value;
    Changed(L"ButtonIcon");
    return S_OK;
}

HRESULT StdButton::put_ButtonActive(VARIANT_BOOL value) {
    buttonActive_ = value != VARIANT_FALSE;
    Changed(L"ButtonActive");
    return S_OK;
}

HRESULT StdButton::get_ButtonActive(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = comkit::ToVariantBool(buttonActive_);
    return S_OK;
}

HRESULT StdButton::put_DrawIconBack(VARIANT_BOOL value) {
    drawIconBack_ = value != VARIANT_FALSE;
    Changed(L"DrawIconBack");
    return S_OK;
}

HRESULT StdButton::get_DrawIconBack(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = comkit::ToVariantBool(drawIconBack_);
    return S_OK;
}

HRESULT StdButton::put_AutoSize(VARIANT_BOOL value) {
    autoSize_ = value != VARIANT_FALSE;
    ReportChanged(L"AutoSize");
    // Whatever the new value: switching auto-size off still sizes once.
    AdjustSize();
    Redraw(kNormal);
    return S_OK;
}

HRESULT StdButton::get_AutoSize(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = comkit::ToVariantBool(autoSize_);
    return S_OK;
}

HRESULT StdButton::put_DefaultSize(LONG value) {
    defaultSize_ = value;
    ReportChanged(L"DefaultSize");
    AdjustSize();
    Redraw(kNormal);
    return S_OK;
}

HRESULT StdButton::get_DefaultSize(LONG* value) {
    if (!value) return E_POINTER;
    *value = defaultSize_;
    return S_OK;
}

HRESULT StdButton::SetTooltipFont(LONG rHwnd) {
    if (tooltip_) LateCall(tooltip_.Get(), L"SetFontToWindow", {LongValue(rHwnd)});
    return S_OK;
}

}  // namespace veltrane::controls

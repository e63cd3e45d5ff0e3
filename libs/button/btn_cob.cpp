/*
 * Turns a button's stored properties and input state into its image and keeps the hosting form
 * informed. Creating or loading fills the fields through one property table and ends in a common
 * step that registers the access key, fits the size and, in a running program, starts tracking. A
 * typical setter stores its value, redraws and reports the change. A redraw gathers two snapshots,
 * the look and the content, hands them to the painter and takes back the draw state and sometimes
 * a white fore colour. Drawing and region work need the surface's window and are skipped while
 * there is none.
 */
#include "libs/button/btn_cob.h"

#include "libs/button/button_rules.h"
#include "libs/button/colour_math.h"
#include "libs/button/style_painters.h"
#include "libs/button/window_region.h"
#include "libs/comkit/bstr.h"
#include "libs/controls/mouse_pointers.h"
#include "libs/controls/property_table.h"
#include "libs/forms/font_object.h"
#include "libs/forms/twips.h"

#include <olectl.h>

namespace orbrin {
namespace {

using namespace veltrane::controls;

// At 96 dpi a pixel is 15 twips, so this is a little under 15 pixels.
constexpr LONG kMinimumTwips = 220;
// A high byte of 0x80 marks a system colour; the low byte is its GetSysColor index, here 15 for
// the button face and below 18 for the button text.
constexpr OLE_COLOR kButtonFace = 0x8000000F;
constexpr OLE_COLOR kButtonText = 0x80000012;

// The NT platform family draws captions as wide text.
bool UnicodePlatform() {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // A failed query counts as the NT family, so captions are then drawn as wide text.
    if (!GetVersionExW(&version)) return true;
#pragma GCC diagnostic pop
    // The NT family reports platform id 2 and Windows 9x reports 1, so the bit test gives true for
    // 2 and false for 1.
    return (version.dwPlatformId & 2) != 0;
}

// HIMETRIC units are hundredths of a millimetre, 2540 to the inch. MulDiv rounds to the nearest
// pixel: 1000 units at 96 dpi are 37.8, which gives 38.
int HimetricToPixels(OLE_XSIZE_HIMETRIC himetric, int dotsPerInch) {
    return MulDiv(himetric, dotsPerInch, 2540);
}

}  // namespace

BtnCob::BtnCob() : unicodeOS_(UnicodePlatform()) {
    DeclareEventInterface(DIID___BtnCob);
    SetButtonLike(false);  // the button's own input rules
    // The list has its own order, not that of the enum's numbers: kMouseDown is 7 and comes before
    // kMouseMove, which is 5. The zero fills the slot between key down and key up without naming
    // an event.
    SetStandardEvents({kClick, kDblClick, kMouseDown, kMouseMove, kMouseUp, kKeyDown, 0, kKeyUp});
    Owns(0);
}

// Read in this order; written in the order of the second list.
const PropertyTable<BtnCob>& BtnCob::Table() {
    using B = BtnCob;
    // Built once, on the first call, and shared by all buttons. The getters find their row by
    // these key strings, so a key must be spelled alike in both lists and in its getter. The two
    // defaults of a row may differ, as for ButtonStyle and ShowFocusRect, and are not
    // interchangeable.
    static const PropertyTable<B> table{
        {
            {L"ButtonStyle", &B::style_, Number(eStandard), Number(eFlat)},
            {L"ShowFocusRect", &B::showFocusRect_, Flag(true), Flag(false)},
            {L"Font", &B::font_, kAmbientFont, kAmbientFont, kToSurfaceFont},
            {L"BackColor", &B::backColor_, SystemColour(kButtonFace), SystemColour(kButtonFace)},
            {L"Enabled", &B::enabled_, Flag(true), Flag(true), kToSurfaceEnabled},
            {L"Caption", &B::caption_, kAmbientName, Text(L"veskbutton1")},
            {L"Value", &B::value_, Flag(false), Flag(false)},
            {L"MousePointer", &B::mousePointer_, Number(0), Number(0), kToSurfaceCursor},
            {L"MouseIcon", &B::mouseIcon_, kNoDefault, kNoDefault},
            {L"Picture", &B::picture_, kNoDefault, kNoDefault},
            {L"MaskColor", &B::maskColor_, Number(0xE0E0E0), Number(0xE0E0E0)},
            {L"UseMaskCOlor", &B::useMaskColor_, Flag(true), Flag(false)},
            {L"CheckBoxMode", &B::checkBoxMode_, Flag(false), Flag(false)},
            {L"PictureAlign", &B::pictureAlign_, Number(epLeftOfCaption), Number(epLeftOfCaption)},
            {L"CaptionAlign", &B::captionAlign_, Number(ecCenterAlign), Number(ecCenterAlign)},
            {L"ForeColor", &B::foreColor_, SystemColour(kButtonText), SystemColour(kButtonText), kToSurfaceFore},
        },
        {L"ButtonStyle", L"ShowFocusRect", L"Enabled", L"Font", L"BackColor", L"Caption", L"ForeColor",
         L"CheckBoxMode", L"Value", L"MousePointer", L"MouseIcon", L"Picture", L"PictureAlign", L"UseMaskCOlor",
         L"MaskColor", L"CaptionAlign"},
    };
    return table;
}

// ---------------------------------------------------------------- persistence

HRESULT BtnCob::InitProperties() {
    Table().Init(*this);
    // A new button writes in Tahoma, whatever the form's font.
    font_ = forms::CloneFont(font_.Get());
    // put_Name changes the font object itself for every holder of it, which is why the name is set
    // on the clone. If the name is refused, set-up ends here, before the style defaults and the
    // access key.
    if (comkit::ComPtr<IFont> font = font_.As<IFont>(IID_IFont)) {
        comkit::Bstr tahoma(L"Tahoma");
        if (HRESULT named = font->put_Name(tahoma.Get()); FAILED(named)) return named;
    }
    // The font field was replaced outside the table, so the surface has to be given the new object
    // by hand.
    Surface().SetFont(font_.Get());
    // Must follow the table's defaults, because it overwrites the fore colour, the focus rectangle
    // flag and, for some styles, the back colour. It changes the fields only, so the surface gets
    // the fore colour separately.
    ApplyStyleDefaults();
    Surface().SetForeColor(foreColor_);
    return AfterPropertiesRead();
}

HRESULT BtnCob::ReadProperties(IPropertyBag* bag) {
    if (HRESULT read = Table().Read(*this, bag); FAILED(read)) return read;
    return AfterPropertiesRead();
}

HRESULT BtnCob::WriteProperties(IPropertyBag* bag) { return Table().Write(*this, bag); }

// The common end of creating and loading. A refused access key does not stop the sizing or the
// tracking; its error is returned at the end.
HRESULT BtnCob::AfterPropertiesRead() {
    const HRESULT keyed = RefreshAccessKey();
    ResizeHandling();
    if (Site()) {
        VARIANT_BOOL running = VARIANT_FALSE;
        // Tracking starts only when the site positively reports a running program. With no site,
        // or one that cannot say, the button stays untracked, whereas Look() treats those cases as
        // running.
        if (SUCCEEDED(Site()->AmbientUserMode(&running)) && running != VARIANT_FALSE) StartTracking();
    }
    return keyed;
}

HRESULT BtnCob::Destroy() {
    // Tracking ends before the base class tears the control down, so that no watched window calls
    // back into a button already being destroyed.
    StopTracking();
    return DrawnControl::Destroy();
}

HRESULT BtnCob::AmbientChanged(BSTR name) {
    VARIANT_BOOL isDefault = VARIANT_FALSE;
    // The default-button flag is read again on every ambient change, whatever its name; without a
    // site, or when the query fails, it becomes false.
    shownAsDefault_ = Site() && SUCCEEDED(Site()->AmbientDisplayAsDefault(&isDefault)) && isDefault != VARIANT_FALSE;
    // While the button is disabled or under the mouse nothing is redrawn here, and the new flag
    // shows at the next redraw.
    if (enabled_ && !mouseIsOver_) {
        const std::wstring changed = comkit::Bstr::ToString(name);
        if (_wcsicmp(changed.c_str(), L"DisplayAsDefault") == 0 || _wcsicmp(changed.c_str(), L"BackColor") == 0) {
            RedrawAll();
        }
    }
    return S_OK;
}

// ---------------------------------------------------------------- drawing

ButtonLook BtnCob::Look() const {
    ButtonLook look;
    look.style = style_;
    look.drawState = drawState_;
    look.checkBoxMode = checkBoxMode_;
    look.value = value_;
    look.enabled = enabled_;
    look.focused = focused_;
    look.shownAsDefault = shownAsDefault_;
    look.showFocusRect = showFocusRect_;
    look.formActive = formActive_;
    look.mouseIsOver = mouseIsOver_;
    look.mouseIsDown = mouseIsDown_;
    // A site that cannot say counts as a running program: the button draws as at run time.
    VARIANT_BOOL running = VARIANT_TRUE;
    if (Site() && FAILED(Site()->AmbientUserMode(&running))) running = VARIANT_TRUE;
    look.userMode = running != VARIANT_FALSE;
    look.backColor = backColor_;
    look.ambientBackColor = AmbientBackColor();
    return look;
}

// The font and picture handles still belong to the objects in font_ and picture_, so the result is
// good for one drawing pass and its handles must not be deleted or kept.
ButtonContent BtnCob::Content() const {
    ButtonContent content;
    content.caption = caption_;
    if (comkit::ComPtr<IFont> font = font_.As<IFont>(IID_IFont)) {
        HFONT handle = nullptr;
        if (SUCCEEDED(font->get_hFont(&handle))) content.font = handle;
    }
    // Text takes the surface's fore colour, not foreColor_ directly, so a new colour shows only
    // once the surface has it.
    content.textColor = Surface().ForeColor();
    content.hasAccessKey = accessKey_.has_value();
    content.captionAlign = captionAlign_;
    content.pictureAlign = pictureAlign_;
    content.useMaskColor = useMaskColor_;
    content.maskColor = ToRgb(maskColor_);
    content.unicodeText = unicodeOS_;
    if (comkit::ComPtr<IPicture> picture = picture_.As<IPicture>(IID_IPicture)) {
        OLE_HANDLE handle = 0;
        SHORT type = 0;
        OLE_XSIZE_HIMETRIC width = 0;
        OLE_YSIZE_HIMETRIC height = 0;
        // A picture object may exist and still be empty, with a null handle. In that case, or when
        // a query fails, the content goes without a picture.
        if (SUCCEEDED(picture->get_Handle(&handle)) && SUCCEEDED(picture->get_Type(&type)) &&
            SUCCEEDED(picture->get_Width(&width)) && SUCCEEDED(picture->get_Height(&height)) && handle) {
            // An inch has 1440 twips, so 15 twips per pixel give 96 dpi and 12 give 120.
            const int dpiX = 1440 / forms::TwipsPerPixelX();
            const int dpiY = 1440 / forms::TwipsPerPixelY();
            content.picture = {reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(handle)), type,
                               HimetricToPixels(width, dpiX), HimetricToPixels(height, dpiY)};
        }
    }
    return content;
}

// The redraw dispatch: the whole image, then the region and the stored
// fore colour the pass asks for.
void BtnCob::RedrawAll() {
    ControlSurface& surface = Surface();
    // Properties can be set before the surface has a window or a device context; the values are
    // kept and a later redraw shows them.
    if (!surface.Window() || !surface.Dc()) return;
    const int width = surface.ClientWidth();
    const int height = surface.ClientHeight();
    ButtonLook look = Look();
    RedrawAllOn(surface.Dc(), width, height, look);
    if (surfaceState_.regionStepRan) ApplyWindowRegion(surface.Window(), style_, width, height);
    surface.Refresh();
}

void BtnCob::RedrawAllOn(HDC dc, int width, int height, ButtonLook& look) {
    const ButtonContent content = Content();
    // The qualified name is needed because the member RedrawAll would otherwise hide the free
    // function.
    orbrin::RedrawAll(dc, width, height, look, content, surfaceState_);
    // The painter may change the draw state in the look, so it is carried back for the next pass.
    drawState_ = look.drawState;
    // The white goes into the persisted field, so reading or saving ForeColor afterwards gives
    // white.
    if (surfaceState_.foreColorToWhite) foreColor_ = 0xFFFFFF;
}

void BtnCob::Resized() { ResizeHandling(); }

// At least 220 twips each way, then the region and the image.
void BtnCob::ResizeHandling() {
    ControlSurface& surface = Surface();
    if (!surface.Window()) return;
    const int minimumX = forms::TwipsToPixelsX(kMinimumTwips);
    const int minimumY = forms::TwipsToPixelsY(kMinimumTwips);
    if (KeepMinimumSize(minimumX, minimumY)) return;  // the new size comes back here
    ApplyWindowRegion(surface.Window(), style_, surface.ClientWidth(), surface.ClientHeight());
    RedrawAll();
}

// A style without a back colour of its own keeps the current one, while the fore colour and the
// focus flag are replaced each time. Code that wants its own colours must set them after the
// style.
void BtnCob::ApplyStyleDefaults() {
    const StyleDefaults defaults = StyleDefaultsOf(style_);
    if (defaults.backColor) backColor_ = ToRgb(*defaults.backColor);
    foreColor_ = ToRgb(defaults.foreColor);
    showFocusRect_ = defaults.showFocusRect;
}

HRESULT BtnCob::RefreshAccessKey() {
    accessKey_ = AccessKeyOf(caption_);
    if (!Site()) return S_OK;
    // A caption without an access key sends an empty string, which replaces the keys the site was
    // given before.
    comkit::Bstr keys(accessKey_ ? std::wstring(1, *accessKey_) : std::wstring());
    return Site()->SetAccessKeys(keys.Get());
}

// Changes the width only. The width is measured with the surface's font, so that font must be set
// first.
void BtnCob::SizeToCaption(int extra) {
    ControlSurface& surface = Surface();
    if (!surface.Window()) return;
    SetSizePixels(surface.TextWidth(caption_) + extra, surface.ClientHeight());
}

// ---------------------------------------------------------------- properties

// The end of most setters: the new look at once, then the change notice.
HRESULT BtnCob::RedrawAndReport(const wchar_t* property) {
    RedrawAll();
    ReportChanged(property);
    return S_OK;
}

HRESULT BtnCob::get_BackColor(OLE_COLOR* value) { return Table().Get(*this, L"BackColor", value); }
HRESULT BtnCob::put_BackColor(OLE_COLOR value) {
    backColor_ = value;
    return RedrawAndReport(L"BackColor");
}

HRESULT BtnCob::get_ButtonStyle(enumButtonStlyes* value) { return Table().Get(*this, L"ButtonStyle", value); }
HRESULT BtnCob::put_ButtonStyle(enumButtonStlyes value) {
    style_ = value;
    // Comes before the region and the redraw, so that both already work with the new style and its
    // defaults.
    ApplyStyleDefaults();
    if (Surface().Window()) {
        // RedrawAll sets the region only when the painter asks for it, so a change of style sets
        // it here itself.
        ApplyWindowRegion(Surface().Window(), style_, Surface().ClientWidth(), Surface().ClientHeight());
    }
    return RedrawAndReport(L"ButtonStyle");
}

HRESULT BtnCob::get_Caption(BSTR* value) { return Table().Get(*this, L"Caption", value); }
HRESULT BtnCob::put_Caption(BSTR value) {
    caption_ = comkit::Bstr::ToString(value);
    // The caption is kept and shown even when the form would not take its access key.
    const HRESULT keyed = RefreshAccessKey();
    const HRESULT shown = RedrawAndReport(L"Caption");
    return FAILED(keyed) ? keyed : shown;
}

HRESULT BtnCob::put_AutoSize(VARIANT_BOOL value) {
    // This acts once and stores nothing, so a later caption does not resize the button. A caption
    // 50 pixels wide gives a button of 80; put_AutoSize2 would give 58.
    if (value != VARIANT_FALSE) SizeToCaption(30);
    return S_OK;
}

HRESULT BtnCob::put_AutoSize2(VARIANT_BOOL value) {
    if (value != VARIANT_FALSE) SizeToCaption(8);
    return S_OK;
}

HRESULT BtnCob::get_CaptionAlign(enumCaptionAlign* value) { return Table().Get(*this, L"CaptionAlign", value); }
HRESULT BtnCob::put_CaptionAlign(enumCaptionAlign value) {
    captionAlign_ = value;
    return RedrawAndReport(L"CaptionAlign");
}

HRESULT BtnCob::get_CheckBoxMode(VARIANT_BOOL* value) { return Table().Get(*this, L"CheckBoxMode", value); }
HRESULT BtnCob::put_CheckBoxMode(VARIANT_BOOL value) {
    checkBoxMode_ = value != VARIANT_FALSE;
    // Without this the state last drawn would carry over into the plain button.
    if (!checkBoxMode_) drawState_ = eStateNormal;
    RedrawAll();
    ReportChanged(L"Value");
    ReportChanged(L"CheckBoxMode");
    return S_OK;
}

HRESULT BtnCob::get_Value(VARIANT_BOOL* value) { return Table().Get(*this, L"Value", value); }
HRESULT BtnCob::put_Value(VARIANT_BOOL value) {
    if (!checkBoxMode_) {
        // Outside toggle mode the value is not kept.
        drawState_ = eStateNormal;
        RedrawAll();
        return S_OK;
    }
    value_ = value != VARIANT_FALSE;
    if (!value_) drawState_ = eStateNormal;
    return RedrawAndReport(L"Value");
}

HRESULT BtnCob::get_Enabled(VARIANT_BOOL* value) { return Table().Get(*this, L"Enabled", value); }
HRESULT BtnCob::put_Enabled(VARIANT_BOOL value) {
    enabled_ = value != VARIANT_FALSE;
    // The surface keeps its own enabled state beside the field the painter sees, and the two must
    // agree.
    Surface().SetEnabled(enabled_);
    return RedrawAndReport(L"Enabled");
}

HRESULT BtnCob::get_Font(IFontDisp** value) { return Table().Get(*this, L"Font", value); }
HRESULT BtnCob::putref_Font(IFontDisp* value) {
    // Null is refused before anything changes, unlike the picture setters, where null removes the
    // picture.
    if (!value) return E_INVALIDARG;
    font_ = comkit::ComPtr<IFontDisp>(value);
    Surface().SetFont(font_.Get());
    return RedrawAndReport(L"Font");
}

HRESULT BtnCob::get_ForeColor(OLE_COLOR* value) { return Table().Get(*this, L"ForeColor", value); }
HRESULT BtnCob::put_ForeColor(OLE_COLOR value) {
    foreColor_ = value;
    // The surface must have the colour before the redraw, which ResizeHandling does together with
    // the size check and the region.
    Surface().SetForeColor(value);
    ResizeHandling();
    ReportChanged(L"ForeColor");
    return S_OK;
}

HRESULT BtnCob::get_hwnd(LONG* value) {
    // Window handles have 32 significant bits even in a 64-bit process, so a LONG can carry one.
    if (!value) return E_POINTER;
    *value = static_cast<LONG>(reinterpret_cast<LONG_PTR>(Surface().Window()));
    return S_OK;
}

HRESULT BtnCob::get_MaskColor(OLE_COLOR* value) { return Table().Get(*this, L"MaskColor", value); }
HRESULT BtnCob::put_MaskColor(OLE_COLOR value) {
    maskColor_ = value;
    return RedrawAndReport(L"MaskColor");
}

HRESULT BtnCob::get_MouseIcon(IPictureDisp** value) { return Table().Get(*this, L"MouseIcon", value); }
HRESULT BtnCob::putref_MouseIcon(IPictureDisp* value) {
    mouseIcon_ = comkit::ComPtr<IPictureDisp>(value);
    // Setting an icon overrides an earlier MousePointer with the custom pointer, and removing the
    // icon falls back to the default pointer.
    mousePointer_ = value ? kPointerCustom : kPointerDefault;
    ApplyCursor();
    ReportChanged(L"MouseIcon");
    return S_OK;
}

HRESULT BtnCob::get_MousePointer(LONG* value) { return Table().Get(*this, L"MousePointer", value); }
HRESULT BtnCob::put_MousePointer(LONG value) {
    // Larger values lose their upper bits: 70000 becomes 4464.
    mousePointer_ = static_cast<SHORT>(value);  // 16 bits on the window
    ApplyCursor();
    ReportChanged(L"MousePointer");
    return S_OK;
}

HRESULT BtnCob::get_Picture(IPictureDisp** value) { return Table().Get(*this, L"Picture", value); }
HRESULT BtnCob::putref_Picture(IPictureDisp* value) {
    picture_ = comkit::ComPtr<IPictureDisp>(value);
    if (!value) {
        ResizeHandling();
        return S_OK;
    }
    RedrawAll();
    ReportChanged(L"Picture");
    ReportChanged(L"MaskColor");
    return S_OK;
}

HRESULT BtnCob::get_PictureAlign(enumPictureAlign* value) { return Table().Get(*this, L"PictureAlign", value); }
HRESULT BtnCob::put_PictureAlign(enumPictureAlign value) {
    pictureAlign_ = value;
    // The alignment affects only a picture, so without one there is nothing to redraw.
    if (picture_) RedrawAll();
    ReportChanged(L"PictureAlign");
    return S_OK;
}

HRESULT BtnCob::get_ShowFocusRect(VARIANT_BOOL* value) { return Table().Get(*this, L"ShowFocusRect", value); }
HRESULT BtnCob::put_ShowFocusRect(VARIANT_BOOL value) {
    // No redraw follows, so the new setting shows the next time the button is drawn.
    showFocusRect_ = value != VARIANT_FALSE;
    ReportChanged(L"ShowFocusRect");
    return S_OK;
}

// The row is found by its stored key, so this odd spelling must stay as it is in the table;
// correcting it would also break the reading of saved forms.
HRESULT BtnCob::get_UseMaskColor(VARIANT_BOOL* value) { return Table().Get(*this, L"UseMaskCOlor", value); }
HRESULT BtnCob::put_UseMaskColor(VARIANT_BOOL value) {
    useMaskColor_ = value != VARIANT_FALSE;
    if (picture_) RedrawAll();
    // The stored key is spelled "UseMaskCOlor"; the notice names the property.
    ReportChanged(L"UseMaskColor");
    return S_OK;
}

}  // namespace orbrin

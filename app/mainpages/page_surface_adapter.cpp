/*
 * Carries out the page painters' requests on the real window. A control call goes through Find,
 * which turns a name and index into a Target with one pointer filled, and the method then takes
 * the branch for that kind: hosted control, label, picture box, list or report box. Texts,
 * settings and scan data come from the replaceable functions in sources_, most of which have a
 * neutral answer when unset. A control that is not found, or a property, method or drawing call
 * that fails, becomes a PaintFailure that ends the paint.
 */
#include "app/mainpages/page_surface_adapter.h"

#include "app/core/config/mod_config.h"
#include "app/core/interproc/scan_session.h"
#include "app/core/lang/mod_lang.h"
#include "app/core/reports/mod_reports.h"
#include "app/core/shared/app_resource_bag.h"
#include "app/core/shared/mod_shared.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/font_object.h"
#include "libs/forms/twips.h"

#include <olectl.h>

#include <string>

namespace veltrane::app::pages {

namespace {

// Exception messages are narrow strings, so each character outside ASCII becomes a question mark;
// the result serves messages only, never a lookup.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

// Names an array element with its index and a single control without: "no control" for CmdMain 2
// reads "no control CmdMain(2)".
[[noreturn]] void Fail(ControlRef control, const char* what) {
    std::string message = std::string(what) + " " + Narrow(control.name);
    if (control.index >= 0) message += "(" + std::to_string(control.index) + ")";
    throw PaintFailure(message);
}

// Hosted controls report their place in twips while the painters reckon in pixels; the other kinds
// go through BoxOf.
Box BoxOfTwips(const RECT& twips) {
    const forms::Placement p = forms::PlacementOfTwips(twips);
    return {p.left, p.top, p.width, p.height};
}

// A RECT holds edges and a Box holds a size: left 10 and right 110 become left 10 and width 100.
Box BoxOf(const RECT& pixels) {
    return {static_cast<double>(pixels.left), static_cast<double>(pixels.top),
            static_cast<double>(pixels.right - pixels.left), static_cast<double>(pixels.bottom - pixels.top)};
}

// The drawing call takes the device context as a 32-bit LONG. Windows handles carry only 32
// significant bits, so the narrowing loses nothing in a 64-bit build.
LONG HandleOf(HDC dc) { return static_cast<LONG>(reinterpret_cast<INT_PTR>(dc)); }

}  // namespace

// Only the list and the report box are handled through their window handle. Null stands for the
// other kinds, and callers use it to choose their branch.
HWND FrmMainSurface::WindowOf(const Target& t) {
    if (t.list) return t.list->Window();
    return t.textBox ? t.textBox->Window() : nullptr;
}

// Binds the sources to the program's own state. The functions capture nothing and read that state
// at each call, so a paint sees the present values. showScanStatus and scanReport are not set
// here: until they are, ShowScanStatus does nothing and BuildScanReport throws.
PageSources ProgramPageSources() {
    PageSources s;
    s.text = [](const std::wstring& key) { return Lang().GetText(key); };
    s.textPart = [](const std::wstring& key, int32_t piece) { return Lang().GetTextPart(key, piece); };
    s.monthAbbreviation = [](int32_t month) { return SystemMonthAbbreviation(month); };
    s.configRow = [](const std::wstring& key) { return Config().GetConfig(key); };
    s.pendingThreats = [] { return Config().PendingThreatCount(); };
    s.settings = [] {
        const Settings& c = Config().settings();
        // These five values go in by position and share one type, so they must follow the order of
        // the first fields of PageSettings; a reordering there would swap settings without a
        // compile error.
        PageSettings p{c.CfgRTProtection, c.CfgFullScanRun, c.CfgScanPowerScan, c.CfgScanAutoClean,
                       c.CfgScanQuarantine};
        p.appAutoLaunch = c.CfgAppAutoLaunch;
        p.warningMsgs = c.CfgWarningMsgs;
        p.appSounds = c.CfgAppSounds;
        p.appEffects = c.CfgAppEffects;
        p.parentalControl = c.CfgParentalControl;
        p.adBlocker = c.CfgAdBlocker;
        p.updateMode = c.CfgUpdateMode;
        p.language = c.CfgLanguage;
        // The pages get just the number of entries of each location list, not the entries.
        p.prioLocations = c.PrioLocList.count;
        p.exclLocations = c.ExclLocList.count;
        p.pushMsgs = c.CfgPushMsgs;
        p.htiProgram = c.CfgHTIProgram;
        return p;
    };
    s.refreshSettings = [] { Config().RefreshSettings(); };
    s.languageName = [](int32_t n) { return Lang().GetLanguageName(n); };
    s.languageCount = [] { return Lang().LanguageCount(); };
    // The return type must be spelled out: a plain lambda would return a copy, and the reference
    // that Scan hands on would dangle.
    s.scan = []() -> const ScanParams& { return CurrentScan().params; };
    s.now = [] { return app::Now(); };
    s.picture = [](LONG id) {
        comkit::ComPtr<IUnknown> picture;
        // A picture that cannot be loaded comes back as a null pointer, which DrawBoxPicture turns
        // into a PaintFailure.
        if (FAILED(GetAppPicture(id, picture))) return comkit::ComPtr<IUnknown>();
        return picture;
    };
    return s;
}

// The fixed names are tried first and ignore the index; then come hosted controls, then labels.
// The pointers are looked up afresh for each call and not kept. Since Find throws when nothing
// matches, callers may take the last kind left in their chain as present without a null test.
FrmMainSurface::Target FrmMainSurface::Find(ControlRef control) {
    const std::wstring name = control.name;
    if (name == L"PicInDraw") return {nullptr, nullptr, &form_.PicInDraw()};
    // Picture box names count from 1 but the form's array counts from 0, so PicBox2 is element 1
    // and PicBox3 element 2.
    if (name == L"PicBox") return {nullptr, nullptr, &form_.PicBox(0)};
    if (name == L"PicBox2") return {nullptr, nullptr, &form_.PicBox(1)};
    if (name == L"PicBox3") return {nullptr, nullptr, &form_.PicBox(2)};
    if (name == L"LVProcesses") return {nullptr, nullptr, nullptr, &form_.LVProcesses()};
    if (name == L"TxtProcesses") return {nullptr, nullptr, nullptr, nullptr, &form_.TxtProcesses()};
    if (forms::HostedControl* found = form_.Ctl(name, control.index)) return {found, nullptr, nullptr};
    // Labels are single controls: a reference with an index of 0 or more never falls back to a
    // label of the same name.
    if (control.index < 0)
        if (forms::Label* label = form_.Lab(name)) return {nullptr, label, nullptr};
    Fail(control, "no control");
}

bool FrmMainSurface::Visible(ControlRef control) {
    const Target t = Find(control);
    if (t.control) return t.control->Visible();
    // IsWindowVisible also answers false while a parent window is hidden, even if the list or
    // report box itself is set to be shown.
    if (HWND window = WindowOf(t)) return IsWindowVisible(window) != FALSE;
    return t.label ? t.label->Visible() : t.box->Visible();
}

void FrmMainSurface::SetVisible(ControlRef control, bool visible) {
    const Target t = Find(control);
    // Only showing touches the style and the stacking order, and it does so before the window
    // appears; hiding leaves both as they are.
    if (HWND window = WindowOf(t); window && visible) {
        // The list and the report box lie under the page's buttons and leave
        // them uncovered: the raw data's link stands on the box's corner.
        SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | WS_CLIPSIBLINGS);
        // SWP_NOMOVE and SWP_NOSIZE make the four zeros count for nothing, SWP_NOACTIVATE leaves
        // the activation alone, and SWP_FRAMECHANGED makes the window take up the style just
        // written.
        SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    if (t.control)
        t.control->SetVisible(visible);
    else if (t.list)
        t.list->SetVisible(visible);
    else if (t.textBox)
        t.textBox->SetVisible(visible);
    else if (t.label)
        t.label->SetVisible(visible);
    else
        t.box->SetVisible(visible);
}

Box FrmMainSurface::Place(ControlRef control) {
    const Target t = Find(control);
    if (t.control) return BoxOfTwips(t.control->Placement());
    if (HWND window = WindowOf(t)) {
        RECT place{};
        GetWindowRect(window, &place);
        // GetWindowRect answers in screen coordinates. Mapping the RECT as two points brings both
        // corners into the parent's client area, the coordinates that Place promises.
        MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
        return BoxOf(place);
    }
    return BoxOf(t.label ? t.label->Place() : t.box->Place());
}

// Reads the present size and writes it back with the new position, so a hosted control's size
// passes through the pixel rounding of MoveSize as well.
void FrmMainSurface::Move(ControlRef control, double left, double top) {
    const Box now = Place(control);
    MoveSize(control, {left, top, now.width, now.height});
}

void FrmMainSurface::MoveSize(ControlRef control, const Box& place) {
    const Target t = Find(control);
    const forms::Placement p{place.left, place.top, place.width, place.height};
    if (t.control) {
        // The place is rounded to whole pixels before the change to twips, so a hosted control
        // never starts or ends on a fraction of a pixel.
        const RECT r = forms::Rounded(p);
        t.control->Move(forms::PixelsToTwipsX(r.left), forms::PixelsToTwipsY(r.top),
                        forms::PixelsToTwipsX(r.right - r.left), forms::PixelsToTwipsY(r.bottom - r.top));
    } else if (t.list) {
        t.list->Move(p);
    } else if (t.textBox) {
        t.textBox->Move(p);
    } else if (t.label) {
        t.label->Move(p);
    } else {
        t.box->Move(p);
    }
}

// Only hosted controls have settable properties by name. For the other kinds the Set methods must
// pick out the properties they support first; whatever reaches this point for them fails. The
// VARIANT is not cleared here, so its contents stay the caller's.
void FrmMainSurface::Put(ControlRef control, const wchar_t* property, VARIANT value) {
    const Target t = Find(control);
    if (!t.control) Fail(control, "no property bag on");
    const HRESULT hr = t.control->Put(property, value);
    if (FAILED(hr)) Fail(control, ("cannot set " + Narrow(property) + " of").c_str());
}

void FrmMainSurface::SetText(ControlRef control, const wchar_t* property, const std::wstring& value) {
    const Target t = Find(control);
    if (t.label && std::wstring(property) == L"Caption") {
        t.label->SetCaption(value);
        return;
    }
    if (t.textBox && std::wstring(property) == L"Text") {
        t.textBox->SetText(value);
        return;
    }
    // text holds the BSTR until Put has returned, so the pointer in the VARIANT stays valid for
    // the whole call.
    comkit::Bstr text(value);
    Put(control, property, comkit::TextValue(text.Get()));
}

// Besides the properties of hosted controls this knows two special cases, a label's ForeColor and
// the list's FontSize; any other number for those kinds ends in a PaintFailure.
void FrmMainSurface::SetNumber(ControlRef control, const wchar_t* property, int32_t value) {
    const Target t = Find(control);
    if (t.label && std::wstring(property) == L"ForeColor") {
        t.label->SetForeColor(static_cast<COLORREF>(value));
        return;
    }
    if (t.list && std::wstring(property) == L"FontSize") {
        // A size change builds a whole new Segoe UI font, so the list does not keep another face
        // set before.
        t.list->SetFont(forms::MakeFont(L"Segoe UI", value));
        return;
    }
    Put(control, property, comkit::LongValue(value));
}

void FrmMainSurface::SetFlag(ControlRef control, const wchar_t* property, bool value) {
    const Target t = Find(control);
    if (t.textBox && std::wstring(property) == L"Locked") {
        // A read-only edit box refuses typing but still lets the user select, copy and scroll, and
        // the program can still replace its text.
        SendMessageW(t.textBox->Window(), EM_SETREADONLY, value, 0);
        return;
    }
    Put(control, property, comkit::BoolValue(value));
}

// Clears, draws, then refreshes; a missing canvas or picture, or a failed drawing, throws before
// the refresh. alpha is cut to one byte, so it must lie from 0 to 255: 256 would arrive as 0,
// fully transparent.
void FrmMainSurface::DrawBoxPicture(ControlRef box, int32_t pictureId, int32_t alpha, int32_t angle) {
    const Target t = Find(box);
    if (!t.box) Fail(box, "no picture box");
    t.box->Cls();
    _PaintCanvas* canvas = form_.Canvas();
    comkit::ComPtr<IUnknown> picture = sources_.picture ? sources_.picture(pictureId) : comkit::ComPtr<IUnknown>();
    if (!canvas || !picture) Fail(box, "no picture for");
    LONG drawn = 0;
    if (FAILED(canvas->DrawPicture(picture.Get(), HandleOf(t.box->Dc()), 0, 0, t.box->ScaleWidth(),
                                   t.box->ScaleHeight(), static_cast<unsigned char>(alpha), angle, &drawn)))
        Fail(box, "cannot draw on");
    t.box->Refresh();
}

std::wstring FrmMainSurface::GetText(ControlRef control, const wchar_t* property) {
    const Target t = Find(control);
    if (t.label && std::wstring(property) == L"Caption") return t.label->Caption();
    if (t.textBox && std::wstring(property) == L"Text") return t.textBox->Text();
    if (!t.control) Fail(control, "no property bag on");
    VARIANT value;
    VariantInit(&value);
    // The value is converted in place, so a numeric property can be read as text too.
    if (FAILED(t.control->Get(property, &value)) || FAILED(VariantChangeType(&value, &value, 0, VT_BSTR)))
        Fail(control, ("cannot read " + Narrow(property) + " of").c_str());
    // A null BSTR is a legal empty string, but a wstring cannot be built from a null pointer. The
    // copy must be made before VariantClear frees the BSTR.
    std::wstring text = value.bstrVal ? value.bstrVal : L"";
    VariantClear(&value);
    return text;
}

int32_t FrmMainSurface::GetNumber(ControlRef control, const wchar_t* property) {
    const Target t = Find(control);
    if (t.label && std::wstring(property) == L"ForeColor") return static_cast<int32_t>(t.label->ForeColor());
    if (!t.control) Fail(control, "no property bag on");
    VARIANT value;
    VariantInit(&value);
    // Text such as "12" reads as 12; a value that is no number, or is outside 32 bits such as
    // 3000000000, fails the conversion and so the paint.
    if (FAILED(t.control->Get(property, &value)) || FAILED(VariantChangeType(&value, &value, 0, VT_I4)))
        Fail(control, ("cannot read " + Narrow(property) + " of").c_str());
    const int32_t number = value.lVal;
    VariantClear(&value);
    return number;
}

void FrmMainSurface::Invoke(ControlRef control, const wchar_t* method, std::optional<int32_t> argument) {
    const Target t = Find(control);
    if (!t.control) Fail(control, "no methods on");
    // The test asks whether an argument was given, not whether it is nonzero: an argument of 0 is
    // still passed on.
    const HRESULT hr = argument ? comkit::LateCall(t.control->Object(), method, {comkit::LongValue(*argument)})
                                : comkit::LateCall(t.control->Object(), method, {});
    if (FAILED(hr)) Fail(control, ("cannot call " + Narrow(method) + " of").c_str());
}

void FrmMainSurface::ClearBox(ControlRef box) {
    const Target t = Find(box);
    if (!t.box) Fail(box, "no picture box");
    t.box->Cls();
    t.box->Refresh();
}

void FrmMainSurface::StartRotation() {
    _ElemMoveEffect* effect = form_.EffectObj();
    if (!effect) throw PaintFailure("no animation object");
    // The effect object takes its arguments by address, hence the named variables here and in
    // StartBounce. The flag must be VARIANT_TRUE, which is -1, not the Windows TRUE of 1.
    LONG interval = 20, step = 1, id = 0;
    VARIANT_BOOL increasing = VARIANT_TRUE;
    if (FAILED(effect->StartRotation(&interval, &step, &id, &increasing))) throw PaintFailure("rotation not started");
}

void FrmMainSurface::StartBounce() {
    _ElemMoveEffect* effect = form_.EffectObj();
    if (!effect) throw PaintFailure("no animation object");
    LONG interval = 20, step = 1, maximum = 90, wait = 10, start = 0;
    if (FAILED(effect->StartBnc(&interval, &step, &maximum, &wait, &start))) throw PaintFailure("pulse not started");
}

void FrmMainSurface::StartTaskbarProgress() {
    // The flag goes on even when there is no taskbar object, so it tells that progress was asked
    // for, not that the taskbar shows it.
    form_.taskbarProgressOn = true;
    if (_TaskBarObject* taskbar = form_.TaskbarObj()) {
        const LONG window = static_cast<LONG>(reinterpret_cast<INT_PTR>(form_.Window()));
        LONG done = 0;
        // The taskbar button is a nicety: a shell without one changes nothing on the page.
        (void)taskbar->SetProgressState(window, TB_NORMAL, &done);
        (void)taskbar->SetProgressValue(window, 0, 1000, &done);
    }
}

void FrmMainSurface::StartProgressTimer() {
    // The interval is set before the timer is enabled, so a stopped timer starts with 250 ms and
    // not with an older interval.
    form_.TimScanUpdate().SetInterval(250);
    form_.TimScanUpdate().SetEnabled(true);
}

void FrmMainSurface::ShowScanStatus() {
    if (sources_.showScanStatus) sources_.showScanStatus();
}

// The box starts at 0, 0, so its right() and bottom() equal the inner width and height;
// PicHeadOuter keeps the tab area's real position instead.
Box FrmMainSurface::PicHeadScale() {
    return {0, 0, static_cast<double>(form_.PicHead().ScaleWidth()), static_cast<double>(form_.PicHead().ScaleHeight())};
}

Box FrmMainSurface::PicHeadOuter() { return BoxOf(form_.PicHead().Place()); }

Box FrmMainSurface::FormScale() {
    return {0, 0, static_cast<double>(form_.ScaleWidth()), static_cast<double>(form_.ScaleHeight())};
}

int32_t FrmMainSurface::PaintFormText(const PageText& text) {
    LONG flags = text.flags;
    return form_.PaintFormText(text.text, text.fontName, text.fontSize, text.colour, text.anchor, text.top, text.x,
                               flags);
}

double FrmMainSurface::TextWidth(bool onPicHead, const std::wstring& text) {
    return onPicHead ? form_.PicHead().TextWidth(text) : form_.TextWidth(text);
}

void FrmMainSurface::SetBold(bool onPicHead, bool bold) {
    IFontDisp* font = onPicHead ? form_.PicHead().Font() : form_.Font();
    // A surface without a font, or a font that refuses the weight, is passed over in silence: the
    // text then keeps the weight it has and the paint goes on.
    if (!font) return;
    (void)comkit::LatePut(font, L"Bold", comkit::BoolValue(bold));
}

// Without a text source the key itself is shown, which keeps captions from being blank; a missing
// text part comes back empty instead.
std::wstring FrmMainSurface::Text(const std::wstring& key) { return sources_.text ? sources_.text(key) : key; }
std::wstring FrmMainSurface::TextPart(const std::wstring& key, int32_t piece) {
    return sources_.textPart ? sources_.textPart(key, piece) : std::wstring();
}
std::wstring FrmMainSurface::MonthAbbreviation(int32_t month) {
    return sources_.monthAbbreviation ? sources_.monthAbbreviation(month) : std::wstring();
}
std::wstring FrmMainSurface::ConfigRow(const std::wstring& key) {
    return sources_.configRow ? sources_.configRow(key) : std::wstring();
}
// An unset source answers nothing rather than 0, because 0 would claim that the queue was read and
// is empty.
std::optional<int32_t> FrmMainSurface::PendingThreats() {
    return sources_.pendingThreats ? sources_.pendingThreats() : std::nullopt;
}
PageSettings FrmMainSurface::Settings() { return sources_.settings ? sources_.settings() : PageSettings{}; }
void FrmMainSurface::RefreshSettings() {
    if (sources_.refreshSettings) sources_.refreshSettings();
}
std::wstring FrmMainSurface::LanguageName(int32_t n) {
    return sources_.languageName ? sources_.languageName(n) : std::wstring();
}
int32_t FrmMainSurface::LanguageCount() { return sources_.languageCount ? sources_.languageCount() : 0; }
// noScan_ is a member because a reference is returned: a temporary would be gone before the caller
// could read it.
const ScanParams& FrmMainSurface::Scan() { return sources_.scan ? sources_.scan() : noScan_; }
double FrmMainSurface::Now() { return sources_.now ? sources_.now() : 0; }
std::wstring FrmMainSurface::BuildScanReport() {
    // There is no neutral answer here: an empty string would pass for a finished report, so the
    // paint stops instead.
    if (!sources_.scanReport) throw PaintFailure("no scan report");
    return sources_.scanReport();
}

}  // namespace veltrane::app::pages

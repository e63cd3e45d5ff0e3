// A window of drawn controls in their looks, for screenshots. Without an
// argument: StdButtons normal, hover, pressed, disabled, with picture and
// band, auto-sized. With a page name: "caption" (caption buttons and the
// caption-bar box), "bars" (the five bar types at several values and the
// horizontal box), "text" (text boxes at rest, focused, disabled, several
// lines), "scroll" (scroll bars normal, hover, pressed, disabled), "checks"
// (check boxes and switches on, off, disabled), "tiles" (picture tiles and
// flat picture buttons in every look), "page" (a container page of controls
// and drawn text in a viewport, scrolled by the wheel). Each page
// shows one hover: the cursor rests on one control. Registers the drawing
// libraries of the staged program folder for as long as it runs and closes
// itself after a while (or at once with WM_CLOSE).
#include "libs/forms/form.h"
#include "libs/forms/font_object.h"
#include "libs/win32/message_pump.h"
#include "libs/forms/twips.h"

#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

class Registration {
public:
    explicit Registration(const std::filesystem::path& dll) : module_(LoadLibraryW(dll.c_str())) {
        if (auto entry = Entry("DllRegisterServer")) registered_ = SUCCEEDED(entry());
    }
    ~Registration() {
        if (auto entry = Entry("DllUnregisterServer"); entry && registered_) entry();
        if (module_) FreeLibrary(module_);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    bool ok() const { return registered_; }

private:
    using EntryPoint = HRESULT(STDAPICALLTYPE*)();
    EntryPoint Entry(const char* name) const {
        return module_ ? reinterpret_cast<EntryPoint>(GetProcAddress(module_, name)) : nullptr;
    }
    HMODULE module_;
    bool registered_ = false;
};

class GalleryForm final : public forms::Form {
public:
    // What a page does with its controls' events.
    std::function<void(forms::HostedControl&, DISPID, DISPPARAMS&)> onEvent;
    void ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS& arguments) override {
        if (onEvent) onEvent(control, event, arguments);
    }

protected:
    const wchar_t* ClassName() const override { return L"VeltraneButtonGallery"; }
};

std::filesystem::path ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    // <build>/testbin/this.exe -> <build>/Veltrane
    return std::filesystem::path(path).parent_path().parent_path() / L"Veltrane";
}

void PutText(forms::HostedControl* control, const wchar_t* property, const wchar_t* text) {
    comkit::Bstr value(text);
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = value.Get();
    control->Put(property, v);
}

void PutLong(forms::HostedControl* control, const wchar_t* property, LONG value) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    control->Put(property, v);
}

void PutBool(forms::HostedControl* control, const wchar_t* property, bool value) {
    VARIANT v;
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    control->Put(property, v);
}

RECT Twips(int x, int y, int width, int height) {
    return {forms::PixelsToTwipsX(x), forms::PixelsToTwipsY(y), forms::PixelsToTwipsX(width),
            forms::PixelsToTwipsY(height)};
}

// The cursor rests on the control's point (x, y), which it then hears moving.
void Hover(forms::HostedControl* control, int x, int y) {
    if (!control) return;
    RECT r{};
    GetWindowRect(control->Window(), &r);
    SetCursorPos(r.left + x, r.top + y);
    SendMessageW(control->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    // The platform's own move arrives later: let it land before anything
    // captures the mouse.
    veltrane::win32::WaitWithMessages(300);
}

void Press(forms::HostedControl* control, int x, int y) {
    if (control) SendMessageW(control->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

// Draws a label onto the form's surface.
void Label(GalleryForm& form, int x, int y, const wchar_t* text) {
    HGDIOBJ previous = SelectObject(form.Dc(), forms::GdiFontOf(form.Font()));
    SetBkMode(form.Dc(), TRANSPARENT);
    TextOutW(form.Dc(), x, y, text, static_cast<int>(wcslen(text)));
    SelectObject(form.Dc(), previous);
}

// Caption buttons: picture and caption, normal, hover, pressed, disabled;
// the caption-bar box full and close-only.
void CaptionPage(GalleryForm& form) {
    const wchar_t* looks[] = {L"normal", L"hover", L"pressed", L"disabled"};
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 4; ++i) {
            forms::HostedControl* button = form.AddControl(L"CControls.StdControlButton", L"BtnDemo", row * 4 + i,
                                                           Twips(110 + i * 90, 20 + row * 40, row ? 70 : 32, 25));
            if (!button) continue;
            PutLong(button, L"DrawColor", static_cast<LONG>(RGB(243, 243, 243)));
            PutBool(button, L"ButtonActive", row == 0);
            PutLong(button, L"ButtonIcon", 39 + i % 3);
            PutText(button, L"Caption", L"Close");
            PutLong(button, L"TextAlign", 1);
            PutBool(button, L"Enabled", i != 3);
        }
    }
    for (int i = 0; i < 4; ++i) Label(form, 110 + i * 90, 90, looks[i]);
    Label(form, 20, 24, L"picture");
    Label(form, 20, 64, L"caption");
    form.AddControl(L"CControls.ControlBox", L"CBoxFull", forms::Form::kNoIndex, Twips(110, 130, 96, 25));
    if (forms::HostedControl* closeOnly =
            form.AddControl(L"CControls.ControlBox", L"CBoxClose", forms::Form::kNoIndex, Twips(300, 130, 32, 25)))
        PutBool(closeOnly, L"CloseOnly", true);
    Label(form, 20, 134, L"box");
    form.Refresh();
    Hover(form.Control(L"BtnDemo", 1), 16, 12);
    Press(form.Control(L"BtnDemo", 2), 10, 10);
    Press(form.Control(L"BtnDemo", 6), 10, 10);
}

// The five bar types at several values, and the horizontal box.
void BarsPage(GalleryForm& form) {
    const wchar_t* names[] = {L"GreenBar", L"RedBar", L"YellowBar", L"BlackBar", L"BlueBar"};
    const LONG values[] = {0, 33, 76, 100};
    for (int type = 0; type < 5; ++type) {
        Label(form, 20, 20 + type * 28, names[type]);
        for (int v = 0; v < 4; ++v) {
            forms::HostedControl* bar = form.AddControl(L"CControls.StdProgessBar", L"ProgrDemo", type * 4 + v,
                                                        Twips(110 + v * 165, 22 + type * 28, 153, 14));
            if (!bar) continue;
            comkit::LateCall(bar->Object(), L"SetBackColorEx", {comkit::LongValue(static_cast<LONG>(RGB(243, 243, 243)))});
            PutLong(bar, L"BarType", type);
            PutLong(bar, L"Value", values[v]);
        }
    }
    for (int v = 0; v < 4; ++v) {
        const std::wstring text = std::to_wstring(values[v]) + L"%";
        Label(form, 110 + v * 165, 160, text.c_str());
    }
    Label(form, 20, 196, L"StdHScroll");
    form.AddControl(L"CControls.StdHScroll", L"HScrollDemo", forms::Form::kNoIndex, Twips(110, 190, 622, 42));
    form.Refresh();
}

// Text boxes at rest, focused, disabled, and one of several lines.
void TextPage(GalleryForm& form) {
    struct Box {
        const wchar_t* progId;
        const wchar_t* label;
        const wchar_t* text;
        int y, height;
        bool enabled;
    };
    const Box boxes[] = {
        {L"CControls.StdText", L"at rest", L"*.exe; *.dll; *.scr", 20, 28, true},
        {L"CControls.StdText", L"focused", L"C:\\Users\\Public", 60, 28, true},
        {L"CControls.StdText", L"disabled", L"1024", 100, 28, false},
        {L"CControls.StdMultilineText", L"several lines", L"First line\r\nSecond line\r\nThird line", 140, 60, true},
    };
    int index = 0;
    for (const Box& b : boxes) {
        Label(form, 20, b.y + 6, b.label);
        forms::HostedControl* box =
            form.AddControl(b.progId, L"TxtDemo", index++, Twips(130, b.y, 260, b.height));
        if (!box) continue;
        std::wstring text = b.text;
        for (size_t at; (at = text.find(L"\\r\\n")) != std::wstring::npos;) text.replace(at, 4, L"\r\n");
        PutText(box, L"Text", text.c_str());
        PutBool(box, L"Enabled", b.enabled);
    }
    form.Refresh();
    if (forms::HostedControl* focused = form.Control(L"TxtDemo", 1)) SetFocus(focused->Window());
}

// Scroll bars: normal, hover, pressed, disabled.
void ScrollPage(GalleryForm& form) {
    const wchar_t* looks[] = {L"normal", L"hover", L"pressed", L"disabled"};
    for (int i = 0; i < 4; ++i) {
        forms::HostedControl* bar =
            form.AddControl(L"CControls.StdVScroll", L"VScrollDemo", i, Twips(40 + i * 90, 20, 16, 200));
        if (!bar) continue;
        PutLong(bar, L"Value", 20 + i * 20);
        PutBool(bar, L"Enabled", i != 3);
        Label(form, 30 + i * 90, 230, looks[i]);
    }
    form.Refresh();
    // The thumb top is 3 + value / 100 x 114: hover and press inside it. The
    // press comes last: the pressed bar captures the mouse and would follow
    // the cursor to the other bar.
    Hover(form.Control(L"VScrollDemo", 1), 8, 3 + 46 + 40);
    Press(form.Control(L"VScrollDemo", 2), 8, 3 + 68 + 40);
}

// Check boxes and switches: on, off, disabled on and off.
void ChecksPage(GalleryForm& form) {
    const wchar_t* looks[] = {L"on", L"off", L"disabled on", L"disabled off"};
    for (int i = 0; i < 4; ++i) {
        forms::HostedControl* box = form.AddControl(L"CControls.StdCheckBox", L"ChBox", i, Twips(30 + i * 100, 20, 30, 30));
        forms::HostedControl* toggle =
            form.AddControl(L"CControls.RadioButton", L"RadSett", i, Twips(15 + i * 100, 70, 60, 27));
        for (forms::HostedControl* control : {box, toggle}) {
            if (!control) continue;
            PutBool(control, L"Value", i % 2 == 0);
            PutBool(control, L"Enabled", i < 2);
        }
        Label(form, 10 + i * 100, 110, looks[i]);
    }
    form.Refresh();
}

// Picture tiles: at rest, hover, pressed, selected, disabled, without
// picture; the flat buttons at rest, hover, pressed and disabled.
void TilesPage(GalleryForm& form) {
    const wchar_t* looks[] = {L"At rest", L"Hover", L"Pressed", L"Selected", L"Disabled", L"No picture"};
    for (int i = 0; i < 6; ++i) {
        forms::HostedControl* tile = form.AddControl(L"CControls.StdBoxCtrl", L"TabEx", i, Twips(10 + i * 130, 10, 120, 150));
        if (!tile) continue;
        PutText(tile, L"Caption", looks[i]);
        PutLong(tile, L"TextAlign", 1);
        PutLong(tile, L"ButtonIcon", 21 + i);
        PutLong(tile, L"ButtonIcon2", 21 + i);
        PutLong(tile, L"ButtonIcon3", 21 + i);
        PutBool(tile, L"ButtonActive", i != 5);
        PutBool(tile, L"DrawIconBack", i == 3);
        PutBool(tile, L"Enabled", i != 4);
        BYTE bytes[12] = {250, 250, 250, 235, 244, 255, 214, 230, 250, 226, 244, 222};
        VARIANT arguments[12];
        for (int b = 0; b < 12; ++b) {
            arguments[b].vt = VT_UI1 | VT_BYREF;
            arguments[b].pbVal = &bytes[b];
        }
        comkit::LateCall(tile->Object(), L"SetColorsEx",
                         {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5],
                          arguments[6], arguments[7], arguments[8], arguments[9], arguments[10], arguments[11]});
        comkit::LateCall(tile->Object(), L"ForceDraw", {});
    }
    const wchar_t* flatLooks[] = {L"Flat", L"Flat hover", L"Flat pressed", L"Flat disabled"};
    for (int i = 0; i < 4; ++i) {
        forms::HostedControl* flat =
            form.AddControl(L"CControls.StdOptCtrl", L"OptBtnSet", i, Twips(10 + i * 160, 175, 150, 170));
        if (!flat) continue;
        PutText(flat, L"Caption", flatLooks[i]);
        PutLong(flat, L"TextAlign", 1);
        PutLong(flat, L"ButtonIcon", 30 + i);
        PutLong(flat, L"ButtonIcon2", 30 + i);
        PutLong(flat, L"ButtonIcon3", 30 + i);
        PutBool(flat, L"ButtonActive", true);
        PutBool(flat, L"DrawIconBack", i == 3);
        PutBool(flat, L"Enabled", i != 3);
        comkit::LateCall(flat->Object(), L"ForceDraw", {});
    }
    form.Refresh();
    Hover(form.Control(L"OptBtnSet", 1), 70, 60);
    Hover(form.Control(L"TabEx", 1), 60, 60);
    if (forms::HostedControl* flat = form.Control(L"OptBtnSet", 2)) {
        SendMessageW(flat->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(70, 60));
    }
    Press(form.Control(L"TabEx", 2), 60, 60);
}

// A container page in a viewport: text drawn into its image once, switches,
// check boxes and a button placed on it, scrolled down by one wheel notch
// through the scroll bar beside it.
void ContainerPage(GalleryForm& form) {
    forms::HostedControl* viewport =
        form.AddControl(L"CControls.ContainerControl", L"Viewport", forms::Form::kNoIndex, Twips(20, 20, 340, 220));
    forms::HostedControl* bar =
        form.AddControl(L"CControls.StdVScroll", L"Bar", forms::Form::kNoIndex, Twips(365, 20, 16, 220));
    if (!viewport || !bar) return;
    forms::HostedControl* page = form.AddControl(L"CControls.ContainerControl", L"PageEx", forms::Form::kNoIndex,
                                                 Twips(0, 0, 340, 420), nullptr, viewport->Window());
    if (!page) return;
    PutLong(page, L"BackColor", static_cast<LONG>(RGB(255, 255, 255)));
    comkit::LateCall(page->Object(), L"ClsFrame", {});
    comkit::Variant dcValue;
    page->Get(L"DeviceContextHandl", &dcValue);
    HDC dc = reinterpret_cast<HDC>(static_cast<LONG_PTR>(dcValue.get().lVal));
    const wchar_t* rows[] = {L"Real-time protection", L"Scan archives", L"Show notifications", L"Quarantine threats",
                             L"Check for updates daily", L"Write a report"};
    for (int i = 0; i < 6; ++i) {
        TextOutW(dc, 80, 18 + i * 60, rows[i], static_cast<int>(wcslen(rows[i])));
        forms::HostedControl* child =
            form.AddControl(i % 2 ? L"CControls.StdCheckBox" : L"CControls.RadioButton", L"Option", i,
                            Twips(i % 2 ? 30 : 10, 10 + i * 60, 60, 30), nullptr, page->Window());
        if (!child) continue;
        PutBool(child, L"Value", i % 3 != 2);
        // Ambient values are the form's: the page's colour is the host's to give.
        PutLong(child, L"BackColor", static_cast<LONG>(RGB(255, 255, 255)));
    }
    if (forms::HostedControl* button = form.AddControl(L"CControls.StdButton", L"Apply", forms::Form::kNoIndex,
                                                       Twips(200, 370, 120, 34), nullptr, page->Window())) {
        PutText(button, L"Caption", L"Apply");
        PutLong(button, L"TextAlign", 1);
    }
    PutLong(bar, L"Max", 200);
    PutLong(bar, L"Value", 0);
    form.onEvent = [page, bar](forms::HostedControl& source, DISPID id, DISPPARAMS& arguments) {
        if (&source == page && id == 10) {  // ScrollEvent: a notch toward the user scrolls down
            LONG value = 0;
            comkit::Variant current;
            bar->Get(L"Value", &current);
            VariantChangeType(&current, &current, 0, VT_I4);
            value = current.get().lVal + (arguments.rgvarg[0].piVal && *arguments.rgvarg[0].piVal < 0 ? 32 : -32);
            PutLong(bar, L"Value", value < 0 ? 0 : value > 200 ? 200 : value);
        } else if (&source == bar && id == 9) {  // ValueChanged: the page's top follows
            const LONG top = *arguments.rgvarg[1].plVal;
            page->Move(0, -forms::PixelsToTwipsY(top), forms::PixelsToTwipsX(340), forms::PixelsToTwipsY(420));
        }
    };
    form.Refresh();
    SendMessageW(page->Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
}

// StdButtons: normal, hover, pressed, with picture and band, disabled, auto-sized.
void ButtonsPage(GalleryForm& form) {
    struct Button {
        const wchar_t* caption;
        int x, y, width, height;
        bool active, band, enabled;
        LONG icon;
        COLORREF draw;
    };
    const Button buttons[] = {
        {L"Normal", 20, 20, 160, 40, false, false, true, 1, 0},
        {L"Hover", 200, 20, 160, 40, false, false, true, 1, 0},
        {L"Pressed", 380, 20, 160, 40, false, false, true, 1, 0},
        {L"Scan now", 20, 90, 160, 44, true, true, true, 21, RGB(43, 123, 214)},
        {L"Settings", 200, 90, 160, 44, true, true, true, 23, RGB(35, 179, 28)},
        {L"Disabled", 380, 90, 160, 44, true, true, false, 32, RGB(217, 64, 64)},
        {L"OK", 20, 160, 100, 36, true, false, true, 1, 0},
        {L"An auto-sized button", 140, 160, 100, 36, false, false, true, 1, 0},
    };
    int index = 0;
    for (const Button& b : buttons) {
        forms::HostedControl* control =
            form.AddControl(L"CControls.StdButton", L"CmdDemo", index++, Twips(b.x, b.y, b.width, b.height));
        if (!control) {
            break;
        }
        PutText(control, L"Caption", b.caption);
        PutLong(control, L"BackColor", static_cast<LONG>(RGB(160, 160, 160)));
        PutLong(control, L"DrawColor", static_cast<LONG>(b.draw));
        PutLong(control, L"ButtonIcon", b.icon);
        PutBool(control, L"DrawIconBack", b.band);
        PutBool(control, L"ButtonActive", b.active);
        PutBool(control, L"Enabled", b.enabled);
        PutLong(control, L"TextAlign", 1);
    }
    if (forms::HostedControl* autoSized = form.Control(L"CmdDemo", 7)) PutBool(autoSized, L"AutoSize", true);
    form.Refresh();
    // The looks that need the mouse: hover under a resting cursor, a press held.
    if (forms::HostedControl* hover = form.Control(L"CmdDemo", 1)) {
        RECT r{};
        GetWindowRect(hover->Window(), &r);
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(hover->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(40, 20));
    }
    if (forms::HostedControl* pressed = form.Control(L"CmdDemo", 2)) {
        SendMessageW(pressed->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 20));
    }
}

// One page of controls, until closed (at most a minute); 4 for an unknown page.
int ShowPage(const std::wstring& page) {
    struct Page {
        const wchar_t* name;
        const wchar_t* title;
        int width, height;
        void (*build)(GalleryForm&);
    };
    const Page pages[] = {
        {L"", L"Veltrane buttons", 560, 250, &ButtonsPage},
        {L"caption", L"Veltrane caption buttons", 480, 175, &CaptionPage},
        {L"bars", L"Veltrane level bars", 790, 250, &BarsPage},
        {L"text", L"Veltrane text boxes", 420, 220, &TextPage},
        {L"scroll", L"Veltrane scroll bars", 400, 260, &ScrollPage},
        {L"checks", L"Veltrane check boxes and switches", 420, 140, &ChecksPage},
        {L"tiles", L"Veltrane picture tiles", 800, 360, &TilesPage},
        {L"page", L"Veltrane container page", 400, 260, &ContainerPage},
    };
    const Page* chosen = nullptr;
    for (const Page& p : pages) {
        if (page == p.name) chosen = &p;
    }
    if (!chosen) return 4;
    GalleryForm form;
    forms::FormOptions options;
    options.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (!form.Load(chosen->title, chosen->width, chosen->height, options)) return 2;
    form.SetBackColor(RGB(243, 243, 243));
    form.SetForeColor(RGB(40, 40, 40));
    form.SetFont(forms::MakeFont(L"Segoe UI", 9));
    SetWindowPos(form.Window(), nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    form.Show();
    SetForegroundWindow(form.Window());
    chosen->build(form);
    veltrane::win32::WaitUntil([&] { return !form.Loaded(); }, 60000);
    if (form.Loaded()) form.Unload();
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    const std::wstring page = arguments ? arguments : L"";
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int exitCode = 0;
    {
        const std::filesystem::path libraries = ProgramFolder() / L"Libraries";
        std::vector<std::unique_ptr<Registration>> registered;
        for (const wchar_t* dll : {L"Graph.dll", L"Mirrask.dll", L"Common.dll", L"Pallisk.dll"}) {
            registered.push_back(std::make_unique<Registration>(libraries / dll));
        }
        exitCode = ShowPage(page);
    }
    CoUninitialize();
    return exitCode;
}

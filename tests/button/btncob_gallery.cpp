// A window of BtnCob looks for screenshots, closed after a minute (or at
// once with WM_CLOSE):
//   btncob_gallery           the fifteen looks in every state (normal, over,
//                            down, toggled, disabled, focused, default), each
//                            cell drawn by the button's own drawing pass and
//                            cut by its window region;
//   btncob_gallery pictures  real buttons hosted on the form: the picture
//                            alignments by caption alignment, a disabled
//                            button's grey picture, a bitmap, an access key,
//                            the two looks the suite's windows use, toggled,
//                            default, focused, under the mouse and pressed.
#include "libs/button/button_look.h"
#include "libs/button/button_rules.h"
#include "libs/button/colour_math.h"
#include "libs/button/style_painters.h"
#include "libs/button/window_region.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/font_object.h"
#include "libs/forms/form.h"
#include "libs/forms/twips.h"
#include "libs/win32/message_pump.h"
#include "libs/win32/scoped_handles.h"
#include "tests/common/com_test_support.h"

#include <windows.h>
#include <olectl.h>

#include <string>

namespace {

using veltrane::win32::ScopedGdiObject;
using veltrane::win32::ScopedMemoryDc;
using veltrane::win32::ScopedSelection;

// Shows BtnCob looks on one form, which stays up until it is closed or a minute has passed. The
// command line picks the page. The looks page creates no controls: it calls the drawing code for
// each style and state and copies the cells onto the form. The pictures page hosts real controls,
// sets them up through late-bound properties, then puts focus, a key press and the mouse cursor on
// some of them. Both pages place everything on fixed pixel grids that have to fit the form size
// chosen in wWinMain.
class GalleryForm final : public forms::Form {
protected:
    const wchar_t* ClassName() const override { return L"VeltraneBtnCobGallery"; }
};

constexpr COLORREF kFormBack = RGB(236, 233, 216);

// Draws straight on the form's device context; the transparent mode lets the form's colour show
// between the letters.
void Label(GalleryForm& form, int x, int y, const std::wstring& text) {
    ScopedSelection font(form.Dc(), forms::GdiFontOf(form.Font()));
    SetBkMode(form.Dc(), TRANSPARENT);
    SetTextColor(form.Dc(), RGB(40, 40, 40));
    TextOutW(form.Dc(), x, y, text.c_str(), static_cast<int>(text.size()));
}

// Indexed by style number, so the order must follow the style values and each style below
// kStyleCount needs a name.
const wchar_t* kStyleNames[] = {L"eStandard",      L"eFlat",         L"eClassicGradient", L"eSoftToolbar",
                                L"eGlassBlue",     L"eShadowOffset", L"eSplitGradient",   L"eRibbonOrange",
                                L"eBlueToolbar",   L"eFlatBlueToolbar", L"eGelButton",    L"e3DHover",
                                L"eFlatHover",     L"eVector",       L"ePlastic"};
// Indexed by the state number that DrawCell tests for, from 0 for normal to 6 for default.
const wchar_t* kStateNames[] = {L"normal", L"over", L"down", L"toggled", L"disabled", L"focused", L"default"};

// One cell: a fresh pass of the look in the state, cut by its region.
void DrawCell(GalleryForm& form, HFONT font, LONG style, int state, int x, int y, int width, int height) {
    const orbrin::StyleDefaults defaults = orbrin::StyleDefaultsOf(style);
    orbrin::ButtonLook look;
    look.style = style;
    // A style with no back colour of its own gets the system button face: the high bit marks a
    // system colour and the low byte, 15, is COLOR_BTNFACE.
    look.backColor = orbrin::ToRgb(defaults.backColor.value_or(0x8000000F));
    look.ambientBackColor = kFormBack;
    look.showFocusRect = true;
    look.formActive = true;
    look.drawState = state == 1 ? orbrin::eStateOver : state == 2 ? orbrin::eStateDown : orbrin::eStateNormal;
    // A pressed button also counts as having the mouse over it, so state 2 sets both flags.
    look.mouseIsOver = state == 1 || state == 2;
    look.mouseIsDown = state == 2;
    look.checkBoxMode = look.value = state == 3;
    look.enabled = state != 4;
    look.focused = state == 5;
    look.shownAsDefault = state == 6;
    orbrin::ButtonContent content;
    content.caption = L"&Scan";
    content.hasAccessKey = true;
    content.font = font;
    content.textColor = orbrin::ToRgb(defaults.foreColor);  // the window's text colour, also when disabled
    orbrin::SurfaceState surface;
    surface.background = kFormBack;

    ScopedMemoryDc cell(CreateCompatibleDC(form.Dc()));
    // Made from the form's context, because a new memory context holds a monochrome bitmap and
    // would give a monochrome one. The declaration order matters as well: the selection is undone
    // first, then the bitmap is deleted, then the context.
    ScopedGdiObject bitmap(CreateCompatibleBitmap(form.Dc(), width, height));
    ScopedSelection selected(cell.get(), bitmap.get());
    // Twice, as a shown button has been: the split gradient's focus rectangle
    // follows the caption frame of the pass before.
    const orbrin::ButtonLook asked = look;
    orbrin::RedrawAll(cell.get(), width, height, look, content, surface);
    // The second pass starts from the requested look again, while surface carries over what the
    // first pass left in it.
    look = asked;
    orbrin::RedrawAll(cell.get(), width, height, look, content, surface);
    ScopedGdiObject region = orbrin::BuildWindowRegion(style, width, height);
    // The region is built for a cell at 0, 0 and has to be moved to the cell's place on the form
    // before it can clip there.
    OffsetRgn(static_cast<HRGN>(region.get()), x, y);
    SelectClipRgn(form.Dc(), static_cast<HRGN>(region.get()));
    BitBlt(form.Dc(), x, y, width, height, cell.get(), 0, 0, SRCCOPY);
    // Lifts the clipping again; otherwise later labels and cells would be cut to this one.
    SelectClipRgn(form.Dc(), nullptr);
}

void LooksPage(GalleryForm& form) {
    // A negative height asks for the character height in pixels: 11 is 8 points at 96 dpi.
    ScopedGdiObject font(CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
    // The last column runs from 120 + 6 * 92 = 672 to 756 and the last row from 26 + 14 * 32 = 474
    // to 500, inside the 780 by 510 that wWinMain asks for. A new style or state needs a larger
    // form.
    constexpr int kLeft = 120, kTop = 26, kWidth = 84, kHeight = 26, kStepX = 92, kStepY = 32;
    for (int state = 0; state < 7; ++state) Label(form, kLeft + state * kStepX + 4, 6, kStateNames[state]);
    for (LONG style = 0; style < orbrin::kStyleCount; ++style) {
        Label(form, 8, kTop + style * kStepY + 6, kStyleNames[style]);
        for (int state = 0; state < 7; ++state) {
            DrawCell(form, static_cast<HFONT>(font.get()), style, state, kLeft + state * kStepX,
                     kTop + style * kStepY, kWidth, kHeight);
        }
    }
    form.Refresh();
}

// The RECT carries width and height in its right and bottom fields, not edges. At 96 dpi, 120, 26,
// 150, 58 gives 1800, 390, 2250, 870.
RECT Twips(int x, int y, int width, int height) {
    return {forms::PixelsToTwipsX(x), forms::PixelsToTwipsY(y), forms::PixelsToTwipsX(width),
            forms::PixelsToTwipsY(height)};
}

void PutText(forms::HostedControl* control, const wchar_t* property, const wchar_t* text) {
    comkit::Bstr value(text);
    control->Put(property, comkit::TextValue(value.Get()));
}

// A standard picture of a system icon (not owned: the system keeps it).
comkit::ComPtr<IPictureDisp> IconPicture(LPCWSTR icon) {
    PICTDESC description{};
    description.cbSizeofstruct = sizeof(description);
    description.picType = PICTYPE_ICON;
    description.icon.hicon = LoadIconW(nullptr, icon);
    comkit::ComPtr<IPictureDisp> picture;
    OleCreatePictureIndirect(&description, IID_IPictureDisp, FALSE, picture.PutVoid());
    return picture;
}

// A standard picture of a 16 x 16 bitmap in two colours, owned by the picture.
comkit::ComPtr<IPictureDisp> BitmapPicture() {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    ScopedMemoryDc dc(CreateCompatibleDC(screen));
    ReleaseDC(nullptr, screen);
    {
        // The inner block ends the selection before the bitmap is handed to the picture, since a
        // bitmap should not still be selected in a context when another owner takes it.
        ScopedSelection selected(dc.get(), bitmap);
        ScopedGdiObject green(CreateSolidBrush(RGB(40, 160, 60)));
        ScopedGdiObject white(CreateSolidBrush(RGB(255, 255, 255)));
        // FillRect leaves out the right and bottom edges, so the white square covers pixels 4 to
        // 11 and keeps a green border 4 pixels wide on each side.
        RECT all{0, 0, 16, 16}, inner{4, 4, 12, 12};
        FillRect(dc.get(), &all, static_cast<HBRUSH>(green.get()));
        FillRect(dc.get(), &inner, static_cast<HBRUSH>(white.get()));
    }
    PICTDESC description{};
    description.cbSizeofstruct = sizeof(description);
    description.picType = PICTYPE_BITMAP;
    description.bmp.hbitmap = bitmap;
    comkit::ComPtr<IPictureDisp> picture;
    // TRUE makes the picture delete the bitmap when it goes. If no picture was made, nothing has
    // taken the bitmap over and it is deleted here.
    if (FAILED(OleCreatePictureIndirect(&description, IID_IPictureDisp, TRUE, picture.PutVoid()))) DeleteObject(bitmap);
    return picture;
}

// All buttons share one name and are told apart by index, so callers must pass a new index each
// time. Returns null when the form could not add the control.
forms::HostedControl* AddButton(GalleryForm& form, int index, int x, int y, int width, int height, LONG style,
                                const wchar_t* caption) {
    forms::HostedControl* button =
        form.AddControl(L"MultiBtnCtrl.BtnCob", L"CmdDemo", index, Twips(x, y, width, height));
    if (!button) return nullptr;
    button->Put(L"ButtonStyle", comkit::LongValue(style));
    PutText(button, L"Caption", caption);
    return button;
}

void PicturesPage(GalleryForm& form) {
    const comkit::ComPtr<IPictureDisp> icon = IconPicture(IDI_INFORMATION);
    // The position in this list is the PictureAlign value set below, and likewise for CaptionAlign
    // in the next list.
    const wchar_t* pictureNames[] = {L"LeftEdge", L"LeftOfCaption", L"RightEdge", L"RightOfCaption", L"Center",
                                     L"TopEdge", L"TopOfCaption", L"BottomEdge", L"BottomOfCaption"};
    const wchar_t* captionNames[] = {L"ecLeftAlign", L"ecCenterAlign", L"ecRightAlign"};
    constexpr int kLeft = 120, kWidth = 150, kHeight = 58, kStepX = 160, kStepY = 64;
    int index = 0;
    for (int caption = 0; caption < 3; ++caption) Label(form, kLeft + caption * kStepX + 4, 6, captionNames[caption]);
    for (int picture = 0; picture < 9; ++picture) {
        Label(form, 8, 26 + picture * kStepY + 20, pictureNames[picture]);
        for (int caption = 0; caption < 3; ++caption) {
            // The index moves on even when a button could not be added, so the buttons after it
            // keep their numbers.
            forms::HostedControl* button = AddButton(form, index++, kLeft + caption * kStepX, 26 + picture * kStepY,
                                                     kWidth, kHeight, orbrin::eSoftToolbar, L"Caption");
            if (!button) continue;
            button->PutRef(L"Picture", icon.Get());
            button->Put(L"PictureAlign", comkit::LongValue(picture));
            button->Put(L"CaptionAlign", comkit::LongValue(caption));
        }
    }
    // The right column: a disabled button's grey picture, a bitmap, an access
    // key, and the suite's two looks.
    const int x = kLeft + 3 * kStepX + 20;
    if (forms::HostedControl* grey = AddButton(form, index++, x, 26, kWidth, kHeight, orbrin::eSoftToolbar, L"Disabled")) {
        grey->PutRef(L"Picture", icon.Get());
        grey->Put(L"Enabled", comkit::BoolValue(false));
    }
    if (forms::HostedControl* bitmap = AddButton(form, index++, x, 26 + kStepY, kWidth, kHeight, orbrin::eFlat, L"Bitmap")) {
        const comkit::ComPtr<IPictureDisp> picture = BitmapPicture();
        bitmap->PutRef(L"Picture", picture.Get());
        bitmap->Put(L"UseMaskColor", comkit::BoolValue(false));
    }
    // Two low buttons share this stretch: their tops are at 154 and 190 and the second ends at
    // 220, clear of the toggled one at 238.
    AddButton(form, index++, x, 26 + 2 * kStepY, kWidth, 30, orbrin::eSoftToolbar, L"&Scan now");
    AddButton(form, index++, x, 26 + 2 * kStepY + 36, kWidth, 30, orbrin::eVector, L"&Cancel");
    if (forms::HostedControl* toggled = AddButton(form, index++, x, 26 + 3 * kStepY + 20, kWidth, 30,
                                                  orbrin::eSoftToolbar, L"Toggled")) {
        // The mode goes on first, so that Value is set on a button already working as a toggle.
        toggled->Put(L"CheckBoxMode", comkit::BoolValue(true));
        toggled->Put(L"Value", comkit::BoolValue(true));
    }
    if (forms::HostedControl* standard = AddButton(form, index++, x, 26 + 4 * kStepY + 20, kWidth, 30,
                                                   orbrin::eStandard, L"Default")) {
        // Being the default is the form's setting; no property of the button is put for it.
        form.SetDefaultButton(standard);
    }
    if (forms::HostedControl* focused = AddButton(form, index++, x, 26 + 5 * kStepY + 20, kWidth, 30,
                                                  orbrin::eStandard, L"Focused")) {
        SetFocus(focused->Window());
    }
    forms::HostedControl* hover = AddButton(form, index++, x, 26 + 6 * kStepY + 20, kWidth, 30, orbrin::eSoftToolbar,
                                            L"Mouse over");
    forms::HostedControl* pressed = AddButton(form, index++, x, 26 + 6 * kStepY + 60, kWidth, 30,
                                              orbrin::eSoftToolbar, L"Pressed");
    form.Refresh();
    // One button held down by the space bar (its capture let go, so the
    // cursor can rest on another), the real cursor on the next.
    if (pressed) {
        // Sent straight to the window, so it arrives whichever window has the focus. No key-up
        // follows, which keeps the button down.
        SendMessageW(pressed->Window(), WM_KEYDOWN, VK_SPACE, 0);
        ReleaseCapture();
    }
    if (hover) {
        RECT r{};
        GetWindowRect(hover->Window(), &r);
        // The middle of the button in screen coordinates, as both GetWindowRect and SetCursorPos
        // use them.
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // Messages must be pumped for the button to hear of the cursor's arrival.
        veltrane::win32::WaitWithMessages(300);
    }
}

}  // namespace

// Returns 0 after a normal run, 2 if the form could not be loaded, 3 if COM could not be started
// and 4 for an unknown argument. The argument is compared whole, so "Pictures" is refused.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    const std::wstring page = commandLine ? commandLine : L"";
    if (!page.empty() && page != L"pictures") return 4;
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    int result = 0;
    {
        // The block makes the form and then the library object go before CoUninitialize. The form
        // is declared second and so is destroyed first.
        veltrane::testing::RegisteredLibrary orbrin(veltrane::testing::StagedLibrary(L"Libraries\\Orbrin.dll"));
        GalleryForm form;
        forms::FormOptions options;
        options.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
        const bool pictures = page == L"pictures";
        if (form.Load(pictures ? L"BtnCob pictures" : L"BtnCob looks", pictures ? 810 : 780, pictures ? 610 : 510,
                      options)) {
            form.SetBackColor(kFormBack);
            form.SetFont(forms::MakeFont(L"Tahoma", 8));
            SetWindowPos(form.Window(), nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            // Shown before the page is filled, because the pictures page moves the real focus and
            // cursor onto its buttons.
            form.Show();
            SetForegroundWindow(form.Window());
            if (pictures) {
                PicturesPage(form);
            } else {
                LooksPage(form);
            }
            // Ends at whichever comes first, the user closing the form or 60000 milliseconds; only
            // in the second case is there still a form to unload.
            veltrane::win32::WaitUntil([&] { return !form.Loaded(); }, 60000);
            if (form.Loaded()) form.Unload();
        } else {
            result = 2;
        }
    }
    CoUninitialize();
    return result;
}

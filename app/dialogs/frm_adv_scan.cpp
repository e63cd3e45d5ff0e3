/*
 * Runs the custom scan options dialog: the user picks a location, sets switches, check boxes and
 * text fields on a tall scrolling page, and answers with one of three buttons. DialogLoad creates
 * the controls hidden or unplaced, the first paint builds and measures the page, and later paints
 * just lay it out again. Clicks and typing change the options record, and after a click
 * ShowOptions writes the whole record back to the controls. The go-ahead copies the record into
 * choices that stay after the window is gone, while unloading removes the page's controls, then
 * the page, then its viewport.
 */
#include "app/dialogs/frm_adv_scan.h"

#include "app/core/lang/mod_lang.h"
#include "app/core/shared/app_common_object.h"
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/scan_location.h"
#include "app/dialogs/frm_msg.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/font_object.h"
#include "libs/forms/form_text.h"
#include "libs/forms/twips.h"
#include "libs/win32/scoped_handles.h"

#include <algorithm>

namespace veltrane::app::dialogs {
namespace {

constexpr uint32_t kMessageColour = 0x80FFFF;
constexpr LONG kFieldBack = 0xF0F0F0;
// Both greys have three equal bytes: 13290186 is 0xCACACA and 4868682 is 0x4A4A4A. They go on the
// second and third buttons, while the first keeps its green style.
constexpr LONG kGreyButtonBack = 13290186;
constexpr LONG kGreyButtonText = 4868682;
constexpr size_t kPageIconSlot = 1;  // picture 112, after the header picture

// Events: the buttons, switches and check boxes click with id 1; the page
// reports the wheel, the scroll bar its new value.
constexpr DISPID kClick = 1;
constexpr DISPID kPageScrollEvent = 10;
constexpr DISPID kScrollValueChanged = 9;
constexpr DISPID kTextChange = 2;  // the text fields' Change

constexpr int kButtonGap = 8;
constexpr int kButtonRowFromBottom = 50;
constexpr int kScrollBarWidth = 17;
// A provisional height. BuildFirst clears and draws on a page this tall, then replaces it with the
// height the rows really took.
constexpr int kFirstPageHeight = 800;
constexpr LONG kTextFlags = 0x40024;         // one line, vertically centred, word ellipsis
constexpr LONG kRightTextFlags = 0x40026;    // the same, ending at x

// These sizes and margins are in pixels. Twips and MoveTo convert them, since the hosted controls
// are placed in twips.
constexpr int kSwitchWidth = 60, kSwitchHeight = 24;
constexpr int kCheckSize = 30;
constexpr int kSizeFieldWidth = 60, kSizeFieldHeight = 28;
constexpr int kExtensionsWidth = 300, kExtensionsHeight = 30;
constexpr int kUnitWidth = 26;
// Right-aligned controls end this far left of the page's right edge: the
// page is 30 pixels wider than the viewport, and against its own edge they
// would be cut off.
constexpr int kRightEdgeInset = FrmAdvScan::kPageWiderThanViewport;
constexpr int kSwitchMargin = 8, kSizeFieldMargin = 32, kUnitMargin = 0, kLocationMargin = 0;
// Row texts end before the right-aligned controls of their row.
constexpr int kTextRoomForControls = 140;

// The order here must match SwitchSlot and the array of values in ShowOptions, because one slot
// number indexes the names, the values and switchTops_.
constexpr const wchar_t* kSwitchNames[] = {L"RadScanProcesses", L"RadScanAllExts", L"RadScanArch",
                                           L"RadSizeLimit",     L"RadScanExcluded", L"RadScanRegistry"};
enum SwitchSlot { kProcesses, kAllExts, kArchives, kSizeLimit, kExcluded, kRegistry };

// One index links each label to its TxtSizeLimit field and to options_.sizeLimits, so reordering
// these keys alone would put labels beside the wrong values.
constexpr const wchar_t* kSizeKeys[] = {L"TEXT_SCAN_FILE_MIN_SIZE", L"TEXT_SCAN_FILE_MAX_SIZE",
                                        L"TEXT_SCAN_ARCHIVE_MIN_SIZE", L"TEXT_SCAN_ARCHIVE_MAX_SIZE"};

// The order of the picture ids matters: kPageIconSlot picks the page's icon by its position in
// this list.
DialogFrameLook AdvScanFrame() {
    DialogFrameLook frame;
    frame.pictureIds = {kPictureHeader, kPictureButtonS31};  // 58 and 112
    frame.band.bandFromBottom = 79;
    frame.band.shadowFromBottom = 64;
    return frame;
}

// The result is not an ordinary rectangle: right and bottom hold the width and the height, not the
// far edges. Placement() uses the same form, which is why WidthOf reads right directly.
RECT Twips(int left, int top, int width, int height) {
    return {forms::PixelsToTwipsX(left), forms::PixelsToTwipsY(top), forms::PixelsToTwipsX(width),
            forms::PixelsToTwipsY(height)};
}

LONG WidthOf(forms::HostedControl* control) { return control ? forms::TwipsToPixelsX(control->Placement().right) : 0; }

// Moves without resizing: the left and top arrive in pixels, while the width and height are handed
// back in twips as they were read. A missing control is skipped.
void MoveTo(forms::HostedControl* control, LONG left, LONG top) {
    if (!control) return;
    const RECT place = control->Placement();
    control->Move(forms::PixelsToTwipsX(left), forms::PixelsToTwipsY(top), place.right, place.bottom);
}

// Zero stands for a missing control, a failed read and a real zero alike. Callers that read a
// device context this way take zero as nothing to draw on.
LONG LongOf(forms::HostedControl* control, const wchar_t* property) {
    LONG value = 0;
    if (!control || FAILED(control->GetLong(property, value))) return 0;
    return value;
}

// Gives an empty string when the control is missing, the read fails or the value is not a string.
// The text is copied before VariantClear frees the BSTR.
std::wstring TextOf(forms::HostedControl* control) {
    if (!control) return {};
    VARIANT value;
    VariantInit(&value);
    std::wstring result;
    if (SUCCEEDED(control->Get(L"Text", &value)) && value.vt == VT_BSTR && value.bstrVal) result = value.bstrVal;
    VariantClear(&value);
    return result;
}

// A browser that cannot be shown leaves the location as it was, as a cancel does.
std::wstring BrowseOrNothing(HWND owner, const std::wstring& caption) {
    std::wstring folder;
    if (FAILED(BrowseForFolder(owner, caption, folder))) folder.clear();
    return folder;
}

}  // namespace

// The language is looked up inside the functions, so each text is fetched when it is asked for and
// not when the dialog object is made.
AdvScanServices ProgramAdvScanServices() {
    AdvScanServices services;
    services.text = [](const std::wstring& key) { return Lang().GetText(key); };
    services.textPart = [](const std::wstring& key, int32_t piece) { return Lang().GetTextPart(key, piece); };
    services.folderBrowse = BrowseOrNothing;
    services.showMessage = [](HWND owner) { return ShowMessageBox(owner); };
    return services;
}

// The form is built on the first call and lives until the program ends. That is what lets choices_
// be read after the window has closed.
FrmAdvScan& AdvScanForm() {
    static FrmAdvScan form;
    return form;
}

FrmAdvScan::FrmAdvScan(AdvScanServices services) : DialogForm(AdvScanFrame()), services_(std::move(services)) {}

FrmAdvScan::~FrmAdvScan() = default;

// Keeps the first failure and drops later ones, so pageResult_ points at where the trouble began.
// A success does not clear it; DialogLoad does.
void FrmAdvScan::Keep(HRESULT result) {
    if (SUCCEEDED(pageResult_) && FAILED(result)) pageResult_ = result;
}

std::wstring FrmAdvScan::Text(const std::wstring& key) const {
    return services_.text ? services_.text(key) : Lang().GetText(key);
}

// Starts each showing from scratch, except for choices_, which still holds the last go-ahead. With
// built_ false, the next paint takes the first-build path.
void FrmAdvScan::DialogLoad() {
    built_ = false;
    pageResult_ = S_OK;
    answer_ = 0;
    location_.clear();
    SetScanLocation(L"");
    options_ = AdvScanOptions{};
    pageHeight_ = kFirstPageHeight;
    scroll_ = {};

    // One pixel square for now, given as edges in pixels; PlaceViewport sets the real size. The
    // viewport stays hidden until BuildFirst has finished the page.
    framePicBox_ = std::make_unique<forms::PictureBox>();
    if (!framePicBox_->Create(Window(), L"FramePicBox",
                              {kViewportLeft, kViewportTop, kViewportLeft + 1, kViewportTop + 1}))
        KeepFrameResult(HRESULT_FROM_WIN32(GetLastError()));
    framePicBox_->SetBackColor(RGB(0xF0, 0xF0, 0xF0));
    framePicBox_->Cls();
    framePicBox_->SetVisible(false);
    if (!AddRoutedControl(L"CControls.ContainerControl", L"FrameX", kNoIndex, {0, 0, 450, 450},
                          [this](forms::ControlEventArgs& e) {
                              if (e.Id() == kPageScrollEvent) Wheel(e.Long(0));
                          }))
        KeepFrameResult(REGDB_E_CLASSNOTREG);
    forms::HostedControl* page = Page();
    // Both windows must exist before the page can change parent. From then on the page's position
    // counts from the viewport's corner, so a negative top scrolls it up.
    if (page && framePicBox_->Window()) {
        // The page lives in the viewport's window and moves inside it.
        SetParent(page->Window(), framePicBox_->Window());
        KeepFrameResult(page->Put(L"BackColor", comkit::LongValue(kFieldBack)));
    }
    if (!AddRoutedControl(L"CControls.StdVScroll", L"ScrollBox", kNoIndex,
                          Twips(0, kViewportTop, kScrollBarWidth, 100), [this](forms::ControlEventArgs& e) {
                              if (e.Id() == kScrollValueChanged) ScrollTo(e.Long(0));
                          }))
        KeepFrameResult(REGDB_E_CLASSNOTREG);
    if (forms::HostedControl* bar = ScrollBar()) bar->SetVisible(false);

    // The position in this list is the button's index, and PressButton answers with index + 1: 1
    // for go ahead, 2 for back, 3 for cancel.
    const wchar_t* captions[] = {L"BUTTON_GO_AHEAD", L"BUTTON_MAIN_GO_BACK", L"BUTTON_CANCEL"};
    for (int i = 0; i < 3; ++i) {
        forms::HostedControl* button = AddCaptionedButton(i, Text(captions[i]), [this, i] { PressButton(i); });
        if (!button) continue;
        StyleGreenButton(*button);
        // The green style is applied to all three buttons first, so the grey colours must come
        // after it or they would be overwritten.
        if (i > 0) {
            KeepFrameResult(button->Put(L"BackColor", comkit::LongValue(kGreyButtonBack)));
            KeepFrameResult(button->Put(L"ForeColor", comkit::LongValue(kGreyButtonText)));
        }
        button->SetVisible(false);  // shown by the page's first build
    }

    // The page's controls live on the page.
    const HWND pageWindow = page ? page->Window() : nullptr;
    // Records a control that could not be created and otherwise moves its window onto the page, so
    // that it scrolls along with the page's texts.
    const auto onPage = [this, pageWindow](forms::HostedControl* control) {
        if (!control) {
            KeepFrameResult(REGDB_E_CLASSNOTREG);
            return;
        }
        if (pageWindow) SetParent(control->Window(), pageWindow);
    };
    forms::HostedControl* location = AddRoutedControl(L"MultiBtnCtrl.BtnCob", L"CmdScanLoc", kNoIndex,
                                                      Twips(0, 0, 120, 30), [this](forms::ControlEventArgs& e) {
                                                          if (e.Id() == kClick) BrowseLocation();
                                                      });
    onPage(location);
    if (location) {
        KeepFrameResult(location->Put(L"ButtonStyle", comkit::LongValue(3)));
        KeepFrameResult(location->Put(L"BackColor", comkit::LongValue(0xC0C0C0)));
        KeepFrameResult(location->Put(L"ForeColor", comkit::LongValue(0)));
        KeepFrameResult(location->PutRef(L"Font", forms::MakeFont(L"Segoe UI Semibold", 9.75, false).Get()));
        // The button's width follows its caption, so PlaceRightAligned reads the width at each
        // layout and does not assume the 120 pixels given above.
        KeepFrameResult(location->Put(L"AutoSize", comkit::BoolValue(true)));
    }
    int slot = 0;
    for (const wchar_t* name : kSwitchNames) {
        // The handler captures its own copy of the name, as this string is gone by the time a
        // click arrives.
        const std::wstring switchName = name;
        forms::HostedControl* control = AddRoutedControl(
            L"CControls.RadioButton", name, kNoIndex, Twips(0, 0, kSwitchWidth, kSwitchHeight),
            [this, switchName](forms::ControlEventArgs& e) {
                if (e.Id() == kClick) SwitchClicked(switchName, e.Bool(0));
            });
        onPage(control);
        if (control) KeepFrameResult(control->Put(L"BackColor", comkit::LongValue(kFieldBack)));
        // Never shown: the registry is not scanned from here.
        if (control && slot == kRegistry) control->SetVisible(false);
        ++slot;
    }
    // The two boxes of a pair share a name and differ by index, and the handler learns from the
    // event which one was clicked.
    for (int i = 0; i < 2; ++i) {
        onPage(AddRoutedControl(L"CControls.StdCheckBox", L"RadNoAllExt", i, Twips(0, 0, kCheckSize, kCheckSize),
                                [this](forms::ControlEventArgs& e) {
                                    if (e.Id() == kClick) NoAllExtClicked(e.Index());
                                }));
        onPage(AddRoutedControl(L"CControls.StdCheckBox", L"RadDetectArch", i, Twips(0, 0, kCheckSize, kCheckSize),
                                [this](forms::ControlEventArgs& e) {
                                    if (e.Id() == kClick) DetectArchClicked(e.Index());
                                }));
    }
    onPage(AddRoutedControl(L"CControls.StdText", L"TxtFileExts", kNoIndex,
                            Twips(0, 0, kExtensionsWidth, kExtensionsHeight), [this](forms::ControlEventArgs& e) {
                                if (e.Id() == kTextChange) FileExtensionsTyped();
                            }));
    if (forms::HostedControl* field = Control(L"TxtFileExts")) {
        KeepFrameResult(field->PutRef(L"Font", forms::MakeFont(L"Segoe UI", 12, false).Get()));
        KeepFrameResult(field->Put(L"Alignment", comkit::LongValue(0)));
    }
    for (int i = 0; i < 4; ++i) {
        onPage(AddRoutedControl(L"CControls.StdText", L"TxtSizeLimit", i, Twips(0, 0, kSizeFieldWidth, kSizeFieldHeight),
                                [this](forms::ControlEventArgs& e) {
                                    if (e.Id() == kTextChange) SizeLimitTyped(e.Index());
                                }));
        if (forms::HostedControl* field = SizeField(i)) {
            KeepFrameResult(field->PutRef(L"Font", forms::MakeFont(L"Segoe UI", 11.25, false).Get()));
            KeepFrameResult(field->Put(L"Alignment", comkit::LongValue(2)));
        }
    }
    for (const wchar_t* name : {L"RadNoAllExt", L"RadDetectArch"})
        for (int i = 0; i < 2; ++i)
            if (forms::HostedControl* c = Control(name, i)) KeepFrameResult(c->Put(L"BackColor", comkit::LongValue(kFieldBack)));
}

// A click on the page as the window comes up: the page takes the focus, so
// the wheel scrolls the options without the user clicking them first. The
// window is activated while it is still disabled for its fade-in, and a
// disabled window's children take no focus: the click then waits for the
// window to be enabled. It is posted, since the activation itself gives the
// focus to the form after this handler.
void FrmAdvScan::OnActivate() {
    // Set afresh at each activation, so a click left waiting from an earlier one is dropped once
    // the window is found enabled.
    clickPageWhenEnabled_ = !IsWindowEnabled(Window());
    if (!clickPageWhenEnabled_) ClickPage();
}

// Watches for the window being enabled but does not consume the message: the empty result leaves
// it to the usual handling. The flag is cleared before the click, so one wait gives one click.
std::optional<LRESULT> FrmAdvScan::OnMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_ENABLE && wParam && clickPageWhenEnabled_) {
        clickPageWhenEnabled_ = false;
        ClickPage();
    }
    return std::nullopt;
}

void FrmAdvScan::ClickPage() {
    forms::HostedControl* page = Page();
    if (!page || !page->Window()) return;
    // The zero position is the page's top left corner in its own coordinates. A press and a
    // release are both posted, to make a whole click.
    PostMessageW(page->Window(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    PostMessageW(page->Window(), WM_LBUTTONUP, MK_LBUTTON, 0);
}

void FrmAdvScan::DialogUnload() {
    // The choices stay in the record; the page goes before the viewport
    // that holds its window.
    for (const wchar_t* name : kSwitchNames) RemoveControl(name);
    for (int i = 0; i < 2; ++i) {
        RemoveControl(L"RadNoAllExt", i);
        RemoveControl(L"RadDetectArch", i);
    }
    for (int i = 0; i < 4; ++i) RemoveControl(L"TxtSizeLimit", i);
    RemoveControl(L"TxtFileExts");
    RemoveControl(L"CmdScanLoc");
    RemoveControl(L"FrameX");
    framePicBox_.reset();
    built_ = false;
}

// The band starts at 35 and is 15 high, so the fading shadow lines follow at 50, 51 and 52, just
// above the viewport at 54. The page is built or laid out here because the sizes are known at
// paint time.
void FrmAdvScan::PaintDialog(controls::CanvasPaint& paint, LONG xOffset) {
    // The top band and its shadow; the bottom one is the frame's.
    const int W = ScaleWidth();
    paint.Fill(35, 179, 28, 255, 0, 35, W, 15);
    constexpr BYTE kShadow[] = {40, 20, 5};
    for (int line = 0; line < 3; ++line) paint.Fill(0, 0, 0, kShadow[line], 0, 50 + line, W, 1);
    BuildOptionsPage(xOffset);
}

// The buttons give 1 to 3, so 4 tells a closed caption box apart from them. The shared message box
// record gets the same answer.
void FrmAdvScan::CaptionBoxClose() {
    // Closed without a choice; the reject flag is left alone.
    answer_ = 4;
    CurrentMessageBox().answer = answer_;
}

// ---- the page -------------------------------------------------------------

void FrmAdvScan::BuildOptionsPage(LONG xOffset) {
    // The layout methods below use the page, the bar and the viewport without testing them again,
    // so this check must stay ahead of both branches.
    if (!Page() || !ScrollBar() || !Button(0) || !framePicBox_) return;
    if (!built_) {
        BuildFirst(xOffset);
        built_ = true;
    } else {
        LayOutAgain(xOffset);
    }
}

// Works from the right edge to the left, so button 0 ends up rightmost. With a width of 600, no
// offset and buttons 100 wide, the left edges are 492, 384 and 276.
void FrmAdvScan::PlaceButtons(LONG xOffset) {
    LONG left = ScaleWidth() - xOffset;
    const LONG top = ScaleHeight() - kButtonRowFromBottom;
    for (int i = 0; i < 3; ++i) {
        forms::HostedControl* button = Button(i);
        if (!button) continue;
        left -= kButtonGap + WidthOf(button);
        MoveTo(button, left, top);
    }
}

// With an 800 by 600 client area, no offset and a bar 17 wide, the bar starts at 775 and the
// viewport is 744 wide and 466 high. It covers 30 to 774, one pixel short of the bar, and the page
// becomes 774 wide.
void FrmAdvScan::PlaceViewport(LONG xOffset) {
    const int W = ScaleWidth(), H = ScaleHeight();
    forms::HostedControl* bar = ScrollBar();
    const RECT barPlace = bar->Placement();
    const LONG barLeft = W - kButtonGap - forms::TwipsToPixelsX(barPlace.right) - xOffset;
    const LONG height = std::max(1, H - kViewportHeightLess);
    bar->Move(forms::PixelsToTwipsX(barLeft), forms::PixelsToTwipsY(kViewportTop), barPlace.right,
              forms::PixelsToTwipsY(height));
    // The offset is taken off a second time because the viewport's left edge moves right by it.
    // The lower bound of 1 keeps a very small window from giving a zero or negative width.
    const double viewportWidth = std::max<LONG>(1, barLeft - 31 - xOffset);
    framePicBox_->Move({static_cast<double>(xOffset + kViewportLeft), static_cast<double>(kViewportTop),
                        viewportWidth, static_cast<double>(height)});
    pageWidth_ = static_cast<int>(viewportWidth) + kPageWiderThanViewport;
}

// The one place that changes the range. A page of 1100 in a viewport of 466 gives a maximum of
// 634, a page shorter than the viewport gives 0, and the value is clamped to fit.
void FrmAdvScan::SetScroll(int32_t maximum, int32_t value) {
    scroll_.max = std::max(0, maximum);
    scroll_.value = std::clamp(value, 0, scroll_.max);
    forms::HostedControl* bar = ScrollBar();
    Keep(bar->Put(L"Min", comkit::LongValue(0)));
    // The range goes to the bar before the value, so the new value is not measured against the old
    // maximum.
    Keep(bar->Put(L"Max", comkit::LongValue(scroll_.max)));
    Keep(bar->Put(L"Value", comkit::LongValue(scroll_.value)));
    const RECT place = Page()->Placement();
    Page()->Move(0, forms::PixelsToTwipsY(-scroll_.value), forms::PixelsToTwipsX(pageWidth_),
                 forms::PixelsToTwipsY(pageHeight_));
    (void)place;
}

// Draws one row text and returns its bottom, from which the caller places the next row. Without a
// device context it returns top unchanged, so the layout still runs to its end.
LONG FrmAdvScan::PageText(const std::wstring& text, LONG size, LONG x, LONG top) {
    // The control hands over its device context as a Long. Going through LONG_PTR widens it with
    // its sign to the size of a handle in a 64-bit build.
    const HDC dc = reinterpret_cast<HDC>(static_cast<LONG_PTR>(LongOf(Page(), L"DeviceContextHandl")));
    if (!dc) return top;
    // The text box ends before the row's right-aligned controls.
    forms::TextPage target(dc, pageWidth_, std::max<int>(x + 1, pageWidth_ - kRightEdgeInset - kTextRoomForControls));
    return forms::PaintFormText(target, *this, forms::TextRectRule::PageSections,
                                {text, L"Segoe UI Light", size, 0, forms::kAnchorLeft, top, x}, kTextFlags);
}

// Walks down the page with y, drawing each text and noting the tops of the right-aligned controls
// for later layouts. The row texts are painted here and not by LayOutAgain, so a changed text
// needs a new first build.
void FrmAdvScan::BuildFirst(LONG xOffset) {
    for (int i = 0; i < 3; ++i)
        if (forms::HostedControl* button = Button(i)) button->SetVisible(true);
    PlaceButtons(xOffset);
    pageHeight_ = kFirstPageHeight;
    // Must come before the page is sized or drawn on, because this is where pageWidth_ gets its
    // value.
    PlaceViewport(xOffset);
    ScrollBar()->SetVisible(true);

    // The page takes its size before it is cleared, so all of it gets the
    // page's colour.
    forms::HostedControl* page = Page();
    page->Move(0, 0, forms::PixelsToTwipsX(pageWidth_), forms::PixelsToTwipsY(pageHeight_));
    Keep(comkit::LateCall(page->Object(), L"ClsFrame", {}));
    const HDC dc = reinterpret_cast<HDC>(static_cast<LONG_PTR>(LongOf(page, L"DeviceContextHandl")));
    if (_PaintCanvas* canvas = Canvas(); canvas && dc) {
        LONG drew = 0;
        if (IUnknown* icon = Picture(kPageIconSlot))
            Keep(canvas->DrawPicture(icon, static_cast<LONG>(reinterpret_cast<LONG_PTR>(dc)), 10, 10, 70, 70, 100, 0,
                                     &drew));
    }
    // The title in bold, the subtitle 4 pixels under it.
    LONG y = 10;
    if (dc) {
        forms::TextPage target(dc, pageWidth_, pageWidth_ - kRightEdgeInset);
        target.SetFont(forms::MakeFont(L"Segoe UI Light", 20, true));
        const LONG titleBottom = forms::PaintFormText(
            target, *this, forms::TextRectRule::PageSections,
            {services_.textPart(L"TDESC_ADVANCED_SCAN", 0), L"Segoe UI Light", 20, 0, forms::kAnchorLeft, 10, 90},
            kTextFlags);
        target.SetFont(forms::MakeFont(L"Segoe UI Light", 14, false));
        y = forms::PaintFormText(target, *this, forms::TextRectRule::PageSections,
                                 {services_.textPart(L"TDESC_ADVANCED_SCAN", 1), L"Segoe UI Light", 14, 0,
                                  forms::kAnchorLeft, titleBottom + 4, 90},
                                 kTextFlags);
    }
    // Here y is the bottom of the subtitle, or still 10 when there was nothing to draw on.
    y += 40;
    if (forms::HostedControl* location = LocationButton()) {
        comkit::Bstr caption(Text(L"BUTTON_SELECT_SCAN_LOC"));
        Keep(location->Put(L"Caption", comkit::TextValue(caption.Get())));
        location->SetVisible(true);
    }
    // Noted before y moves on. The button sits 4 pixels below the top of its text, which is drawn
    // at y + 8; the switch rows use the same offsets.
    locationTop_ = y + 12;
    y = PageText(Text(L"TEXT_SELECT_SCAN_LOC"), 16, 0, y + 8);
    // Takes y by reference and leaves it at the bottom of the row's text. From y = 100 the
    // switch's top is 112 and the text starts at 108.
    const auto switchRow = [&](SwitchSlot slot, const wchar_t* key) {
        switchTops_[slot] = y + 12;
        if (forms::HostedControl* control = Control(kSwitchNames[slot])) control->SetVisible(true);
        y = PageText(Text(key), 16, 0, y + 8);
    };
    // The box is 30 wide at x 60 and the text starts at 100, which leaves 10 pixels between them.
    // These boxes sit at the left, so they are placed once and need no noted top.
    const auto choiceRow = [&](const wchar_t* name, int index, const wchar_t* key, LONG after) {
        MoveTo(Control(name, index), 60, y);
        if (forms::HostedControl* control = Control(name, index)) control->SetVisible(true);
        y = PageText(Text(key), 13, 100, y + 4) + after;
    };
    switchRow(kProcesses, L"TEXT_SCAN_PROCESS");
    switchRow(kAllExts, L"TEXT_SCAN_ALL_FILE_EXTENSIONS");
    y += 8;
    choiceRow(L"RadNoAllExt", 0, L"TEXT_SCAN_ONLY_PES", 14);
    choiceRow(L"RadNoAllExt", 1, L"TEXT_SCAN_ONLY_FOLLOWING_EXTS", 12);
    MoveTo(Control(L"TxtFileExts"), 100, y);
    if (forms::HostedControl* field = Control(L"TxtFileExts")) field->SetVisible(true);
    // The extensions field is 30 high, so this leaves 10 pixels under it.
    y += 40;
    switchRow(kArchives, L"TEXT_SCAN_ARCHIVE_FILES");
    y += 8;
    choiceRow(L"RadDetectArch", 0, L"TEXT_DETECT_ARCHIVE_BY_EXT", 14);
    choiceRow(L"RadDetectArch", 1, L"TEXT_DETECT_ARCHIVE_BY_HEADER", 16);
    switchRow(kSizeLimit, L"TEXT_FILE_SIZE_LIMIT");
    y += 8;
    for (int i = 0; i < 4; ++i) {
        // The field and its unit level with the row text (the text's top).
        sizeRowTops_[i] = y + 4;
        if (forms::HostedControl* field = SizeField(i)) field->SetVisible(true);
        y = PageText(Text(kSizeKeys[i]), 13, 100, y + 4) + 14;
    }
    switchRow(kExcluded, L"TEXT_SCAN_EXCLUDED_LOCS");
    y += 20;
    // The measured height, with 20 pixels of space under the last row, takes the place of the
    // provisional one. SetScroll below resizes the page to it.
    pageHeight_ = y;

    // The defaults of the first display; later runs keep the user's choices.
    options_ = AdvScanOptions{};
    // Anything put into the options or the location between DialogLoad and this first build is
    // lost here.
    location_.clear();
    SetScanLocation(L"");
    ShowOptions();
    // Comes after the captions are set, since the location button's width depends on its caption.
    PlaceRightAligned();
    SetScroll(pageHeight_ - framePicBox_->ScaleHeight(), 0);
    InvalidateRect(page->Window(), nullptr, FALSE);
    // The viewport is shown last, so the user does not see a half-built page.
    framePicBox_->SetVisible(true);
}

void FrmAdvScan::LayOutAgain(LONG xOffset) {
    PlaceButtons(xOffset);
    // The position is carried over as a share of the range. At 317 of 634 the share is 0.5, so a
    // window that now scrolls by 500 gets 250; an empty range counts as 0.
    const double share = scroll_.max > 0 ? static_cast<double>(scroll_.value) / scroll_.max : 0.0;
    PlaceViewport(xOffset);
    // The viewport must have its new height by now, or the maximum would be worked out for the old
    // window size.
    const int32_t maximum = std::max(0, pageHeight_ - framePicBox_->ScaleHeight());
    SetScroll(maximum, static_cast<int32_t>(maximum * share));
    PlaceRightAligned();
    framePicBox_->Refresh();
}

// On a page 774 wide the edge is 744: a switch 60 wide goes to 676, and a size field of the same
// width to 652. That field ends at 712, where the strip for its unit begins.
void FrmAdvScan::PlaceRightAligned() {
    // Against the viewport's right edge, so none is cut off; the units are
    // page texts redrawn beside their fields.
    const LONG edge = pageWidth_ - kRightEdgeInset;
    forms::HostedControl* location = LocationButton();
    MoveTo(location, edge - kLocationMargin - WidthOf(location), locationTop_);
    // Stops at kExcluded, as the registry switch is hidden and BuildFirst notes no top for it.
    for (int slot = kProcesses; slot <= kExcluded; ++slot) {
        forms::HostedControl* control = Control(kSwitchNames[slot]);
        MoveTo(control, edge - kSwitchMargin - WidthOf(control), switchTops_[slot]);
    }
    const HDC dc = reinterpret_cast<HDC>(static_cast<LONG_PTR>(LongOf(Page(), L"DeviceContextHandl")));
    forms::TextPage target(dc, pageWidth_, pageWidth_);
    const std::wstring unit = Text(L"TEXT_MEGABYTE");
    for (int i = 0; i < 4; ++i) {
        forms::HostedControl* field = SizeField(i);
        MoveTo(field, edge - kSizeFieldMargin - WidthOf(field), sizeRowTops_[i]);
        if (!dc) continue;
        // Clear the unit's strip to the page's right edge, then draw it.
        RECT strip{edge - kSizeFieldMargin, sizeRowTops_[i], pageWidth_, sizeRowTops_[i] + kSizeFieldHeight};
        // The unit is drawn again at each layout, so its strip is filled with the page's colour
        // first to keep new text from landing on old.
        const win32::ScopedGdiObject back(CreateSolidBrush(static_cast<COLORREF>(kFieldBack)));
        FillRect(dc, &strip, static_cast<HBRUSH>(back.get()));
        (void)forms::PaintFormText(target, *this, forms::TextRectRule::PageHeader,
                                   {unit, L"Segoe UI Light", 10, 0, forms::kAnchorLeft,
                                    sizeRowTops_[i] + (kSizeFieldHeight - 18) / 2, edge - kUnitMargin},
                                   kRightTextFlags);
    }
    (void)kUnitWidth;
    if (Page()) InvalidateRect(Page()->Window(), nullptr, FALSE);
}

// ---- the options -------------------------------------------------------

void FrmAdvScan::ShowOptions() {
    const auto put = [this](forms::HostedControl* control, const wchar_t* property, VARIANT value) {
        if (control) Keep(control->Put(property, value));
    };
    const bool switches[] = {options_.scanProcesses, options_.scanAllExtensions, options_.scanArchives,
                             options_.useSizeLimit, options_.scanExcluded, options_.scanRegistry};
    for (int slot = 0; slot < 6; ++slot) put(Control(kSwitchNames[slot]), L"Value", comkit::BoolValue(switches[slot]));
    for (int i = 0; i < 2; ++i) {
        put(Control(L"RadNoAllExt", i), L"Value", comkit::BoolValue(options_.noAllExt[i]));
        put(Control(L"RadNoAllExt", i), L"Enabled", comkit::BoolValue(options_.noAllExtEnabled));
        put(Control(L"RadDetectArch", i), L"Value", comkit::BoolValue(options_.detectArch[i]));
        put(Control(L"RadDetectArch", i), L"Enabled", comkit::BoolValue(options_.detectArchEnabled));
    }
    forms::HostedControl* extensions = Control(L"TxtFileExts");
    // Text that already matches is left alone, so a click elsewhere does not rewrite what the user
    // typed.
    if (TextOf(extensions) != options_.fileExtensions) {
        comkit::Bstr text(options_.fileExtensions);
        put(extensions, L"Text", comkit::TextValue(text.Get()));
    }
    // Enabled is set before the focus is moved below, since a disabled window cannot take the
    // focus.
    put(extensions, L"Enabled", comkit::BoolValue(options_.fileExtensionsEnabled));
    if (options_.selectFileExtensions && extensions) {
        put(extensions, L"SelStart", comkit::LongValue(0));
        put(extensions, L"SelLength", comkit::LongValue(static_cast<LONG>(options_.fileExtensions.size())));
        SetFocus(extensions->Window());
        // The request is used up here. Left set, it would pull the focus back to this field at
        // each later click.
        options_.selectFileExtensions = false;
    }
    for (int i = 0; i < 4; ++i) {
        forms::HostedControl* field = SizeField(i);
        if (TextOf(field) != options_.sizeLimits[i]) {
            comkit::Bstr text(options_.sizeLimits[i]);
            put(field, L"Text", comkit::TextValue(text.Get()));
        }
        put(field, L"Enabled", comkit::BoolValue(options_.sizeLimitsEnabled));
    }
}

// What the user types is the option's value: a later click on any option
// shows it again instead of the value the dialog came up with.
void FrmAdvScan::FileExtensionsTyped() { options_.fileExtensions = TextOf(Control(L"TxtFileExts")); }

// Stores the text as typed, without checking that it is a number. An index outside the four fields
// is ignored.
void FrmAdvScan::SizeLimitTyped(int index) {
    if (index < 0 || index >= static_cast<int>(options_.sizeLimits.size())) return;
    options_.sizeLimits[static_cast<size_t>(index)] = TextOf(SizeField(index));
}

// The first two switches simply store their state, while the next three go through the record's
// own rules. A name without a branch changes nothing, and ShowOptions then puts that switch back
// to its recorded value.
void FrmAdvScan::SwitchClicked(const std::wstring& name, bool on) {
    if (name == L"RadScanProcesses") options_.scanProcesses = on;
    else if (name == L"RadScanExcluded") options_.scanExcluded = on;
    else if (name == L"RadScanAllExts") options_.AllExtensionsClicked(on);
    else if (name == L"RadScanArch") options_.ArchivesClicked(on);
    else if (name == L"RadSizeLimit") options_.SizeLimitClicked(on);
    ShowOptions();
}

// The index alone is passed on, not the box's new state: the record decides what both boxes of the
// pair hold, and ShowOptions makes them agree with it.
void FrmAdvScan::NoAllExtClicked(int index) {
    options_.NoAllExtClicked(index);
    ShowOptions();
}

void FrmAdvScan::DetectArchClicked(int index) {
    options_.DetectArchClicked(index);
    ShowOptions();
}

// ---- answers, the location, scrolling ---------------------------------------

int32_t FrmAdvScan::Message(const std::wstring& key, const std::wstring& button0, const std::wstring& button1) {
    const auto part = [this, &key](int32_t piece) {
        return services_.textPart ? services_.textPart(key, piece) : Lang().GetTextPart(key, piece);
    };
    // The box is opened with just an owner window, so its texts and buttons must be set in the
    // shared parameters first.
    SetMsgBoxParams(part(0), part(1), kMessageColour, button0, button1, L"");
    return services_.showMessage ? services_.showMessage(Window()) : ShowMessageBox(Window());
}

void FrmAdvScan::PressButton(int index) {
    // A click that arrives while the dialog is closing is dropped, so it cannot replace the answer
    // already given.
    if (Closing() || index < 0 || index > 2) return;
    // Three characters is the length of a drive root such as C:\, which passes, while an empty
    // location or a bare C: does not. Back and cancel skip this test.
    if (index == 0 && location_.size() < 3) {
        (void)Message(L"TDESC_SCAN_LOC_EMPTY", Text(L"BUTTON_OK"), L"");  // the dialog stays
        return;
    }
    if (index == 0) {
        // Typed texts are read as they stand at the go-ahead.
        options_.fileExtensions = TextOf(Control(L"TxtFileExts"));
        for (int i = 0; i < 4; ++i) options_.sizeLimits[i] = TextOf(SizeField(i));
        // Done before the unload, which removes the fields these texts are read from. The other
        // two buttons leave the previous choices as they were.
        choices_ = options_.Choices();
        SetScanLocation(location_);
    }
    answer_ = index + 1;
    AnswerAndUnload(answer_);
}

void FrmAdvScan::BrowseLocation() {
    const std::wstring caption = Text(L"TEXT_BROWSE_SCAN_LOC");
    // Hands over two functions, one that browses and one that asks about an invalid location,
    // where 1 means yes. An empty result leaves the earlier location and caption in place.
    const auto chosen = BrowseForLocation(
        [this, &caption] { return services_.folderBrowse ? services_.folderBrowse(Window(), caption) : L""; },
        [this] { return Message(L"TDESC_SELECTED_LOC_INVALID", Text(L"BUTTON_YES"), Text(L"BUTTON_NO")) == 1; });
    if (!chosen) return;
    location_ = *chosen;
    SetScanLocation(location_);
    if (forms::HostedControl* button = LocationButton()) {
        comkit::Bstr text(LocationCaption(location_));
        Keep(button->Put(L"Caption", comkit::TextValue(text.Get())));
        Keep(button->Put(L"AutoSize", comkit::BoolValue(true)));
    }
    // The new caption can change the button's width, so the dialog is painted again and the layout
    // brings the button back to the right edge.
    ObjectPaintEx(0);
}

void FrmAdvScan::Wheel(int32_t scrollKey) {
    if (!ScrollBar()) return;
    const int32_t value = WheelScrollValue(scroll_.value, scrollKey, 0, scroll_.max);
    // Setting the bar may also report a new value. That does no harm, as ScrollTo gives the same
    // result when called twice with one value.
    Keep(ScrollBar()->Put(L"Value", comkit::LongValue(value)));
    ScrollTo(value);
}

// Changes just the page's top and keeps its left edge and size. It does not write to the bar, so
// the bar's own event cannot start a loop.
void FrmAdvScan::ScrollTo(int32_t value) {
    if (!Page() || !framePicBox_) return;
    scroll_.value = std::clamp(value, 0, scroll_.max);
    const RECT place = Page()->Placement();
    Page()->Move(place.left, forms::PixelsToTwipsY(-scroll_.value), place.right, place.bottom);
    framePicBox_->Refresh();
}

}  // namespace veltrane::app::dialogs

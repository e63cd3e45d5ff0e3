// FrmMain's controls, animation objects and pictures: every control the
// pages use is made hidden at load from the tables below (places in pixels
// of the container), with its events routed to its handler as it is added.
#include "app/mainwindow/frm_main.h"

#include "libs/comkit/late_binding.h"
#include "libs/forms/font_object.h"
#include "libs/forms/twips.h"

#include <commctrl.h>

namespace veltrane::app {

namespace {

constexpr wchar_t kButton[] = L"MultiBtnCtrl.BtnCob";
constexpr wchar_t kTile[] = L"CControls.StdBoxCtrl";
constexpr wchar_t kMenuTile[] = L"CControls.StdOptCtrl";
constexpr wchar_t kSwitch[] = L"CControls.RadioButton";
constexpr wchar_t kCheckBox[] = L"CControls.StdCheckBox";
constexpr wchar_t kProgressBar[] = L"CControls.StdProgessBar";
constexpr wchar_t kCaptionBox[] = L"CControls.ControlBox";

enum class Holder { Form, PicHead };

// A control or a run of one array's indexes in one container. One array may
// span two containers (CmdMain 3 to 7 and BtnOptional 3 to 6 lie on PicHead).
struct DrawnRow {
    const wchar_t* progId;
    const wchar_t* name;
    int first, last;  // Form::kNoIndex for a single control
    Holder holder;
    RECT place;       // left, top, width, height in pixels; the painters move them
    bool visible;
};

constexpr int kOne = forms::Form::kNoIndex;

constexpr DrawnRow kDrawnControls[] = {
    {kCaptionBox, L"CBox", kOne, kOne, Holder::Form, {702, 4, 96, 25}, true},
    {kTile, L"TabEx", 0, 3, Holder::Form, {3, 355, 200, 220}, false},
    {kButton, L"CmdMain", 0, 2, Holder::Form, {0, 0, 120, 32}, false},
    {kButton, L"CmdMain", 3, 7, Holder::PicHead, {0, 0, 120, 32}, false},
    {kButton, L"CmdMain", 8, 8, Holder::Form, {0, 0, 120, 32}, false},
    {kButton, L"BtnOptional", 0, 2, Holder::Form, {0, 0, 120, 32}, false},
    {kButton, L"BtnOptional", 3, 6, Holder::PicHead, {0, 0, 120, 32}, false},
    {kMenuTile, L"OptBtnSet", 0, 3, Holder::PicHead, {40, 51, 150, 170}, false},
    {kSwitch, L"RadSett", 0, 8, Holder::PicHead, {0, 0, 60, 24}, false},
    {kCheckBox, L"ChBox", 0, 2, Holder::PicHead, {0, 0, 300, 24}, false},
    {kProgressBar, L"ProgrLoad", kOne, kOne, Holder::Form, {0, 0, 400, 20}, false},
};

// Windowless labels: on the form, and LabBox on PicHead.
struct LabelRow {
    const wchar_t* name;
    Holder holder;
    RECT place;  // left, top, width, height in pixels
    bool visible;
};

constexpr LabelRow kLabels[] = {
    {L"LabSubT", Holder::Form, {8, 35, 790, 22}, true},
    {L"LabScannedCap", Holder::Form, {0, 0, 200, 20}, false},
    {L"LabScanned", Holder::Form, {0, 0, 200, 20}, false},
    {L"LabDetectedCap", Holder::Form, {0, 0, 200, 20}, false},
    {L"LabDetected", Holder::Form, {0, 0, 200, 20}, false},
    {L"LabScanType", Holder::Form, {0, 0, 300, 20}, false},
    {L"LabScanning", Holder::Form, {0, 0, 500, 20}, false},
    {L"LabElapsed", Holder::Form, {0, 0, 200, 20}, false},
    {L"LabScanStatus", Holder::Form, {0, 0, 200, 20}, false},
    {L"LabDesc", Holder::Form, {0, 0, 500, 40}, false},
    {L"Lab2B", Holder::Form, {0, 0, 300, 20}, false},
    {L"LabProcessCount", Holder::Form, {0, 0, 300, 20}, false},
    {L"LabBox", Holder::PicHead, {0, 0, 400, 20}, false},
};

// The picture slots 1 to 26 and the store's ids, in load order.
constexpr LONG kPictureIds[26] = {58, 74, 62, 63, 64, 65, 66, 59, 60, 61, 67, 68, 69,
                                  106, 109, 73, 75, 76, 77, 78, 79, 80, 81, 82, 83, 90};

// The tab tiles' pictures: Security, Settings, Extras, More
// (TABBUTTON_SCANNER, _SETTINGS, _UTILITIES, _ABOUT).
constexpr LONG kTabPictures[4] = {44, 45, 47, 49};
constexpr LONG kCentred = 1;      // the tiles' TextAlign
constexpr LONG kVectorLook = 13;  // BtnCob's eVector
constexpr LONG kLeftAligned = 0;  // BtnCob's CaptionAlign
constexpr COLORREF kLinkBlue = RGB(0, 0, 255);
constexpr wchar_t kLinkFont[] = L"Calibri";  // the home page's lines
constexpr double kLinkPoints = 12;

// The events this window handles itself.
constexpr DISPID kWindowResize = 1, kWindowUnload = 2;  // ControlBox
constexpr DISPID kSwitchClick = 1;                      // RadioButton.Click(mNewValue)

RECT Twips(const RECT& pixels) {
    return {forms::PixelsToTwipsX(pixels.left), forms::PixelsToTwipsY(pixels.top), forms::PixelsToTwipsX(pixels.right),
            forms::PixelsToTwipsY(pixels.bottom)};
}

RECT Edges(const RECT& place) { return {place.left, place.top, place.left + place.right, place.top + place.bottom}; }

}  // namespace

void FrmMain::CreateControls() {
    const HWND form = Window();
    picHead_.Create(form, L"PicHead", Edges({4, 83, 798, 272}));
    picHead_.SetBackColor(RGB(255, 255, 255));
    picHead_.SetFont(forms::MakeFont(L"Segoe UI", 10));
    picHead_.Cls();
    picHeader_.Create(form, L"PicHeader", Edges({4, 7, 262, 50}));
    picHeader_.SetBackColor(RGB(255, 255, 255));
    picHeader_.Cls();
    picInDraw_.Create(picHead_.ContainerWindow(), L"PicInDraw", Edges({0, 0, 150, 150}));
    picInDraw_.SetBackColor(RGB(255, 255, 255));
    picInDraw_.Cls();
    const wchar_t* boxNames[] = {L"PicBox", L"PicBox2", L"PicBox3"};
    for (size_t i = 0; i < picBoxes_.size(); ++i) {
        picBoxes_[i].Create(form, boxNames[i], Edges({0, 0, 200, 200}));
        picBoxes_[i].SetBackColor(RGB(255, 255, 255));
        picBoxes_[i].Cls();
    }
    lvProcesses_.Create(form, Edges({10, 90, 786, 380}), LVS_SHOWSELALWAYS,
                        LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    listModel_ = std::make_unique<ListViewControl>(lvProcesses_.Window());
    lvProcesses_.onMouseDown = [this](const forms::MouseArgs& a) { listPart_->ListMouseDown(a); };
    lvProcesses_.onItemClick = [this](int item) { listPart_->ListItemClick(item); };
    lvProcesses_.onMouseUp = [this](const forms::MouseArgs& a) { listPart_->ListMouseUp(a); };
    lvProcesses_.onDblClick = [this] { listPart_->ListDblClick(); };
    txtProcesses_.Create(form, Edges({10, 90, 786, 380}));
    for (forms::TextBox& box : txtActInfo_) box.Create(form, Edges({0, 0, 300, 60}));
    cmdInterProc_.Create(form, L"CmdInterProc");

    for (const LabelRow& row : kLabels) {
        forms::Label& label =
            row.holder == Holder::Form ? Labels().Add(row.name) : picHead_.Labels().Add(row.name);
        label.Move(Edges(row.place));
        label.SetFont(forms::MakeFont(L"Segoe UI", 10));
        label.SetVisible(row.visible);
    }
    // The process count stands against the refresh link to its right.
    if (forms::Label* count = Lab(L"LabProcessCount")) count->SetAlignment(forms::LabelAlignment::Right);
    // The scanning screen's counters and status line stand centred in their
    // spans beside and under the centred picture, as the picture itself.
    for (const wchar_t* name : {L"LabScannedCap", L"LabScanned", L"LabDetectedCap", L"LabDetected", L"LabScanStatus"})
        if (forms::Label* label = Lab(name)) label->SetAlignment(forms::LabelAlignment::Center);

    RouteCaptionBox();
    routes_.Route(L"RadSett", [this](forms::ControlEventArgs& e) {
        if (e.Id() == kSwitchClick) listPart_->RadSettClick(e.Index(), e.Bool(0));
    });
    for (const DrawnRow& row : kDrawnControls) {
        const HWND parent = row.holder == Holder::Form ? nullptr : picHead_.ContainerWindow();
        for (int index = row.first; index <= row.last; ++index) {
            forms::HostedControl* control = AddControl(row.progId, row.name, index, Twips(row.place), nullptr, parent);
            if (control && !row.visible) control->SetVisible(false);
        }
    }
    DesignControls();

    // The five timers, all off until their page starts them.
    timScanUpdate_ = std::make_unique<forms::FormTimer>([this] { if (onTimScanUpdate) onTimScanUpdate(); }, 250, false);
    timSwitch_ = std::make_unique<forms::FormTimer>([this] { if (onTimSwitch) onTimSwitch(); }, 2000, false);
    timSwitch2_ = std::make_unique<forms::FormTimer>([this] { if (onTimSwitch2) onTimSwitch2(); }, 2000, false);
    timerClean_ = std::make_unique<forms::FormTimer>([this] { listPart_->TimerCleanTick(); }, 1000, false);
    timerRefresh_ = std::make_unique<forms::FormTimer>([this] { listPart_->TimerRefreshTick(); }, 5000, false);
}

// The looks the form's design gives the tiles and links; the painters set
// only captions, pictures of the menus, colours, places and visibility.
void FrmMain::DesignControls() {
    // The menu tiles: active, in the semibold face, of a fixed size, each
    // caption centred under its centred picture.
    for (int index = 0; index <= 3; ++index) {
        forms::HostedControl* tile = Ctl(L"OptBtnSet", index);
        if (!tile) continue;
        (void)tile->Put(L"ButtonActive", comkit::BoolValue(true));
        comkit::ComPtr<IFontDisp> font = forms::MakeFont(L"Segoe UI Semibold", 12);
        (void)tile->PutRef(L"Font", font.Get());
        (void)tile->Put(L"AutoSize", comkit::BoolValue(false));
        (void)tile->Put(L"TextAlign", comkit::LongValue(kCentred));
    }
    // The tab tiles: the picture that names each, in every state, over its
    // centred caption.
    for (int index = 0; index <= 3; ++index) {
        forms::HostedControl* tile = Ctl(L"TabEx", index);
        if (!tile) continue;
        for (const wchar_t* state : {L"ButtonIcon", L"ButtonIcon2", L"ButtonIcon3"})
            (void)tile->Put(state, comkit::LongValue(kTabPictures[index]));
        (void)tile->Put(L"ButtonActive", comkit::BoolValue(true));
        comkit::ComPtr<IFontDisp> font = forms::MakeFont(L"Segoe UI Semibold", 12);
        (void)tile->PutRef(L"Font", font.Get());
        (void)tile->Put(L"TextAlign", comkit::LongValue(kCentred));
    }
    // The tab area's links (the home page's four, the scan type page's help):
    // flat on the tab area's white, blue, in the face of the home page's
    // lines and one text line tall, so that on lines that close together they
    // neither meet nor cover a value (AutoSize2 gives each the width of its
    // caption).
    comkit::ComPtr<IFontDisp> linkFont = forms::MakeFont(kLinkFont, kLinkPoints);
    const LONG linkHeight = forms::MeasureText(picHead_.Dc(), linkFont.Get(), L"").cy;
    for (int index = 3; index <= 6; ++index) {
        forms::HostedControl* link = Ctl(L"BtnOptional", index);
        if (!link) continue;
        (void)link->Put(L"ButtonStyle", comkit::LongValue(kVectorLook));
        (void)link->Put(L"BackColor", comkit::LongValue(static_cast<LONG>(picHead_.BackColor())));
        (void)link->Put(L"ForeColor", comkit::LongValue(static_cast<LONG>(kLinkBlue)));
        (void)link->PutRef(L"Font", linkFont.Get());
        (void)link->Put(L"CaptionAlign", comkit::LongValue(kLeftAligned));
        const RECT place = link->Placement();
        link->Move(place.left, place.top, place.right, forms::PixelsToTwipsY(linkHeight));
    }
}

void FrmMain::RouteCaptionBox() {
    routes_.Route(L"CBox", [this](forms::ControlEventArgs& e) {
        if (e.Id() == kWindowResize) {
            LONG event = e.Long(0), left = e.Long(1), top = e.Long(2), width = e.Long(3), height = e.Long(4);
            CBoxWindowResize(event, left, top, width, height);
            // The box passes its restore rectangle by reference; a box that
            // passed copies keeps its own and simply restores to it.
            (void)e.Argument(1).SetLong(left);
            (void)e.Argument(2).SetLong(top);
            (void)e.Argument(3).SetLong(width);
            (void)e.Argument(4).SetLong(height);
        } else if (e.Id() == kWindowUnload) {
            CBoxWindowUnload();
        }
    });
}

forms::Label* FrmMain::Lab(const std::wstring& name) const {
    if (forms::Label* onForm = Labels().Find(name)) return onForm;
    return const_cast<forms::PictureBox&>(picHead_).Labels().Find(name);
}

void FrmMain::CreateEffects() {
    for (size_t i = 0; i < effects_.size(); ++i) {
        Effect& effect = effects_[i];
        if (FAILED(CoCreateInstance(CLSID_ElemMoveEffect, nullptr, CLSCTX_INPROC_SERVER, IID__ElemMoveEffect,
                                    effect.object.PutVoid())))
            continue;
        effect.sink = comkit::EventSink::Make(DIID___ElemMoveEffect);
        const int which = static_cast<int>(i);
        effect.sink->SetHandler([this, which](DISPID id, DISPPARAMS* arguments) { EffectEvent(which, id, arguments); });
        if (FAILED(effect.sink->Connect(effect.object.Get()))) effect.sink = nullptr;
    }
}

void FrmMain::FreeEffects() {
    for (Effect& effect : effects_) {
        if (effect.object) {
            effect.object->StopBnc();
            effect.object->StopRotation();
        }
        if (effect.sink) effect.sink->Disconnect();
        effect.sink = nullptr;
        effect.object = nullptr;
    }
}

void FrmMain::EffectEvent(int which, DISPID id, DISPPARAMS* arguments) {
    if (!arguments) return;
    if (const EffectHandler& handler = effectHandlers_.at(static_cast<size_t>(which))) {
        handler(id, *arguments);
        return;
    }
    if (which == 0) SlideEvent(id, *arguments);
    if (onEffectEvent) onEffectEvent(which, id, *arguments);
}

// The page slide: no input while it runs, the old page's controls hidden at
// its start, a repaint at each step and at its end. The action that belongs
// to the new screen follows the end; the periodic repaint of the pages that
// show stored settings and the home page's list clean-up are started here,
// the other screens' actions come with them.
void FrmMain::SlideEvent(DISPID id, DISPPARAMS& arguments) {
    constexpr DISPID kMovEffectStart = 1, kMovEffectRun = 2, kMovEffectEnd = 3;
    switch (id) {
    case kMovEffectStart:
        sliding_ = true;
        SetEnabled(false);
        HidePageControls();
        break;
    case kMovEffectRun:
        ObjectPaintEx(forms::EventArgument(arguments, 0).Long());
        break;
    case kMovEffectEnd: {
        ObjectPaintEx(forms::EventArgument(arguments, 0).Long());
        SetEnabled(true);
        sliding_ = false;
        const bool home = pages.activeSubFrame == subscreen::kHomeEntry || pages.activeSubFrame == subscreen::kHome;
        // Each paint of these pages reads the settings again.
        if (ShowsStoredSettings(pages)) timerRefresh_->SetEnabled(true);
        if (pages.activeFrame == screen::kMain && home) listPart_->StartRefreshClean();
        break;
    }
    default:
        break;
    }
}

void FrmMain::LoadFormImages() {
    if (services_.picture)
        for (size_t slot = 0; slot < pictures_.size(); ++slot) pictures_[slot] = services_.picture(kPictureIds[slot]);
    PlaceMenuTiles();
}

void FrmMain::PlaceMenuTiles() {
    const LONG top = (picHead_.ScaleHeight() - 170) / 2;
    for (int index = 0; index <= 3; ++index)
        if (forms::HostedControl* tile = Ctl(L"OptBtnSet", index))
            tile->Move(forms::PixelsToTwipsX(40), forms::PixelsToTwipsY(top), forms::PixelsToTwipsX(150),
                       forms::PixelsToTwipsY(170));
}

void FrmMain::FreeFormImages() {
    for (comkit::ComPtr<IUnknown>& picture : pictures_) picture = nullptr;
}

IUnknown* FrmMain::Picture(int slot) const {
    if (slot < 1 || slot > static_cast<int>(pictures_.size())) return nullptr;
    return pictures_[static_cast<size_t>(slot - 1)].Get();
}

_PaintCanvas* FrmMain::Canvas() {
    if (!canvas_)
        (void)CoCreateInstance(CLSID_PaintCanvas, nullptr, CLSCTX_INPROC_SERVER, IID__PaintCanvas, canvas_.PutVoid());
    return canvas_.Get();
}

_TaskBarObject* FrmMain::TaskbarObj() {
    if (!taskbarObj_)
        (void)CoCreateInstance(CLSID_TaskBarObject, nullptr, CLSCTX_INPROC_SERVER, IID__TaskBarObject,
                               taskbarObj_.PutVoid());
    return taskbarObj_.Get();
}

}  // namespace veltrane::app

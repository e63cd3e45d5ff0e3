/*
 * Hosts three button controls in one small window and turns their clicks into requests that the
 * box's own host may refuse. Create makes the surface window and then the children. InitProperties
 * or ReadProperties then fills the members through the property table and passes them on to the
 * buttons. A click arrives in ControlEvent, and it and the matching Raise method end in the same
 * handler. The handler records the new state, fires the event with members passed by reference,
 * and then reads the host's answer from reject_.
 */
#include "libs/controls/control_box.h"

#include "libs/comkit/late_binding.h"
#include "libs/controls/event_arguments.h"
#include "libs/controls/mod_controls.h"
#include "libs/controls/property_table.h"
#include "libs/forms/font_object.h"
#include "libs/forms/property_bag.h"
#include "libs/forms/twips.h"

namespace veltrane::controls {
namespace {

constexpr int kButtonWidth = 32;
constexpr int kButtonHeight = 25;
constexpr DISPID kChildClick = 1;
// These two icon numbers also serve as the toggle's memory: MaxRestoreClicked reads the button's
// current icon to decide which request comes next.
constexpr LONG kMaximizePicture = 41;
constexpr LONG kRestorePicture = 42;
constexpr int kSingleControl = -1;  // not a member of a control array

// The stored design of the three children.
struct ChildDesign {
    const wchar_t* name;
    int left;
    LONG picture;
    const wchar_t* caption;
};
// The order must match the Child enum, because CreateChildren, EnabledChanged and ReadProperties
// all pair their own arrays with children_ by index.
constexpr ChildDesign kChildren[] = {
    {L"BtnMin", 0, 40, L"Minimize"},
    {L"BtnMaxRes", kButtonWidth, kMaximizePicture, L"Maximize"},
    {L"BtnClose", 2 * kButtonWidth, 39, L"Close"},
};

// The third and fourth members carry width and height, not the right and bottom edges. For
// BtnMaxRes both left and the third member are 32 pixels, converted to twips.
RECT ChildPlacement(int left) {
    return {forms::PixelsToTwipsX(left), 0, forms::PixelsToTwipsX(kButtonWidth), forms::PixelsToTwipsY(kButtonHeight)};
}

}  // namespace

ControlBox::ControlBox() { DeclareEventInterface(DIID___ControlBox); }

// Built on the first call and shared by all boxes, so the rows hold member pointers and the calls
// pass the box. Each row ties a property name to its member and to the method that carries a new
// value to the buttons or tooltips.
const PropertyTable<ControlBox>& ControlBox::Table() {
    using B = ControlBox;
    static const PropertyTable<B> table{
        {L"MaxButtonEnabled", &B::maxEnabled_, Flag(true), Flag(true), 0, &B::EnabledChanged},
        {L"MinButtonEnabled", &B::minEnabled_, Flag(true), Flag(true), 0, &B::EnabledChanged},
        {L"CloseButtonEnabled", &B::closeEnabled_, Flag(true), Flag(true), 0, &B::EnabledChanged},
        {L"CloseOnly", &B::closeOnly_, Flag(false), Flag(false), 0, &B::ArrangeButtons},
        {L"MaxText", &B::maxText_, Text(L"Maximize"), Text(L"Maximize"), 0, &B::MaxTextChanged},
        {L"MinText", &B::minText_, Text(L"Minimize"), Text(L"Minimize"), 0, &B::MinTextChanged},
        {L"RestoreText", &B::restoreText_, Text(L"Restore"), Text(L"Restore"), 0, &B::RestoreTextChanged},
        {L"CloseText", &B::closeText_, Text(L"Close"), Text(L"Close"), 0, &B::CloseTextChanged},
    };
    return table;
}

// ---------------------------------------------------------------- children

HRESULT ControlBox::Create(IControlSite* site, LONG parentHwnd, LONG left, LONG top, LONG width, LONG height) {
    // The surface comes first because its window is what ContainerWindow gives the children as
    // their parent.
    if (HRESULT made = DrawnControl::Create(site, parentHwnd, left, top, width, height); FAILED(made)) return made;
    if (HRESULT made = CreateChildren(); FAILED(made)) {
        // Takes down the surface and whichever children were already made; the caller still gets
        // the original error.
        Destroy();
        return made;
    }
    return S_OK;
}

// Each button is created and then loaded from a property bag filled here, as if its design had
// been stored. The first failure ends the loop and leaves the remaining entries null, which
// Destroy allows for.
HRESULT ControlBox::CreateChildren() {
    for (size_t i = 0; i < children_.size(); ++i) {
        const ChildDesign& design = kChildren[i];
        children_[i] = forms::HostedControl::Create(*this, L"CControls.StdControlButton", design.name,
                                                    kSingleControl, ChildPlacement(design.left));
        if (!children_[i]) return REGDB_E_CLASSNOTREG;
        comkit::ComPtr<forms::PropertyBag> stored = forms::PropertyBag::Make();
        comkit::Bstr caption(design.caption);
        VARIANT picture = comkit::LongValue(design.picture), text = comkit::TextValue(caption.Get()),
                active = comkit::BoolValue(true);
        stored->Write(L"ButtonIcon", &picture);
        stored->Write(L"Caption", &text);
        stored->Write(L"ButtonActive", &active);
        if (!children_[i]->Load(*stored.Get())) return E_FAIL;
    }
    return S_OK;
}

// Children go before the window that contains them. Resetting each pointer lets the null checks
// elsewhere skip a button that is gone, so a later property change does not reach it.
HRESULT ControlBox::Destroy() {
    for (auto& child : children_) {
        if (child) child->Destroy();
        child.Reset();
    }
    for (TooltipBinding& tooltip : tooltips_) tooltip.Destroy();
    return DrawnControl::Destroy();
}

// Both bases deal in ambient fonts. The qualified call asks the box's own host; an unqualified one
// would call this method again without end.
comkit::ComPtr<IFontDisp> ControlBox::AmbientFont() const { return DrawnControl::AmbientFont(); }

void ControlBox::DressChildren() {
    for (auto& child : children_) {
        if (child) child->Put(L"DrawColor", comkit::LongValue(static_cast<LONG>(backColor_)));
    }
    EnabledChanged();
}

// Writes all three flags whichever one changed. The local array is in Child order, not in the
// order of the table rows.
void ControlBox::EnabledChanged() {
    const bool enabled[] = {minEnabled_, maxEnabled_, closeEnabled_};
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i]) children_[i]->Put(L"Enabled", comkit::BoolValue(enabled[i]));
    }
}

// With closeOnly_ the close button moves from pixel 64 to pixel 0, taking the place of the two
// hidden ones. Resized then fits the box to what is left.
void ControlBox::ArrangeButtons() {
    if (children_[kMin]) children_[kMin]->SetVisible(!closeOnly_);
    if (children_[kMaxRes]) children_[kMaxRes]->SetVisible(!closeOnly_);
    if (children_[kClose]) {
        children_[kClose]->Move(forms::PixelsToTwipsX(closeOnly_ ? 0 : 2 * kButtonWidth), 0,
                                forms::PixelsToTwipsX(kButtonWidth), forms::PixelsToTwipsY(kButtonHeight));
    }
    Resized();
}

// Forces a fixed size: 96 by 25 pixels with three buttons, 32 by 25 with close alone. The
// comparison ends the recursion, since the pass that finds the size right redraws instead of
// resizing again.
void ControlBox::Resized() {
    const int width = closeOnly_ ? kButtonWidth : 3 * kButtonWidth;
    if (Surface().ClientWidth() != width || Surface().ClientHeight() != kButtonHeight) {
        SetSizePixels(width, kButtonHeight);
        return;  // the resize that follows comes back here
    }
    Redraw(kNormal);
}

void ControlBox::Redraw(int state) {
    // Nothing of its own shows: the children cover it.
    Surface().SetBackColor(backColor_);
    // Clear fills the image with the colour set just before, so the two calls cannot be swapped.
    Surface().Clear();
    Surface().Refresh();
}

// ---------------------------------------------------------------- persistence

HRESULT ControlBox::InitProperties() {
    // Must name DrawnControl: the box's own AmbientBackColor, meant for its children, returns
    // backColor_ and would assign the member to itself. It also has to run before DressChildren,
    // which hands the colour on.
    backColor_ = DrawnControl::AmbientBackColor();
    Table().Init(*this);
    DressChildren();
    // A newly placed box gets no tooltip windows.
    ArrangeButtons();
    return S_OK;
}

HRESULT ControlBox::ReadProperties(IPropertyBag* bag) {
    backColor_ = DrawnControl::AmbientBackColor();
    if (HRESULT read = Table().Read(*this, bag); FAILED(read)) return read;
    DressChildren();
    // In Child order. The middle button starts with maxText_ because CreateChildren gave it the
    // maximize icon.
    const std::wstring* texts[] = {&minText_, &maxText_, &closeText_};
    for (size_t i = 0; i < tooltips_.size(); ++i) {
        TooltipBinding& tooltip = tooltips_[i];
        const std::pair<const wchar_t*, LONG> settings[] = {{L"Style", 0}, {L"DelayTime", 200}, {L"VisibleTime", 5000}};
        if (HRESULT set = tooltip.SetText(*texts[i]); FAILED(set)) return set;
        for (const auto& [name, value] : settings) {
            if (HRESULT set = tooltip.Put(name, comkit::LongValue(value)); FAILED(set)) return set;
        }
        // The tooltip is attached to the child's window, so Create must have run before the
        // properties are read. Text and settings are put in before the tooltip is created.
        if (HRESULT made = tooltip.Create(children_[i] ? children_[i]->Window() : nullptr, false); FAILED(made))
            return made;
    }
    ArrangeButtons();
    return S_OK;
}

HRESULT ControlBox::WriteProperties(IPropertyBag* bag) { return Table().Write(*this, bag); }

// ---------------------------------------------------------------- properties

void ControlBox::MinTextChanged() { tooltips_[kMin].SetText(minText_); }
// The middle button has one tooltip for two texts. This sets it unless the state is kMaximized,
// when RestoreTextChanged does; the text not shown is stored and used at the next toggle.
void ControlBox::MaxTextChanged() {
    if (windowState_ != kMaximized) tooltips_[kMaxRes].SetText(maxText_);
}
void ControlBox::RestoreTextChanged() {
    if (windowState_ == kMaximized) tooltips_[kMaxRes].SetText(restoreText_);
}
void ControlBox::CloseTextChanged() { tooltips_[kClose].SetText(closeText_); }

// The accessors find their row by name, so each string here must match one in Table exactly.
// Storing the value and reacting to it are left to the table.
HRESULT ControlBox::get_CloseOnly(VARIANT_BOOL* value) { return Table().Get(*this, L"CloseOnly", value); }
HRESULT ControlBox::put_CloseOnly(VARIANT_BOOL value) { return Table().Put(*this, L"CloseOnly", value); }
HRESULT ControlBox::get_MinText(BSTR* value) { return Table().Get(*this, L"MinText", value); }
HRESULT ControlBox::put_MinText(BSTR value) { return Table().Put(*this, L"MinText", value); }
HRESULT ControlBox::get_MaxText(BSTR* value) { return Table().Get(*this, L"MaxText", value); }
HRESULT ControlBox::put_MaxText(BSTR value) { return Table().Put(*this, L"MaxText", value); }
HRESULT ControlBox::get_RestoreText(BSTR* value) { return Table().Get(*this, L"RestoreText", value); }
HRESULT ControlBox::put_RestoreText(BSTR value) { return Table().Put(*this, L"RestoreText", value); }
HRESULT ControlBox::get_CloseText(BSTR* value) { return Table().Get(*this, L"CloseText", value); }
HRESULT ControlBox::put_CloseText(BSTR value) { return Table().Put(*this, L"CloseText", value); }
HRESULT ControlBox::get_MaxButtonEnabled(VARIANT_BOOL* value) { return Table().Get(*this, L"MaxButtonEnabled", value); }
HRESULT ControlBox::put_MaxButtonEnabled(VARIANT_BOOL value) { return Table().Put(*this, L"MaxButtonEnabled", value); }
HRESULT ControlBox::get_MinButtonEnabled(VARIANT_BOOL* value) { return Table().Get(*this, L"MinButtonEnabled", value); }
HRESULT ControlBox::put_MinButtonEnabled(VARIANT_BOOL value) { return Table().Put(*this, L"MinButtonEnabled", value); }
HRESULT ControlBox::get_CloseButtonEnabled(VARIANT_BOOL* value) {
    return Table().Get(*this, L"CloseButtonEnabled", value);
}
HRESULT ControlBox::put_CloseButtonEnabled(VARIANT_BOOL value) {
    return Table().Put(*this, L"CloseButtonEnabled", value);
}

// The handlers set the state before they fire, so a host that reads it while answering sees the
// state being requested.
HRESULT ControlBox::get_WindowState(LONG* value) {
    if (!value) return E_POINTER;
    *value = windowState_;
    return S_OK;
}

// ---------------------------------------------------------------- requests

HRESULT ControlBox::RaiseResize() {
    MaxRestoreClicked();
    return S_OK;
}

HRESULT ControlBox::RaiseClose() {
    CloseClicked();
    return S_OK;
}

HRESULT ControlBox::RaiseMinimize() {
    MinimizeClicked();
    return S_OK;
}

// Children are told apart by address, and events other than the click are dropped.
void ControlBox::ControlEvent(forms::HostedControl& control, DISPID event, DISPPARAMS&) {
    if (event != kChildClick) return;
    if (&control == children_[kMin].Get()) {
        MinimizeClicked();
    } else if (&control == children_[kMaxRes].Get()) {
        MaxRestoreClicked();
    } else if (&control == children_[kClose].Get()) {
        CloseClicked();
    }
}

// Expects reject_ to be false on entry. The rectangle and reject_ are passed as references to the
// members, so what the host writes there stays: a rectangle it leaves goes out with the next
// request. The event number is a local copy, so writing to it does not affect the caller. Any
// nonzero reject_ counts as a refusal.
bool ControlBox::RequestResize(LONG event) {
    LONG request = event;
    EventArguments arguments{comkit::LongRef(&request),      comkit::LongRef(&restoreLeft_),
                             comkit::LongRef(&restoreTop_),  comkit::LongRef(&restoreWidth_),
                             comkit::LongRef(&restoreHeight_), comkit::BoolRef(&reject_)};
    Fire(kWindowResize, arguments.Params());
    return reject_ != VARIANT_FALSE;
}

void ControlBox::MinimizeClicked() {
    // The host may unload its form (and so this box) while it answers.
    const comkit::ComPtr<IUnknown> hold = SurfaceHold();
    windowState_ = kMinimizeRequested;
    RequestResize(1);  // a refusal is ignored, and not carried into the next request
    reject_ = VARIANT_FALSE;
}

// The button's icon, not windowState_, decides the direction. With icon 41 the state becomes 2,
// request 2 is fired and, if accepted, the icon becomes 42 and the tooltip restoreText_. The next
// click finds 42, fires request 3 and puts 41 back. A refusal sets the state to kNone and leaves
// icon and tooltip alone.
void ControlBox::MaxRestoreClicked() {
    const comkit::ComPtr<IUnknown> hold = SurfaceHold();
    // A separate reference, because Destroy resets children_ and may run while the host answers.
    const comkit::ComPtr<forms::HostedControl> button = children_[kMaxRes];
    if (!button) return;
    reject_ = VARIANT_FALSE;
    comkit::Variant picture;
    // An icon that cannot be read or converted to a number counts as restore.
    const bool maximize = SUCCEEDED(button->Get(L"ButtonIcon", &picture)) &&
                          SUCCEEDED(VariantChangeType(&picture, &picture, 0, VT_I4)) &&
                          picture.get().lVal == kMaximizePicture;
    if (maximize) {
        windowState_ = kMaximized;
        suite::WorkArea area;
        // If the work area is not available, the rectangle members keep their earlier values and
        // are sent as they are.
        if (GetWorkArea(area)) {
            restoreLeft_ = area.left;
            restoreTop_ = area.top;
            restoreWidth_ = area.width;
            restoreHeight_ = area.height;
        }
    } else {
        windowState_ = kRestored;
    }
    if (RequestResize(maximize ? 2 : 3)) {
        windowState_ = kNone;
        reject_ = VARIANT_FALSE;
        return;
    }
    // Checked after the event, since the host may have taken the button down while answering.
    if (button->Control()) {
        button->Put(L"ButtonIcon", comkit::LongValue(maximize ? kRestorePicture : kMaximizePicture));
        tooltips_[kMaxRes].SetText(maximize ? restoreText_ : maxText_);
    }
    reject_ = VARIANT_FALSE;
}

// The box closes nothing itself; it only asks. An accepted request leaves the state at kClosing, a
// refused one returns it to kNone. The members are touched after Fire, which is why the hold must
// last to the end.
void ControlBox::CloseClicked() {
    const comkit::ComPtr<IUnknown> hold = SurfaceHold();
    reject_ = VARIANT_FALSE;
    windowState_ = kClosing;
    EventArguments arguments{comkit::BoolRef(&reject_)};
    Fire(kWindowUnload, arguments.Params());
    if (reject_ != VARIANT_FALSE) windowState_ = kNone;
    reject_ = VARIANT_FALSE;
}

}  // namespace veltrane::controls

/*
 * Implements two picture-only controls that share one template and differ in what a click does to
 * their value. A static table ties property keys to fields, defaults and follow-up methods. A left
 * press passes from SurfaceMouse to the derived class's Toggle, which updates the value and fires
 * Click with by-reference arguments; the repaint comes after the handler returns. Redraw picks the
 * picture by value and the opacity by the enabled flag.
 */
#include "libs/controls/check_controls.h"

#include "libs/comkit/late_binding.h"
#include "libs/controls/canvas_paint.h"
#include "libs/controls/event_arguments.h"

namespace veltrane::controls {
namespace {

// Alpha values for CanvasPaint::Picture: 100 of 255 leaves a disabled control at about 39 percent.
constexpr BYTE kEnabledOpacity = 255;
constexpr BYTE kDisabledOpacity = 100;

}  // namespace

// The fields belong to C while the table works on D, hence the cast on each member pointer. The
// table is built on the first call and then shared by all instances of that Derived.
template <class Interface, class Derived>
const PropertyTable<Derived>& CheckControl<Interface, Derived>::Table() {
    using C = CheckControl<Interface, Derived>;
    using D = Derived;
    // The three state keys are always stored; a bag without them reads 0,
    // False, False. Enabled and Value report no change.
    static const PropertyTable<D> table{
        {L"BackColor", static_cast<OLE_COLOR D::*>(&C::backColor_), kAmbientBack, kNoDefault,
         kToSurfaceBack | kRedraw},
        {L"BUTTONVALUE", static_cast<bool D::*>(&C::value_), Flag(false), kNoDefault, kUnreported | kRedraw},
        {L"BUTTONENABLED", static_cast<bool D::*>(&C::enabled_), Flag(true), kNoDefault, kUnreported | kRedraw,
         static_cast<void (D::*)()>(&C::ApplyEnabled)},
        {L"ToolTip", static_cast<std::wstring D::*>(&C::toolTip_), Text(L""), Text(L""), 0,
         static_cast<void (D::*)()>(&C::RefreshTooltip)},
        {L"ToolTipTitle", static_cast<std::wstring D::*>(&C::toolTipTitle_), Text(L""), Text(L""), 0,
         static_cast<void (D::*)()>(&C::RefreshTooltip)},
        {L"ToolTipIcon", static_cast<LONG D::*>(&C::toolTipIcon_), Number(0), Number(0), 0,
         static_cast<void (D::*)()>(&C::RefreshTooltip)},
        {L"ToolTipStyle", static_cast<LONG D::*>(&C::toolTipStyle_), Number(0), Number(0), 0,
         static_cast<void (D::*)()>(&C::RefreshTooltip)},
    };
    return table;
}

template <class Interface, class Derived>
HRESULT CheckControl<Interface, Derived>::InitProperties() {
    // The fields must hold their defaults before the steps below, which read them.
    Table().Init(Self());
    this->handCursor_ = enabled_;
    Resized();
    RefreshTooltip();
    return S_OK;
}

template <class Interface, class Derived>
HRESULT CheckControl<Interface, Derived>::ReadProperties(IPropertyBag* bag) {
    // A failed read leaves before cursor, size and tooltip are brought in line with the fields.
    if (HRESULT read = Table().Read(Self(), bag); FAILED(read)) return read;
    // Not handed to the window: a control stored disabled still gets the mouse.
    this->handCursor_ = enabled_;
    Resized();
    RefreshTooltip();
    return S_OK;
}

template <class Interface, class Derived>
void CheckControl<Interface, Derived>::ApplyEnabled() {
    this->Surface().SetEnabled(enabled_);
    this->handCursor_ = enabled_;
    this->ApplyCursor();
}

template <class Interface, class Derived>
void CheckControl<Interface, Derived>::Redraw(int state) {
    HDC dc = this->Surface().Dc();
    // Without a window or device context nothing is drawn, and the state is not remembered either.
    if (!this->Surface().Window() || !dc) return;
    this->RememberState(state);
    this->Surface().SetBackColor(backColor_);
    this->Surface().Clear();
    {
        // The inner block ends the paint, and so detaches the canvas, before Refresh runs.
        CanvasPaint paint(this->Canvas(), dc);
        // A checked StdCheckBox gives 56, an unchecked one 57. The id is a local because
        // GetResource takes its address.
        LONG id = value_ ? Derived::kLook.pictureOn : Derived::kLook.pictureOff;
        comkit::ComPtr<IUnknown> picture;
        // If the lookup fails, the paint keeps the error, Picture draws nothing and the cleared
        // background remains.
        paint.Keep(this->Pictures()->GetResource(&id, picture.Put()));
        paint.Picture(picture.Get(), 0, 0, Derived::kLook.width, Derived::kLook.height,
                      enabled_ ? kEnabledOpacity : kDisabledOpacity);
    }
    this->Surface().Refresh();
}

template <class Interface, class Derived>
void CheckControl<Interface, Derived>::Resized() {
    const int width = Derived::kLook.width, height = Derived::kLook.height;
    // The size is fixed by the look: a RadioButton stretched to 100 x 27 is set back to 60 x 27.
    if (this->Surface().ClientWidth() != width || this->Surface().ClientHeight() != height) {
        this->SetSizePixels(width, height);
        return;  // the resize that follows repaints
    }
    Redraw(kNormal);
}

template <class Interface, class Derived>
void CheckControl<Interface, Derived>::SurfaceMouse(MouseEvent kind, short button, short, float, float) {
    const bool inside = this->CursorInside();
    switch (kind) {
    case MouseEvent::Down:
        if (inside) {
            // Toggle comes before Redraw so that the picture shows the new value. Another button,
            // or a disabled control, only repaints.
            if (button == 1 && enabled_) Self().Toggle();
            Redraw(kNormal);
        }
        break;
    case MouseEvent::Move:
        // A running timer means this entry has been handled, so further moves do not repaint.
        if (inside && !this->HoverTimerRunning()) {
            Redraw(kNormal);
            this->StartHoverTimer();
        }
        break;
    case MouseEvent::Up:
        if (inside) Redraw(kNormal);
        break;
    }
    if (enabled_) this->ShowHandCursor();
}

template <class Interface, class Derived>
void CheckControl<Interface, Derived>::HoverTick() {
    // The timer runs on while the cursor is inside; stopping it lets the next entry start it
    // again.
    if (this->CursorInside()) return;
    this->StopHoverTimer();
    Redraw(kNormal);
}

void StdCheckBox::Toggle() {
    VARIANT_BOOL newValue = VARIANT_TRUE;
    // Must be computed before value_ is set: a clear mark gives True, a mark already set gives
    // False. Click fires in both cases, and what the handler writes to the arguments is not read
    // back.
    VARIANT_BOOL changed = comkit::ToVariantBool(!value_);
    value_ = true;
    EventArguments arguments{comkit::BoolRef(&newValue), comkit::BoolRef(&changed)};
    Fire(kClick, arguments.Params());
}

// Sets or clears the mark from code without firing Click; any nonzero rState counts as set.
HRESULT StdCheckBox::SetCheckBoxState(VARIANT_BOOL rState) {
    value_ = rState != VARIANT_FALSE;
    Redraw(kNormal);
    return S_OK;
}

void RadioButton::Toggle() {
    // Inverted before the event, so a handler that reads Value sees the new state. From off,
    // stored is True; if the handler writes False, the switch ends off again. The reference
    // decides even over a Value put made inside the handler.
    value_ = !value_;
    VARIANT_BOOL stored = comkit::ToVariantBool(value_);
    EventArguments arguments{comkit::BoolRef(&stored)};
    Fire(kClick, arguments.Params());
    value_ = stored != VARIANT_FALSE;  // the handler's assignment is the value
}

// The member bodies defined above are visible only here and the header declares both
// instantiations extern, so another control built on this template needs its own line.
template class CheckControl<_StdCheckBox, StdCheckBox>;
template class CheckControl<_RadioButton, RadioButton>;

}  // namespace veltrane::controls

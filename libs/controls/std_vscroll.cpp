/*
 * Runs a vertical scroll bar with a thumb of fixed height. Setters, dragging and keys all change
 * one stored value, raise ValueChanged and repaint. Each paint first works out the thumb's
 * position from the value, and dragging uses that position and travel to turn a cursor row back
 * into a value. Mouse and key holds share two flags that decide which input wins and when the
 * hover look may appear.
 */
#include "libs/controls/std_vscroll.h"

#include "libs/comkit/bstr.h"
#include "libs/controls/canvas_paint.h"
#include "libs/controls/event_arguments.h"
#include "libs/controls/level_range.h"
#include "libs/controls/property_table.h"
#include "libs/forms/twips.h"

#include <climits>
#include <cmath>

namespace veltrane::controls {
namespace {

// A bar 286 rows high leaves 200 rows of travel.
constexpr int kTrackMargin = 86;  // rows the thumb cannot use: 80 of its own and 3 at each end

struct ThumbLook {
    BYTE penAlpha, fill;
};
// By paint state 1, 2, 3; and disabled.
constexpr ThumbLook kThumbLooks[] = {{80, 180}, {90, 170}, {100, 150}};
constexpr ThumbLook kDisabledThumb{40, 220};

}  // namespace

StdVScroll::StdVScroll() {
    DeclareEventInterface(DIID___StdVScroll);
    SetButtonLike(true);
    SetStandardEvents({kClick, kDblClick, kMouseDown, kMouseMove, kMouseUp, kKeyDown, kKeyPress, kKeyUp});
    SetFocusRedraw(FocusRedraw::Both);
}

const PropertyTable<StdVScroll>& StdVScroll::Table() {
    using S = StdVScroll;
    // Min, Max and Value have no flags or follow-up method; both load paths end in Resized, which
    // sees to the paint.
    static const PropertyTable<S> table{
        {L"Enabled", &S::enabled_, Flag(true), Flag(true), kToSurfaceEnabled | kRedraw},
        {L"HandCur", &S::handCursor_, Flag(false), Flag(false), kToSurfaceCursor},
        // Stored as they are; the setters below keep the range.
        {L"Min", &S::min_, Number(0), kNoDefault},
        {L"Max", &S::max_, Number(100), kNoDefault},
        {L"Value", &S::value_, Number(20), kNoDefault},
    };
    return table;
}

HRESULT StdVScroll::InitProperties() {
    Table().Init(*this);
    Resized();  // the width is fixed, whatever the container placed
    return S_OK;
}

HRESULT StdVScroll::ReadProperties(IPropertyBag* bag) {
    if (HRESULT read = Table().Read(*this, bag); FAILED(read)) return read;
    Resized();
    return S_OK;
}

HRESULT StdVScroll::WriteProperties(IPropertyBag* bag) { return Table().Write(*this, bag); }

// ---------------------------------------------------------------- properties

HRESULT StdVScroll::put_Enabled(VARIANT_BOOL value) { return Table().Put(*this, L"Enabled", value); }
HRESULT StdVScroll::get_Enabled(VARIANT_BOOL* value) { return Table().Get(*this, L"Enabled", value); }
// The key is HandCur, not the method's name; it must match the table row.
HRESULT StdVScroll::put_HandCursor(VARIANT_BOOL value) { return Table().Put(*this, L"HandCur", value); }
HRESULT StdVScroll::get_HandCursor(VARIANT_BOOL* value) { return Table().Get(*this, L"HandCur", value); }
HRESULT StdVScroll::get_Max(LONG* value) { return Table().Get(*this, L"Max", value); }
HRESULT StdVScroll::get_Min(LONG* value) { return Table().Get(*this, L"Min", value); }
HRESULT StdVScroll::get_Value(LONG* value) { return Table().Get(*this, L"Value", value); }

HRESULT StdVScroll::put_Max(LONG value) {
    // On failure both ends are set, so that Max stays above Min.
    if (FAILED(MaxFor(value, min_, max_))) {
        // Min is the largest number: the range moves down one instead.
        max_ = LONG_MAX;
        min_ = LONG_MAX - 1;
    }
    // Lowering Max pulls Value down with it: Value 80 becomes 50 when Max becomes 50. Only Max is
    // reported here, and ValueChanged is not raised.
    if (value_ > max_) value_ = max_;
    ReportChanged(L"Max");
    Redraw(kNormal);
    return S_OK;
}

HRESULT StdVScroll::put_Min(LONG value) {
    // The mirror of put_Max: on failure the range becomes the two smallest numbers, and a Value
    // below the new Min is raised to it.
    if (FAILED(MinFor(value, max_, min_))) {
        min_ = LONG_MIN;
        max_ = LONG_MIN + 1;
    }
    if (value_ < min_) value_ = min_;
    ReportChanged(L"Min");
    Redraw(kNormal);
    return S_OK;
}

HRESULT StdVScroll::put_Value(LONG value) {
    // With a range of 0 to 100, setting 150 stores 100. The event follows even when the value
    // stays the same.
    value_ = Clamped(value, min_, max_);
    ValueStored(true, kNormal);
    return S_OK;
}

void StdVScroll::RaiseValueChanged(const std::wstring& percent) {
    BSTR copy = comkit::Bstr(percent).Detach();
    // The handler gets the address of value_ itself, so a number it writes there lands in the
    // member. The text is a BSTR detached from its wrapper, which makes this method responsible
    // for freeing it.
    EventArguments arguments{comkit::LongRef(&value_), comkit::TextRef(&copy)};
    Fire(kValueChanged, arguments.Params());
    SysFreeString(copy);  // the handler's copy; what it wrote is discarded
}

void StdVScroll::ValueStored(bool report, int state) {
    // The event comes before the repaint, so the thumb is drawn from whatever the handler left in
    // value_.
    RaiseValueChanged(PercentTextWide(min_, max_, value_));
    if (report) ReportChanged(L"Value");
    Redraw(state);
}

void StdVScroll::Shown() {
    // Loading stores the three numbers unchecked, so the range and the value are tested here
    // before a percentage is worked out.
    if (max_ > min_ && min_ <= value_ && value_ <= max_) RaiseValueChanged(PercentTextWide(min_, max_, value_));
}

// ---------------------------------------------------------------- paint

void StdVScroll::Layout() {
    travel_ = Surface().ClientHeight() - kTrackMargin;
    // The thumb's top row is 3 plus its share of the travel. A bar too short for any travel keeps
    // the thumb at row 3.
    thumbTop_ = 3 + (travel_ > 0 ? FilledLength(min_, max_, value_, travel_, 0) : 0);
}

void StdVScroll::Redraw(int state) {
    HDC dc = Surface().Dc();
    if (!Surface().Window() || !dc) return;
    RememberState(state);
    // Refreshes thumbTop_ and travel_, which the drawing below and the mouse handling depend on.
    Layout();
    const LONG width = Surface().ClientWidth(), height = Surface().ClientHeight();
    Surface().SetBackColor(AmbientBackColor());
    Surface().Clear();
    CanvasPen pen(Canvas(), 0, 0, 0, 10);
    {
        CanvasPaint paint(Canvas(), dc);
        if (enabled_) {
            pen.SetColour(230, 230, 230, 255);
            paint.Outline(pen, 1, 1, width - 2, height - 2);
            pen.SetColour(0, 0, 0, 10);
            paint.Fill(230, 230, 230, 255, 2, 2, width - 4, height - 4);
        } else {
            paint.Fill(240, 240, 240, 255, 1, 1, width - 2, height - 2);
        }
        // An enabled bar in a state outside the three looks gets no thumb fill, just the outline
        // in the faint pen set above.
        const ThumbLook* look = !enabled_ ? &kDisabledThumb
                                : state >= kNormal && state <= kPressed ? &kThumbLooks[state - kNormal]
                                                                         : nullptr;
        if (look) {
            pen.SetColour(0, 0, 0, look->penAlpha);
            paint.Fill(look->fill, look->fill, look->fill, 255, 4, thumbTop_ + 1, width - 8, kThumbHeight - 2);
        }
        // For a top row of 43 and a thumb of 80 rows, the outline spans rows 43 to 122 and the
        // fill the 78 rows inside it.
        paint.Outline(pen, 3, thumbTop_, width - 4, thumbTop_ + kThumbHeight - 1);
    }
    Surface().Refresh();
}

void StdVScroll::Resized() {
    const int width = forms::TwipsToPixelsX(kWidthTwips);
    // The comparison stops the cycle: the resize it asks for comes back with the right width and
    // goes on to Redraw.
    if (Surface().ClientWidth() != width) {
        SetSizePixels(width, Surface().ClientHeight());
        return;  // the resize that follows repaints
    }
    Redraw(kNormal);
}

// ---------------------------------------------------------------- input

void StdVScroll::SurfaceMouse(MouseEvent kind, short button, short shift, float x, float y) {
    switch (kind) {
    case MouseEvent::Down:
        if (!OnThumb(y)) return;  // off the thumb: nothing, not even MouseDown
        // Remembers where on the thumb the press landed, so that the thumb does not jump to the
        // cursor when dragging starts.
        grabOffset_ = y - static_cast<float>(thumbTop_);
        PressByMouse();
        break;
    case MouseEvent::Move:
        // A held key blocks both dragging and the hover look, but the move is still relayed below.
        if (keyHeld_) break;
        if (mouseHeld_ && RangeUsable()) {
            const double top = forms::RoundHalfEven(y - grabOffset_);
            // Taken in double because Max - Min can exceed a LONG, as from LONG_MIN to LONG_MAX.
            const double span = static_cast<double>(max_) - static_cast<double>(min_);
            // Inverts Layout. With 200 rows of travel, a range of 0 to 100 and a grab offset of
            // 17, a cursor at row 110 gives top 93 and value (93 - 3) / 200 * 100 = 45.
            double wanted = static_cast<double>(min_) + std::nearbyint((top - 3) / travel_ * span);
            // Clamped while still a double, since the cursor may be far past either end and the
            // cast needs a number that fits a LONG.
            if (wanted < min_) wanted = min_;
            if (wanted > max_) wanted = max_;
            value_ = static_cast<LONG>(wanted);
            // Raised on each move of a drag, without the ReportChanged call that put_Value makes.
            RaiseValueChanged(PercentTextWide(min_, max_, value_));
            Redraw(kPressed);
        }
        if (OnThumb(y)) {
            if (!mouseHeld_) Redraw(kHover);
            ShowHandCursor();
            StartHoverTimer();
        }
        break;
    case MouseEvent::Up:
        mouseHeld_ = false;
        if (!keyHeld_) {
            // A release outside the window draws nothing here; a running hover timer restores the
            // normal look through HoverTick.
            if (CursorInside()) Redraw(OnThumb(y) ? kHover : kNormal);
            ShowHandCursor();
        }
        break;
    }
    RelayMouse(kind, button, shift, x, y);
}

void StdVScroll::SurfaceKey(KeyEvent kind, short keyCode, short shift) {
    if (kind == KeyEvent::Up) {
        DrawnControl::SurfaceKey(kind, keyCode, shift);  // the button rule
        return;
    }
    // A drag wins over the keyboard: the key changes no value but is still relayed.
    if (mouseHeld_) {
        keyHeld_ = false;
    } else {
        keyHeld_ = true;
        LONG stepped = value_;
        // The limits are tested before stepping because signed overflow is undefined and the clamp
        // comes too late to prevent it.
        if (keyCode == VK_UP && stepped > LONG_MIN) --stepped;
        if (keyCode == VK_DOWN && stepped < LONG_MAX) ++stepped;
        // Every key runs the setter, so any key raises ValueChanged.
        value_ = Clamped(stepped, min_, max_);
        ValueStored(true, kPressed);
    }
    RelayKey(kind, keyCode, shift);
}

void StdVScroll::HoverTick() {
    // While the mouse or a key is held, the pressed look must stay.
    if (mouseHeld_ || keyHeld_) return;
    RECT window{};
    POINT cursor{};
    if (!GetWindowRect(Surface().Window(), &window) || !GetCursorPos(&cursor)) return;
    if (!CursorInside()) {
        StopHoverTimer();
        Redraw(kNormal);
        return;
    }
    // Converts the screen row to one within the window: cursor 350 with the window's top at 300
    // gives row 50.
    Redraw(OnThumb(static_cast<float>(cursor.y - window.top)) ? kHover : kNormal);
}

}  // namespace veltrane::controls

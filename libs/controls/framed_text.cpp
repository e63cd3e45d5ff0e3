/*
 * Builds a text box from a frame painted on the surface and a system EDIT window, Txt, laid inside
 * it. A property change is stored through the table, whose rows name the Apply step that carries
 * the value to Txt; typed text and the selection live in Txt, and text_ catches up when Txt is
 * re-created or the box is saved. Txt's own messages pass through TxtMessage, which raises the
 * events around the EDIT's handling, while its colour requests and change notices arrive at the
 * surface in SurfaceMessage. The surface has to exist before Txt, and Txt is closed before the
 * surface.
 */
#include "libs/controls/framed_text.h"

#include "libs/comkit/bstr.h"
#include "libs/controls/canvas_paint.h"
#include "libs/controls/mod_controls.h"
#include "libs/controls/mouse_pointers.h"
#include "libs/controls/property_table.h"
#include "libs/forms/font_object.h"

#include <commctrl.h>
#include <windowsx.h>

#include <climits>
#include <functional>
#include <memory>

namespace veltrane::controls {

// Hears the changes of a font object's properties (IPropertyNotifySink on
// the font's connection point), so a change made through the object that
// Font returns reaches Txt.
class FontWatch final : public IPropertyNotifySink {
public:
    explicit FontWatch(std::function<void()> changed) : changed_(std::move(changed)) {}

    // Watches one font at a time, dropping the previous one first. A null font, or one without
    // connection points, simply stays unwatched.
    void Watch(IFontDisp* font) {
        Stop();
        comkit::ComPtr<IConnectionPointContainer> points;
        if (!font || FAILED(font->QueryInterface(IID_IConnectionPointContainer, points.PutVoid()))) return;
        if (FAILED(points->FindConnectionPoint(IID_IPropertyNotifySink, point_.Put()))) return;
        // Without a connection there is no cookie to hand back, so the point is dropped and a
        // later Stop has nothing to undo.
        if (FAILED(point_->Advise(static_cast<IPropertyNotifySink*>(this), &cookie_))) point_.Reset();
    }
    void Stop() {
        // The connection point keeps a reference to this sink from Advise until Unadvise, so the
        // watcher lives at least as long as the connection.
        if (point_ && cookie_) point_->Unadvise(cookie_);
        point_.Reset();
        cookie_ = 0;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IPropertyNotifySink) return E_NOINTERFACE;
        *out = static_cast<IPropertyNotifySink*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        // The temporary owner deletes the object at the end of this statement. The return below
        // therefore uses the local count and not refs_, which is gone by then.
        if (left == 0) std::unique_ptr<FontWatch> last(this);
        return static_cast<ULONG>(left);
    }
    // The id of the changed property is ignored: a new size, name or weight all lead to the same
    // call, which fetches the whole font again.
    HRESULT STDMETHODCALLTYPE OnChanged(DISPID) override {
        if (changed_) changed_();
        return S_OK;
    }
    // S_OK lets the font go ahead with the change; S_FALSE would refuse it.
    HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override { return S_OK; }

    // The callback holds a bare pointer to its control. Others may still hold the watcher after
    // the control is gone, and an emptied callback makes a late OnChanged do nothing.
    void Forget() { changed_ = nullptr; }

private:
    // Starts at 0, not 1: the first smart pointer that takes the object brings it to 1.
    LONG refs_ = 0;
    std::function<void()> changed_;
    comkit::ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

namespace {

constexpr int kMargin = 4;  // Txt sits 4 pixels in: 2 of frame, 2 of margin
// Only given to the window at creation; SurfaceMessage recognises Txt by its handle, not by this
// id.
constexpr UINT_PTR kTxtId = 1;

// The property values cannot be passed on as styles, because the numbers are crossed: 1 is right
// here, but ES_CENTER is 1 and ES_RIGHT is 2. Any other value, such as one read from a property
// bag, falls back to left.
DWORD AlignmentStyle(LONG alignment) {
    switch (alignment) {
    case 1: return ES_RIGHT;
    case 2: return ES_CENTER;
    default: return ES_LEFT;
    }
}

// Lets the setters tell a value beyond 16 bits from one that is merely not allowed: for Alignment,
// 40000 is an overflow and 3 an invalid argument.
bool FitsShort(LONG value) { return value >= SHRT_MIN && value <= SHRT_MAX; }

// GetKeyState is negative while a key is down. The bits add up, so Shift with Ctrl gives 3 and all
// three keys give 7.
short ShiftNow() {
    short shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= 1;
    if (GetKeyState(VK_CONTROL) < 0) shift |= 2;
    if (GetKeyState(VK_MENU) < 0) shift |= 4;
    return shift;
}

std::wstring WindowText(HWND window) {
    if (!window) return {};
    // One extra place holds the terminator that GetWindowTextW writes. Its return value leaves the
    // terminator out, so the resize below cuts the string to the characters really copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

template <class Interface>
FramedText<Interface>::FramedText(const IID& events, bool multiline) : multiline_(multiline) {
    this->DeclareEventInterface(events);
    // Filled by position, so the order must follow the fields of StandardEvents. Two swapped ids
    // would still compile and raise the wrong events.
    this->SetStandardEvents({kClick, kDblClick, kMouseDown, kMouseMove, kMouseUp, kKeyDown, kKeyPress, kKeyUp});
    this->SetFocusRedraw(FocusRedraw::Never);  // the focus flag repaints
    fontWatch_ = comkit::ComPtr<FontWatch>(std::make_unique<FontWatch>([this] { FontChanged(); }).release());
}

template <class Interface>
FramedText<Interface>::~FramedText() {
    // The watcher may outlive this object, so it forgets the callback before it is disconnected.
    // Detaching the subclass keeps later messages of the window from reaching an object that is
    // being destroyed.
    fontWatch_->Forget();
    fontWatch_->Stop();
    txtSubclass_.Detach();
}

// Built once for each Interface and shared by its controls, which is why the rows hold member
// pointers and calls pass the object along.
template <class Interface>
const PropertyTable<FramedText<Interface>>& FramedText<Interface>::Table() {
    using T = FramedText<Interface>;
    // Every key always stored, in this order.
    static const PropertyTable<T> table{
        {L"Enabled", &T::enabled_, Flag(true), kNoDefault, kRedraw, &T::ApplyEnabled},
        {L"Alignment", &T::alignment_, Number(0), kNoDefault, 0, &T::ApplyAlignment},
        {L"BackColor", &T::backColor_, Number(static_cast<LONG>(0x80000005)), kNoDefault, kRedraw, &T::ApplyColours},
        {L"ForeColor", &T::foreColor_, Number(static_cast<LONG>(0x80000008)), kNoDefault, 0, &T::ApplyColours},
        {L"Locked", &T::locked_, Flag(false), kNoDefault, 0, &T::ApplyLocked},
        {L"MaxLength", &T::maxLength_, Number(0), kNoDefault, 0, &T::ApplyMaxLength},
        {L"MousePointer", &T::mousePointer_, Number(0), kNoDefault},
        {L"PasswordChar", &T::passwordChar_, Text(L""), kNoDefault, 0, &T::ApplyPasswordChar},
        // A new box shows the name its container gave it.
        {L"Text", &T::text_, kAmbientName, kNoDefault, 0, &T::ApplyText},
        {L"Font", &T::font_, kAmbientFont, kNoDefault, 0, &T::ApplyFont},
    };
    return table;
}

// ---------------------------------------------------------------- life

template <class Interface>
HRESULT FramedText<Interface>::Create(IControlSite* site, LONG parentHwnd, LONG left, LONG top, LONG width,
                                      LONG height) {
    if (HRESULT made = DrawnControl::Create(site, parentHwnd, left, top, width, height); FAILED(made)) return made;
    if (HRESULT made = MakeTxt(); FAILED(made)) {
        // Undoes the surface and the site as well, so a failed Create leaves no half-built box
        // behind.
        Destroy();
        return made;
    }
    return S_OK;
}

template <class Interface>
HRESULT FramedText<Interface>::Destroy() {
    fontWatch_->Stop();
    // Detached before the window closes, so its last messages raise no events and cause no
    // repaint.
    txtSubclass_.Detach();
    txt_.Close();
    return DrawnControl::Destroy();
}

// Makes Txt for the first time, or again when the alignment changes. Everything the EDIT held is
// read out before the old window closes and put back afterwards; the rest comes from the property
// fields.
template <class Interface>
HRESULT FramedText<Interface>::MakeTxt() {
    HWND surface = this->Surface().Window();
    if (!surface) return E_UNEXPECTED;
    // The state an EDIT keeps itself survives a re-creation.
    HWND old = txt_.get();
    // Asked before the old window closes, since destroying it takes the focus away.
    const bool hadFocus = old && GetFocus() == old;
    DWORD selStart = 0, selEnd = 0;
    if (old) {
        // Typing changes only the window, so text_ may be out of date until this line.
        text_ = WindowText(old);
        SendMessageW(old, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    }
    // With the subclass still attached, the dying window's WM_KILLFOCUS would clear the focus flag
    // and repaint the frame.
    txtSubclass_.Detach();
    txt_.Close();

    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | AlignmentStyle(alignment_);
    // Without ES_AUTOHSCROLL the box of several lines wraps at its edge and scrolls down, and
    // ES_WANTRETURN lets Enter start a new line inside a dialog. The single line scrolls sideways
    // instead.
    style |= multiline_ ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN : ES_AUTOHSCROLL;
    if (locked_) style |= ES_READONLY;
    // Created with no size, which PlaceTxt supplies below. The text goes in while txt_ is still
    // empty, so SurfaceMessage would not take a notice sent during creation for one of Txt's.
    txt_.Reset(CreateWindowExW(0, L"EDIT", text_.c_str(), style, kMargin, kMargin, 0, 0, surface,
                               reinterpret_cast<HMENU>(kTxtId), GetModuleHandleW(nullptr), nullptr));
    if (!txt_) {
        const HRESULT failure = HRESULT_FROM_WIN32(GetLastError());
        return FAILED(failure) ? failure : E_FAIL;
    }
    txtSubclass_.Attach(txt_.get(), [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return TxtMessage(window, message, wParam, lParam);
    });
    // A new EDIT knows nothing of the font, the limit or the password character, so these are sent
    // again. Colours need no step here, as the EDIT asks for them when it paints.
    if (font_) SendMessageW(txt_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(forms::GdiFontOf(font_.Get())), FALSE);
    ApplyMaxLength();
    ApplyPasswordChar();
    // A first Txt starts enabled, and ApplyEnabled brings in the property later; a re-created one
    // takes the current state at once.
    EnableWindow(txt_.get(), old ? enabled_ : TRUE);
    SendMessageW(txt_.get(), EM_SETSEL, selStart, selEnd);
    PlaceTxt();
    // Comes last, when Txt is complete. The WM_SETFOCUS it causes passes through the new subclass
    // and sets the focus flag again.
    if (hadFocus) SetFocus(txt_.get());
    return S_OK;
}

template <class Interface>
void FramedText<Interface>::PlaceTxt() {
    // The surface can report a size before Txt exists.
    if (!txt_) return;
    // A box under 8 pixels leaves Txt no room: it gets 0, never a negative size.
    const int width = this->Surface().ClientWidth() - 2 * kMargin, height = this->Surface().ClientHeight() - 2 * kMargin;
    MoveWindow(txt_.get(), kMargin, kMargin, width > 0 ? width : 0, height > 0 ? height : 0, TRUE);
}

// ---------------------------------------------------------------- persistence

template <class Interface>
HRESULT FramedText<Interface>::InitProperties() {
    Table().Init(*this);
    ApplyAll();
    Redraw(kNormal);
    return S_OK;
}

template <class Interface>
HRESULT FramedText<Interface>::ReadProperties(IPropertyBag* bag) {
    if (HRESULT read = Table().Read(*this, bag); FAILED(read)) return read;
    // Loading also sets the enabled state: a box stored disabled takes no typing.
    ApplyAll();
    Redraw(kNormal);
    return S_OK;
}

template <class Interface>
HRESULT FramedText<Interface>::WriteProperties(IPropertyBag* bag) {
    // What the user typed is only in Txt, so it is fetched before the table stores the field.
    text_ = WindowText(txt_.get());
    return Table().Write(*this, bag);
}

template <class Interface>
void FramedText<Interface>::ApplyAll() {
    ApplyText();  // first: a re-created Txt keeps the text it holds
    const LONG wanted = alignment_;
    if (txt_) {
        // Alignment and locking are styles of the window: made anew once.
        const LONG style = GetWindowLongW(txt_.get(), GWL_STYLE);
        // Left has neither bit, so a change from left (0) to right (2) makes a new window, while
        // an unchanged alignment keeps the old one. Locking never needs this, because ApplyLocked
        // can switch it by message.
        if ((style & (ES_CENTER | ES_RIGHT)) != static_cast<LONG>(AlignmentStyle(wanted))) MakeTxt();
    }
    ApplyFont();
    ApplyColours();
    ApplyLocked();
    ApplyMaxLength();
    ApplyPasswordChar();
    ApplyEnabled();
}

// ---------------------------------------------------------------- to Txt

template <class Interface>
void FramedText<Interface>::ApplyFont() {
    // The field may hold another font object by now, so the watch moves to it before the font is
    // sent.
    WatchFont();
    if (txt_ && font_)
        SendMessageW(txt_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(forms::GdiFontOf(font_.Get())), TRUE);
}

template <class Interface>
void FramedText<Interface>::WatchFont() {
    fontWatch_->Watch(font_.Get());
}

template <class Interface>
void FramedText<Interface>::FontChanged() {
    // The font object is the same but its GDI handle may be a new one, so it is fetched again. The
    // watch is left alone, as this runs inside the font's own notification.
    if (txt_ && font_)
        SendMessageW(txt_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(forms::GdiFontOf(font_.Get())), TRUE);
}

template <class Interface>
void FramedText<Interface>::ApplyColours() {
    // SurfaceMessage hands this brush to the EDIT as its background. It is replaced before the
    // invalidation, so the next paint already gets the new one.
    backBrush_.Reset(CreateSolidBrush(DrawingColour(backColor_)));
    this->Surface().SetBackColor(backColor_);
    if (txt_) InvalidateRect(txt_.get(), nullptr, TRUE);
}

template <class Interface>
void FramedText<Interface>::ApplyAlignment() {
    if (txt_) MakeTxt();
}

template <class Interface>
void FramedText<Interface>::ApplyLocked() {
    if (txt_) SendMessageW(txt_.get(), EM_SETREADONLY, locked_, 0);
}

template <class Interface>
void FramedText<Interface>::ApplyMaxLength() {
    // A limit of 0 tells the EDIT to use its largest one, so 0 means no limit of our own. Negative
    // values can only come from loading, since the setter refuses them, and count as 0. Text
    // already present is not cut.
    if (txt_) SendMessageW(txt_.get(), EM_SETLIMITTEXT, static_cast<WPARAM>(maxLength_ > 0 ? maxLength_ : 0), 0);
}

template <class Interface>
void FramedText<Interface>::ApplyPasswordChar() {
    if (!txt_) return;
    // Only the first character counts, so "*x" masks with "*". An empty string sends 0, which
    // shows the text as typed.
    SendMessageW(txt_.get(), EM_SETPASSWORDCHAR, passwordChar_.empty() ? 0 : passwordChar_[0], 0);
    InvalidateRect(txt_.get(), nullptr, TRUE);
}

template <class Interface>
void FramedText<Interface>::ApplyText() {
    // A single-line EDIT answers this with EN_CHANGE, so Change is raised for text set from code
    // too. A multi-line EDIT sends no such notice for text set this way.
    if (txt_) SetWindowTextW(txt_.get(), text_.c_str());
}

template <class Interface>
void FramedText<Interface>::ApplyEnabled() {
    this->Surface().SetEnabled(enabled_);
    if (txt_) EnableWindow(txt_.get(), enabled_);
}

// ---------------------------------------------------------------- paint

template <class Interface>
void FramedText<Interface>::Redraw(int state) {
    HDC dc = this->Surface().Dc();
    if (!this->Surface().Window() || !dc) return;
    // The state is only recorded. The look depends on enabled_ and focus_: a disabled box gets the
    // inner line alone, an enabled one both lines, with another colour for the outer line while it
    // has the focus.
    this->RememberState(state);
    const LONG width = this->Surface().ClientWidth(), height = this->Surface().ClientHeight();
    this->Surface().SetBackColor(backColor_);
    this->Surface().Clear();
    CanvasPen pen(this->Canvas(), 0, 0, 0, 10);
    {
        // The inner block ends this object's life before Refresh shows the result.
        CanvasPaint paint(this->Canvas(), dc);
        if (enabled_) {
            if (focus_) pen.SetColour(20, 240, 40, 80);
            paint.Outline(pen, 0, 0, width - 1, height - 1);
            pen.SetColour(0, 0, 0, 40);
        } else {
            pen.SetColour(0, 0, 0, 30);
        }
        paint.Outline(pen, 1, 1, width - 2, height - 2);
    }
    this->Surface().Refresh();
}

template <class Interface>
void FramedText<Interface>::Resized() {
    PlaceTxt();
    Redraw(kNormal);
}

template <class Interface>
HRESULT FramedText<Interface>::DrawElement(VARIANT* result) {
    if (result) VariantInit(result);
    Redraw(kNormal);
    return S_OK;
}

// ---------------------------------------------------------------- focus and Txt's messages

template <class Interface>
void FramedText<Interface>::SetFocusFlag(bool focused) {
    // Set before the repaint, because Redraw picks the outer line's colour by it.
    focus_ = focused;
    Redraw(kNormal);
}

template <class Interface>
void FramedText<Interface>::SurfaceFocus(bool gained) {
    // Focus on the control passes to Txt, whose own focus sets the flag.
    if (gained && txt_) SetFocus(txt_.get());
}

// A returned value is the message's result; nullopt leaves the message to the surface's normal
// handling.
template <class Interface>
std::optional<LRESULT> FramedText<Interface>::SurfaceMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The colour requests and WM_COMMAND all carry the child's handle in lParam, so one test
    // serves them. For other messages the result is not used.
    const bool fromTxt = txt_ && reinterpret_cast<HWND>(lParam) == txt_.get();
    switch (message) {
    case WM_CTLCOLOREDIT:
    // An EDIT that is read-only or disabled asks with this message instead, so a locked box keeps
    // its colours.
    case WM_CTLCOLORSTATIC:
        if (!fromTxt) break;
        SetTextColor(reinterpret_cast<HDC>(wParam), DrawingColour(foreColor_));
        SetBkColor(reinterpret_cast<HDC>(wParam), DrawingColour(backColor_));
        if (!backBrush_) backBrush_.Reset(CreateSolidBrush(DrawingColour(backColor_)));
        // The brush stays owned by backBrush_; the EDIT only borrows it for painting.
        return reinterpret_cast<LRESULT>(backBrush_.get());
    case WM_COMMAND:
        if (fromTxt && HIWORD(wParam) == EN_CHANGE) {
            DISPPARAMS none{};
            this->Fire(kChange, none);
            return 0;
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

template <class Interface>
std::optional<LRESULT> FramedText<Interface>::TxtMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler may unload the host's form: stay alive until Txt is done.
    const comkit::ComPtr<IUnknown> hold = this->SurfaceHold();
    // Raises a mouse event with positions in pixels of Txt's own client area. The signed macros
    // matter while the mouse is captured, when a pointer left of or above Txt gives negative
    // values. A handler's changes are dropped.
    auto mouse = [&](MouseEvent kind, short button) {
        short shift = ShiftNow();
        float x = static_cast<float>(GET_X_LPARAM(lParam)), y = static_cast<float>(GET_Y_LPARAM(lParam));
        this->RelayMouse(kind, button, shift, x, y);
    };
    // A handler may have destroyed Txt during the event, and then there is nothing to pass the
    // message to. The parameter lets the key cases hand on a changed code.
    auto passOn = [&](WPARAM w) -> LRESULT { return IsWindow(window) ? DefSubclassProc(window, message, w, lParam) : 0; };
    switch (message) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
        // Remembers that the press began in Txt; a release without it raises no Click.
        if (message == WM_LBUTTONDOWN) leftDown_ = true;
        mouse(MouseEvent::Down, message == WM_LBUTTONDOWN ? 1 : message == WM_RBUTTONDOWN ? 2 : 4);
        return passOn(wParam);
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: {
        mouse(MouseEvent::Up, message == WM_LBUTTONUP ? 1 : message == WM_RBUTTONUP ? 2 : 4);
        const LRESULT result = passOn(wParam);
        if (message == WM_LBUTTONUP && std::exchange(leftDown_, false)) this->RelayClick();
        return result;
    }
    case WM_LBUTTONDBLCLK: {
        // Windows sends this in place of the second button-down. It does not set leftDown_, so a
        // double click raises MouseDown, MouseUp, Click, MouseDown, DblClick and MouseUp, with no
        // second Click.
        mouse(MouseEvent::Down, 1);
        const LRESULT result = passOn(wParam);
        this->RelayDblClick();
        return result;
    }
    case WM_MOUSEMOVE: {
        // For moves the buttons are added up, so left and right together give 3, while a press or
        // release names a single button.
        short held = 0;
        if (wParam & MK_LBUTTON) held |= 1;
        if (wParam & MK_RBUTTON) held |= 2;
        if (wParam & MK_MBUTTON) held |= 4;
        mouse(MouseEvent::Move, held);
        return passOn(wParam);
    }
    case WM_KEYDOWN: case WM_KEYUP: {
        short keyCode = static_cast<short>(wParam), shift = ShiftNow();
        this->RelayKey(message == WM_KEYDOWN ? KeyEvent::Down : KeyEvent::Up, keyCode, shift);
        // Only the key message is dropped. The character of the same key arrives on its own as
        // WM_CHAR and has to be refused in KeyPress.
        if (keyCode == 0) return 0;  // the host took the key
        return passOn(static_cast<WPARAM>(static_cast<unsigned short>(keyCode)));
    }
    case WM_CHAR: {
        short keyAscii = static_cast<short>(wParam);
        this->RelayKeyPress(keyAscii);
        if (keyAscii == 0) return 0;  // kept out of Txt
        // The step through unsigned short stops sign extension: the character 0xFF21 is -223 as a
        // short and would otherwise reach the EDIT with all upper bits set.
        return passOn(static_cast<WPARAM>(static_cast<unsigned short>(keyAscii)));
    }
    case WM_SETFOCUS: {
        // The EDIT handles the focus first, and then the flag repaints the frame around it; losing
        // the focus follows the same order.
        const LRESULT result = passOn(wParam);
        SetFocusFlag(true);
        return result;
    }
    case WM_KILLFOCUS: {
        const LRESULT result = passOn(wParam);
        SetFocusFlag(false);
        return result;
    }
    case WM_SETCURSOR:
        // Where the property gives no cursor, or the pointer is outside the client area, the EDIT
        // shows its own. Returning TRUE ends the search for a cursor.
        if (LPCWSTR cursor = CursorOfMousePointer(this->mousePointer_); cursor && LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, cursor));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- properties

template <class Interface>
HRESULT FramedText<Interface>::get_Font(IFontDisp** value) {
    return Table().Get(*this, L"Font", value);
}

template <class Interface>
HRESULT FramedText<Interface>::putref_Font(IFontDisp* value) {
    if (!value) return S_OK;  // an empty reference changes nothing and reports nothing
    return Table().Put(*this, L"Font", value);
}

template <class Interface>
HRESULT FramedText<Interface>::get_MousePointer(LONG* value) {
    return Table().Get(*this, L"MousePointer", value);
}

template <class Interface>
HRESULT FramedText<Interface>::put_MousePointer(LONG value) {
    // The range is tested first, so a value beyond 16 bits reports overflow rather than an invalid
    // argument.
    if (!FitsShort(value)) return DISP_E_OVERFLOW;
    if (!IsMousePointerValue(value)) return E_INVALIDARG;
    return Table().Put(*this, L"MousePointer", value);
}

template <class Interface>
HRESULT FramedText<Interface>::put_SelLength(LONG value) {
    if (!txt_) return E_UNEXPECTED;
    if (value < 0) return E_INVALIDARG;
    DWORD start = 0, end = 0;
    SendMessageW(txt_.get(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Keeps the start and moves the end: with 3 to 5 selected, a length of 4 selects 3 to 7. The
    // selection has no row in the table, so the change is reported here by hand.
    SendMessageW(txt_.get(), EM_SETSEL, start, start + static_cast<DWORD>(value));
    this->ReportChanged(L"SelLength");
    return S_OK;
}

template <class Interface>
HRESULT FramedText<Interface>::put_SelStart(LONG value) {
    if (!txt_) return E_UNEXPECTED;
    if (value < 0) return E_INVALIDARG;
    // Start and end are the same, which drops any selection and leaves only the caret. A caller
    // who wants a range therefore sets SelStart first and SelLength second.
    SendMessageW(txt_.get(), EM_SETSEL, static_cast<WPARAM>(value), value);
    this->ReportChanged(L"SelStart");
    return S_OK;
}

template <class Interface>
HRESULT FramedText<Interface>::put_SelText(BSTR value) {
    if (!txt_) return E_UNEXPECTED;
    const std::wstring text = comkit::Bstr::ToString(value);
    // TRUE makes the replacement undoable. With nothing selected the text is inserted at the
    // caret.
    SendMessageW(txt_.get(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    this->ReportChanged(L"SelText");
    return S_OK;
}

template <class Interface>
HRESULT FramedText<Interface>::get_MaxLength(LONG* value) {
    return Table().Get(*this, L"MaxLength", value);
}

template <class Interface>
HRESULT FramedText<Interface>::put_MaxLength(LONG value) {
    if (value < 0) return E_INVALIDARG;
    return Table().Put(*this, L"MaxLength", value);
}

template <class Interface>
HRESULT FramedText<Interface>::get_Text(BSTR* value) {
    // Read from the window and not through the table, because typing does not update text_.
    return comkit::AssignBstr(value, WindowText(txt_.get()));
}

template <class Interface>
HRESULT FramedText<Interface>::put_Text(BSTR value) {
    return Table().Put(*this, L"Text", value);
}

template <class Interface>
HRESULT FramedText<Interface>::get_PasswordChar(BSTR* value) {
    return Table().Get(*this, L"PasswordChar", value);
}

template <class Interface>
HRESULT FramedText<Interface>::put_PasswordChar(BSTR value) {
    return Table().Put(*this, L"PasswordChar", value);
}

template <class Interface>
HRESULT FramedText<Interface>::get_Alignment(LONG* value) {
    return Table().Get(*this, L"Alignment", value);
}

template <class Interface>
HRESULT FramedText<Interface>::put_Alignment(LONG value) {
    if (!FitsShort(value)) return DISP_E_OVERFLOW;
    if (value < 0 || value > 2) return E_INVALIDARG;
    return Table().Put(*this, L"Alignment", value);
}

template <class Interface>
HRESULT FramedText<Interface>::get_BackColor(OLE_COLOR* value) {
    return Table().Get(*this, L"BackColor", value);
}

template <class Interface>
HRESULT FramedText<Interface>::put_BackColor(OLE_COLOR value) {
    return Table().Put(*this, L"BackColor", value);
}

template <class Interface>
HRESULT FramedText<Interface>::get_ForeColor(OLE_COLOR* value) {
    return Table().Get(*this, L"ForeColor", value);
}

template <class Interface>
HRESULT FramedText<Interface>::put_ForeColor(OLE_COLOR value) {
    return Table().Put(*this, L"ForeColor", value);
}

template <class Interface>
HRESULT FramedText<Interface>::get_Locked(VARIANT_BOOL* value) {
    return Table().Get(*this, L"Locked", value);
}

template <class Interface>
HRESULT FramedText<Interface>::put_Locked(VARIANT_BOOL value) {
    return Table().Put(*this, L"Locked", value);
}

template <class Interface>
HRESULT FramedText<Interface>::put_Enabled(VARIANT_BOOL value) {
    return Table().Put(*this, L"Enabled", value);
}

template <class Interface>
HRESULT FramedText<Interface>::get_Enabled(VARIANT_BOOL* value) {
    return Table().Get(*this, L"Enabled", value);
}

// The member bodies are in this source file, so other files can link only against the two versions
// instantiated here. Another interface needs its own line.
template class FramedText<_StdText>;
template class FramedText<_StdMultilineText>;

}  // namespace veltrane::controls

/*
 * Keeps a drawing that outlasts repaints: callers draw on surface_, and painting only copies it
 * out with the labels on top. Create registers the class, makes the window through WindowBase and
 * then prepares the surface; from there HandleMessage routes size, paint and mouse messages to the
 * surface and the callbacks. Cls and drawing on Dc() change only the surface, so the screen shows
 * them at a later paint, such as the one Refresh asks for.
 */
#include "libs/forms/picture_box.h"

#include "libs/forms/font_object.h"
#include "libs/forms/mouse_args.h"

#include <utility>

namespace forms {

namespace {

constexpr wchar_t kClassName[] = L"VeltranePictureBox";

}  // namespace

// Gives the text measures a font before the first SetFont; SetFont ignores null, so a font once
// set is only ever replaced by another.
PictureBox::PictureBox() : font_(MakeFont(L"Segoe UI", 9)) {}

// Destroys the window while the surface and labels still exist. The base destructor runs after
// these members are gone, and its own call then finds no window left.
PictureBox::~PictureBox() { DestroyQuietly(); }

bool PictureBox::Create(HWND parent, const std::wstring& name, const RECT& place) {
    if (Window() || !parent) return false;
    // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK; without it onDblClick would not
    // fire.
    if (!RegisterWindowClass(kClassName, CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW))) return false;
    name_ = name;
    WindowCreation creation;
    creation.className = kClassName;
    creation.caption = name_.c_str();
    // Clipped so that controls built on the box are not painted over.
    creation.style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    creation.left = place.left;
    creation.top = place.top;
    creation.width = place.right - place.left;
    creation.height = place.bottom - place.top;
    creation.parent = parent;
    if (!CreateBoundWindow(creation)) return false;
    labels_.SetContainer(Window());
    // The surface needs its size before Cls can fill it with the back colour.
    surface_.Resize(creation.width, creation.height);
    Cls();
    return true;
}

void PictureBox::Move(const Placement& place) { MoveTo(Window(), place); }

RECT PictureBox::Place() const {
    RECT rect{};
    if (!Window()) return rect;
    GetWindowRect(Window(), &rect);
    // The RECT is passed as two points, converted from screen to the parent's client pixels: with
    // the client origin at x 100, a screen left of 130 becomes 30.
    MapWindowPoints(nullptr, GetParent(Window()), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Reads the box's own style bit instead of IsWindowVisible, so a shown box on a hidden parent
// still counts as visible.
bool PictureBox::Visible() const { return Window() && (GetWindowLongW(Window(), GWL_STYLE) & WS_VISIBLE); }

void PictureBox::SetVisible(bool visible) {
    if (Window()) ShowWindow(Window(), visible ? SW_SHOWNA : SW_HIDE);
}

void PictureBox::Cls() { surface_.Clear(backColor_); }

void PictureBox::Refresh() {
    if (Window()) InvalidateRect(Window(), nullptr, FALSE);
}

void PictureBox::SetBackColor(COLORREF colour) {
    backColor_ = colour;
    Cls();
    Refresh();
}

void PictureBox::SetForeColor(COLORREF colour) {
    foreColor_ = colour;
    if (surface_.Dc()) SetTextColor(surface_.Dc(), colour);
}

void PictureBox::SetFont(comkit::ComPtr<IFontDisp> font) {
    if (!font) return;
    font_ = std::move(font);
}

int PictureBox::TextWidth(const std::wstring& text) const { return MeasureText(surface_.Dc(), font_.Get(), text).cx; }
int PictureBox::TextHeight(const std::wstring& text) const { return MeasureText(surface_.Dc(), font_.Get(), text).cy; }

void PictureBox::PaintTo(HDC target, const RECT& area) const {
    surface_.PaintTo(target, area);
    labels_.Paint(target);
}

LRESULT PictureBox::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        surface_.Resize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased; WM_PAINT copies the surface over it, and erasing first
        // would flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        PaintTo(dc, paint.rcPaint);
        EndPaint(window, &paint);
        return 0;
    }
    // The caller supplies the device context in wParam and there is no update region, so the whole
    // surface is drawn.
    case WM_PRINTCLIENT: {
        const RECT all{0, 0, surface_.Width(), surface_.Height()};
        PaintTo(reinterpret_cast<HDC>(wParam), all);
        return 0;
    }
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: {
        const short button = message == WM_LBUTTONDOWN ? 1 : message == WM_RBUTTONDOWN ? 2 : 4;
        if (button == 1) pressed_ = true;
        // With the capture, a release outside the box still arrives here, so MouseUp is raised and
        // pressed_ gets reset.
        SetCapture(window);
        if (onMouseDown) onMouseDown(MouseArgsOf(button, wParam, lParam));
        return 0;
    }
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: {
        const short button = message == WM_LBUTTONUP ? 1 : message == WM_RBUTTONUP ? 2 : 4;
        if (GetCapture() == window) ReleaseCapture();
        if (onMouseUp) onMouseUp(MouseArgsOf(button, wParam, lParam));
        // A click is a left press released inside the box.
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        RECT client{};
        GetClientRect(window, &client);
        // pressed_ is reset before the point is tested, so a release outside also ends the press.
        // The right and bottom edges are excluded: in a box 100 wide, x 99 clicks and x 100 does
        // not. The second release of a double click finds pressed_ false and gives no second
        // click.
        if (button == 1 && std::exchange(pressed_, false) && PtInRect(&client, at) && onClick) onClick();
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        if (onDblClick) onDblClick();
        return 0;
    case WM_MOUSEMOVE: {
        // Unlike a press, a move reports the held buttons combined: left and right together give
        // 3, none gives 0.
        short buttons = 0;
        if (wParam & MK_LBUTTON) buttons |= 1;
        if (wParam & MK_RBUTTON) buttons |= 2;
        if (wParam & MK_MBUTTON) buttons |= 4;
        if (onMouseMove) onMouseMove(MouseArgsOf(buttons, wParam, lParam));
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace forms

/*
 * Runs the viewer's child window: a static procedure finds the object behind the window and hands
 * its messages to one switch. A navigation request is stored and a message posted; when that
 * message arrives, the listener is asked to call back, and the page is then loaded, shown and
 * reported. Showing a page replaces the page and its pictures, lays them out for the client width
 * and then sets the scroll position, each step using the result of the one before. Painting, link
 * hit tests and the scroll bar work from the same layout and scroll position.
 */
#include "outside/htmlview/document_window.h"

#include "libs/comkit/module.h"
#include "outside/htmlview/core/page_rules.h"
#include "outside/htmlview/html_view.h"
#include "outside/langstore/utf8_text.h"

#include <windowsx.h>

#include <algorithm>

namespace veltrane::htmlview {
namespace {

// Posted to itself: the queued navigation is due.
constexpr UINT kNavigationDueMessage = WM_APP + 0x48;
constexpr int kLineStep = 20;

HRESULT RegisterDocumentClass(WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = comkit::ThisModule();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kDocumentWindowClass;
    // Create calls this for each window, so from the second one on the class already exists, and
    // that counts as success.
    if (RegisterClassExW(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return S_OK;
    return HRESULT_FROM_WIN32(GetLastError());
}

}  // namespace

// The object's address travels through CreateWindowExW to Procedure, which is why the object is
// made before its window. If a step fails, the unique_ptr deletes the object and the caller gets
// null with a failure code.
std::unique_ptr<DocumentWindow> DocumentWindow::Create(HWND parent, NavigationListener& listener, HRESULT& error) {
    error = RegisterDocumentClass(&DocumentWindow::Procedure);
    if (FAILED(error)) return nullptr;
    auto document = std::make_unique<DocumentWindow>(listener);
    RECT client{};
    if (parent) GetClientRect(parent, &client);
    HWND window = CreateWindowExW(0, kDocumentWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP,
                                  0, 0, client.right, client.bottom, parent, nullptr, comkit::ThisModule(),
                                  document.get());
    if (!window) {
        error = HRESULT_FROM_WIN32(GetLastError());
        // A last error of 0 would turn into S_OK, and the caller would read a null document as
        // success.
        if (SUCCEEDED(error)) error = E_FAIL;
        return nullptr;
    }
    document->window_.Reset(window);
    document->UpdateScrollBar();
    return document;
}

DocumentWindow::~DocumentWindow() {
    // The window goes first, while every member its messages touch still exists.
    window_.Close();
}

// The object pointer is put into the window's user data at WM_NCCREATE and taken out at
// WM_NCDESTROY. Messages outside that span find it null and get the default handling.
LRESULT CALLBACK DocumentWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<DocumentWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<DocumentWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Destroyed with its parent: the object lives on without a window.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_.Release();
        // A null hwnd_ is what Navigate, Show, ScrollTo and UpdateScrollBar test before they touch
        // the window, so they stay callable after it is gone.
        self->hwnd_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->OnMessage(message, wParam, lParam);
}

// Cases that return have handled the message; those that break fall through to DefWindowProcW at
// the end.
LRESULT DocumentWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kNavigationDueMessage:
            // The listener may release the object (and this window) on the way.
            listener_.NavigationDue();
            // No member may be used after the call above, since `this` may already be deleted.
            return 0;
        // The layout comes first because a new width changes the page height, and ScrollTo then
        // clamps the old position to the new range. With a page 1000 high and a client height
        // growing from 400 to 700, position 600 becomes 300. The explicit repaint is needed
        // because ScrollTo invalidates only when the position changes.
        case WM_SIZE:
            LayOut();
            ScrollTo(scrollY_);
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        // Claims the background is erased, so the system does not clear the window before OnPaint
        // copies the finished picture.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_PRINTCLIENT: {
            RECT client{};
            GetClientRect(hwnd_, &client);
            PaintInto(reinterpret_cast<HDC>(wParam), client);
            return 0;
        }
        case WM_VSCROLL:
            OnScrollBar(LOWORD(wParam));
            return 0;
        case WM_MOUSEWHEEL: {
            // Three lines stay in force if the system setting cannot be read.
            UINT lines = 3;
            SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
            // WHEEL_PAGESCROLL is the largest UINT, so it must be tested before the cast to int.
            const int step = lines == WHEEL_PAGESCROLL ? ClientHeight() : static_cast<int>(lines) * kLineStep;
            // One notch is WHEEL_DELTA (120): with 3 lines the step is 60 and the position moves
            // by 60. Multiplying before dividing lets finer wheels count too: a delta of 40 gives
            // 40 * 60 / 120 = 20.
            ScrollTo(scrollY_ - GET_WHEEL_DELTA_WPARAM(wParam) * step / WHEEL_DELTA);
            return 0;
        }
        case WM_LBUTTONDOWN:
            SetFocus(hwnd_);
            pressedLink_ = LinkUnder(lParam);
            return 0;
        // A click counts only when the button goes down and up over the same link, so dragging off
        // a link cancels it.
        case WM_LBUTTONUP: {
            const int link = LinkUnder(lParam);
            const bool sameLink = link != kNoLink && link == pressedLink_;
            pressedLink_ = kNoLink;
            if (sameLink) FollowLink(link);
            return 0;
        }
        // This message carries no mouse position, so it is fetched and packed the way mouse
        // messages do for LinkUnder. TRUE stops further cursor handling; outside the client area,
        // such as over the scroll bar, the default applies.
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                POINT point{};
                GetCursorPos(&point);
                ScreenToClient(hwnd_, &point);
                const bool overLink = LinkUnder(MAKELPARAM(point.x, point.y)) != kNoLink;
                SetCursor(LoadCursorW(nullptr, overLink ? IDC_HAND : IDC_ARROW));
                return TRUE;
            }
            break;
        case WM_CONTEXTMENU:
            ShowContextMenu(lParam);
            return 0;
        // Asks a dialog's keyboard handling to leave the arrow keys and characters to this window
        // instead of using them to move the focus.
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_BACK: Back(); return 0;
                case VK_F5: Reload(); return 0;
                case VK_UP: ScrollTo(scrollY_ - kLineStep); return 0;
                case VK_DOWN: ScrollTo(scrollY_ + kLineStep); return 0;
                // A page step keeps one line step of the old view visible: 380 for a client height
                // of 400. The lower bound keeps the step positive in a very low window.
                case VK_PRIOR: ScrollTo(scrollY_ - std::max(kLineStep, ClientHeight() - kLineStep)); return 0;
                case VK_NEXT: ScrollTo(scrollY_ + std::max(kLineStep, ClientHeight() - kLineStep)); return 0;
                case VK_HOME: ScrollTo(0); return 0;
                // The full height lies past the last position; ScrollTo clamps it.
                case VK_END: ScrollTo(layout_.height); return 0;
            }
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// Replacing pending_ makes the latest request win. Each call posts its own message, and the
// surplus ones find pending_ empty in RunPendingNavigation and do nothing.
void DocumentWindow::Navigate(std::wstring location, History history) {
    pending_ = Request{std::move(location), history, false};
    if (hwnd_) PostMessageW(hwnd_, kNavigationDueMessage, 0, 0);
}

void DocumentWindow::RunPendingNavigation() {
    if (!pending_) return;
    // Taken out before loading, so a navigation that an event handler asks for is queued as a new
    // request and not wiped out here.
    const Request request = std::move(*pending_);
    pending_.reset();
    LoadedPage page = LoadPage(request.location);
    // A cancelled error returns before history and page are touched. Otherwise the failed page
    // goes on like any other, carrying the error page as its document.
    if (!page.ok && listener_.NavigateError(request.location, page.status)) return;
    // Must run before Show replaces current_. Going from A to B stores A; Back then pops A and
    // navigates with Keep, so B is not stored. The first page has nothing to store.
    if (request.history == History::Add && current_) history_.push_back(current_->location);
    // Copied because the page is moved into Show and both events still need the address.
    const std::wstring location = page.location;
    Show(std::move(page), request.keepScroll);
    listener_.NavigateComplete(location);
    listener_.DocumentComplete(location);
    TakeFocusFromHost();
}

// A new page takes the keyboard focus from the window that hosts it (as a
// browser does), so the wheel scrolls it without a click first; a focus
// anywhere else in the program is left alone. The listener has kept this
// object alive through the events.
void DocumentWindow::TakeFocusFromHost() {
    // The event handlers may have destroyed the window in the meantime.
    if (!hwnd_ || !IsWindow(hwnd_)) return;
    HWND focus = GetFocus();
    // IsChild asks whether the focused window is an ancestor of this one. Focus in a sibling, such
    // as an edit box beside the viewer, fails the test and stays there.
    if (focus != hwnd_ && (!focus || IsChild(focus, hwnd_))) SetFocus(hwnd_);
}

// Keep prevents the page being left from entering the history; with Add, two pages would alternate
// forever.
bool DocumentWindow::Back() {
    if (history_.empty()) return false;
    std::wstring previous = std::move(history_.back());
    history_.pop_back();
    Navigate(std::move(previous), History::Keep);
    return true;
}

void DocumentWindow::Reload() {
    if (!current_) return;
    Navigate(current_->location, History::Keep);
    // Navigate has just filled pending_, and its message is posted rather than sent, so the
    // request cannot have run yet and can still be changed.
    pending_->keepScroll = true;
}

void DocumentWindow::Show(LoadedPage page, bool keepScroll) {
    // Reads page.folder, so it must come before the page is moved away.
    pictures_ = std::make_unique<PagePictures>(page.folder);
    current_ = std::move(page);
    LayOut();
    // Comes after LayOut because the clamp uses the new page height; a reloaded page that became
    // shorter ends at its new last position.
    ScrollTo(keepScroll ? scrollY_ : 0);
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void DocumentWindow::LayOut() {
    if (current_ && pictures_) layout_ = LayOutPage(current_->document, ClientWidth(), painter_.Measure(*pictures_));
    UpdateScrollBar();
}

int DocumentWindow::ClientWidth() const {
    RECT client{};
    if (hwnd_) GetClientRect(hwnd_, &client);
    return client.right;
}

int DocumentWindow::ClientHeight() const {
    RECT client{};
    if (hwnd_) GetClientRect(hwnd_, &client);
    return client.bottom;
}

// The last valid scroll position: 600 for a page of 1000 in a client height of 400, and 0 when the
// page fits.
int DocumentWindow::LargestScroll() const { return std::max(0, layout_.height - ClientHeight()); }

void DocumentWindow::UpdateScrollBar() {
    if (!hwnd_) return;
    // Always shown (disabled when the page fits), so the text width never
    // changes with the page's length.
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    // The range is inclusive, so a height of 1000 gives 999. Windows stops the thumb at nMax -
    // nPage + 1, here 999 - 400 + 1 = 600, the same as LargestScroll.
    info.nMax = std::max(0, layout_.height - 1);
    info.nPage = static_cast<UINT>(std::max(0, ClientHeight()));
    info.nPos = scrollY_;
    SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
}

// The one place that changes scrollY_, so callers may pass positions out of range. The scroll bar
// is updated even when the position stays, since the page or client height may have changed.
void DocumentWindow::ScrollTo(int y) {
    const int clamped = std::clamp(y, 0, LargestScroll());
    if (clamped != scrollY_) {
        scrollY_ = clamped;
        if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
    }
    UpdateScrollBar();
}

void DocumentWindow::OnScrollBar(WORD request) {
    const int page = std::max(kLineStep, ClientHeight() - kLineStep);
    switch (request) {
        case SB_LINEUP: ScrollTo(scrollY_ - kLineStep); break;
        case SB_LINEDOWN: ScrollTo(scrollY_ + kLineStep); break;
        case SB_PAGEUP: ScrollTo(scrollY_ - page); break;
        case SB_PAGEDOWN: ScrollTo(scrollY_ + page); break;
        case SB_TOP: ScrollTo(0); break;
        case SB_BOTTOM: ScrollTo(LargestScroll()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO info{};
            info.cbSize = sizeof(info);
            // The position in the message has only 16 bits, so the full 32-bit thumb position is
            // asked for, or pages taller than 65535 could not be dragged through.
            info.fMask = SIF_TRACKPOS;
            if (GetScrollInfo(hwnd_, SB_VERT, &info)) ScrollTo(info.nTrackPos);
            break;
        }
    }
}

// Shared by WM_PAINT and WM_PRINTCLIENT. Before the first page is shown it fills the area with the
// page background.
void DocumentWindow::PaintInto(HDC dc, const RECT& client) {
    if (current_ && pictures_) {
        painter_.Paint(dc, client, scrollY_, layout_, *pictures_);
    } else {
        win32::ScopedGdiObject background(CreateSolidBrush(kPageBackground));
        FillRect(dc, &client, static_cast<HBRUSH>(background.get()));
    }
}

void DocumentWindow::OnPaint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd_, &paint);
    RECT client{};
    GetClientRect(hwnd_, &client);
    // Drawn off screen first, so scrolling does not flicker.
    win32::ScopedMemoryDc buffer(CreateCompatibleDC(dc));
    // Made compatible with the window's DC, because a fresh memory DC holds a monochrome bitmap
    // and would yield another one. The bounds keep the size above zero for an empty client area.
    win32::ScopedGdiObject bitmap(CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom)));
    if (buffer && bitmap) {
        win32::ScopedSelection selected(buffer.get(), bitmap.get());
        PaintInto(buffer.get(), client);
        BitBlt(dc, 0, 0, client.right, client.bottom, buffer.get(), 0, 0, SRCCOPY);
    } else {
        // Without a buffer the page is still drawn, straight to the window.
        PaintInto(dc, client);
    }
    EndPaint(hwnd_, &paint);
}

// Turns a client point into a page point before the lookup: y 50 at scroll position 600 is page y
// 650. The x value needs no shift, as the page scrolls only vertically.
int DocumentWindow::LinkUnder(LPARAM point) const {
    return LinkAt(layout_, GET_X_LPARAM(point), GET_Y_LPARAM(point) + scrollY_);
}

void DocumentWindow::FollowLink(int link) {
    if (!current_ || link < 0 || static_cast<std::size_t>(link) >= current_->document.links.size()) return;
    const std::optional<std::string> page = SameFolderPage(current_->document.links[link]);
    if (!page) return;  // only pages of the same folder are followed
    const std::optional<std::wstring> name = langstore::Utf8ToWide(*page);
    if (!name) return;
    // The folder is either empty or ends in a separator (see page_loader.cpp), so the name can be
    // appended directly.
    Navigate(current_->folder + *name, History::Add);
}

void DocumentWindow::ShowContextMenu(LPARAM screenPoint) {
    POINT point{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    if (point.x == -1 && point.y == -1) {  // from the keyboard: at the window's corner
        point = {4, 4};
        ClientToScreen(hwnd_, &point);
    }
    win32::ScopedMenu menu(CreatePopupMenu());
    if (!menu) return;
    AppendMenuW(menu.get(), MF_STRING | (history_.empty() ? MF_GRAYED : 0), kCommandBack, L"Back");
    AppendMenuW(menu.get(), MF_STRING | (current_ ? 0 : MF_GRAYED), kCommandReload, L"Reload");
    // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND. Zero means nothing was
    // chosen, so the command ids must not include 0.
    const UINT command = TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, point.x, point.y,
                                        0, hwnd_, nullptr);
    if (command == kCommandBack) Back();
    else if (command == kCommandReload) Reload();
}

}  // namespace veltrane::htmlview

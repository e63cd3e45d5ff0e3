// The page viewer: a small in-process object that stands where a browser
// control would, for the help panel. It shows local pages written in a small
// subset of HTML (see DESIGN.md) in a document window of its own and is driven
// late-bound through IDispatch by the browser control's dispatch ids; its
// navigation events go out through a connection point with the browser's
// event ids and argument lists.
//
// No registration: the host creates it with CreateHtmlView.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace veltrane::htmlview {

// Class name of the document window (the window that takes the mouse and the
// keys), for hosts that look for it among their descendants. The A form is
// for GetClassNameA comparisons.
inline constexpr wchar_t kDocumentWindowClass[] = L"VeltraneHtmlViewDocument";
inline constexpr char kDocumentWindowClassA[] = "VeltraneHtmlViewDocument";

// Dispatch ids of the viewer, those of the browser control.
enum Dispid : DISPID {
    kDispidNavigate2 = 500,   // method (URL [, Flags, TargetFrameName, PostData, Headers])
    kDispidStatusBar = 403,   // VARIANT_BOOL properties, kept and read back
    kDispidMenuBar = 406,
    kDispidFullScreen = 407,
    kDispidOffline = 550,
    kDispidSilent = 551,
    kDispidTheaterMode = 554,
    kDispidAddressBar = 555,
};

// Event ids raised through the connection point for DIID_DWebBrowserEvents2
// (plain IDispatch sinks are accepted too). Arguments as the browser's:
//   NavigateComplete2 (IDispatch* pDisp, VARIANT* URL)
//   DocumentComplete  (IDispatch* pDisp, VARIANT* URL)
//   NavigateError     (IDispatch* pDisp, VARIANT* URL, VARIANT* Frame,
//                      VARIANT* StatusCode, VARIANT_BOOL* Cancel)
// Events are raised after Navigate2 has returned, from the document window's
// message queue: a successful navigation raises NavigateComplete2 then
// DocumentComplete; a failed one raises NavigateError and then (unless the
// handler sets Cancel) shows the viewer's error page with NavigateComplete2
// and DocumentComplete.
enum EventDispid : DISPID {
    kEventNavigateComplete2 = 252,
    kEventDocumentComplete = 259,
    kEventNavigateError = 271,
};

// Creates the viewer with its document window as a child of `parent`
// (WS_CHILD | WS_VISIBLE, at 0,0 with the parent's client size). The host
// moves and sizes it with MoveWindow on `*window` (the page is laid out again
// at the new width). The window goes with the object's last reference or
// with its parent. `window` may be null.
[[nodiscard]] HRESULT CreateHtmlView(HWND parent, IDispatch** view, HWND* window);

}  // namespace veltrane::htmlview

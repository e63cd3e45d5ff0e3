// The window side of a report-view list view (SysListView32) on a form:
// creates it, places it, and raises its mouse events in the order the
// programs are written around: MouseDown, ItemClick, MouseUp, then DblClick
// for a double click. Items, tags and columns are the list model's
// (veltrane::app::ListViewControl over Window()), not this class's.
//
// The platform's list view may run its own drag-detection loop inside a
// button press and swallow the release; the host then raises ItemClick and
// MouseUp itself once the press has been handled, and otherwise when the
// release arrives.
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/comkit/window_subclass.h"
#include "libs/forms/form.h"
#include "libs/forms/placement.h"
#include "libs/win32/scoped_handles.h"

#include <windows.h>
#include <ocidl.h>

#include <functional>

namespace forms {

class ListViewHost {
public:
    ListViewHost() = default;
    ListViewHost(const ListViewHost&) = delete;
    ListViewHost& operator=(const ListViewHost&) = delete;
    ~ListViewHost() { hook_.Detach(); }

    // Created hidden; extra styles are added to the report view's (such as
    // LVS_SINGLESEL), extended ones with LVM_SETEXTENDEDLISTVIEWSTYLE.
    bool Create(HWND parent, const RECT& place, DWORD style = 0, DWORD exStyle = 0);
    HWND Window() const { return list_.get(); }
    void Move(const Placement& place);
    void SetVisible(bool visible);
    // The rows' and headers' font (kept while the list uses it).
    void SetFont(comkit::ComPtr<IFontDisp> font);

    // Mouse events (pixels of the list); ItemClick gets the 1-based item.
    std::function<void(const MouseArgs&)> onMouseDown;
    std::function<void(int item)> onItemClick;
    std::function<void(const MouseArgs&)> onMouseUp;
    std::function<void()> onDblClick;

private:
    std::optional<LRESULT> Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    int ItemAt(POINT at) const;  // 1-based; 0 for none

    veltrane::win32::ScopedWindow list_;
    comkit::WindowSubclass hook_;
    bool pressInProgress_ = false;
    comkit::ComPtr<IFontDisp> font_;
};

}  // namespace forms

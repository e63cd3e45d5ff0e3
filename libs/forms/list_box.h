// A list box on a form (a child LISTBOX): text items in the order added, one
// selected index, and the mouse events the dialogs are written around.
// MouseDown comes after the box has selected the entry under the press, so a
// handler reading SelectedIndex sees the entry just clicked; DblClick comes
// after the second press of a double-click.
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/comkit/window_subclass.h"
#include "libs/forms/form.h"
#include "libs/forms/placement.h"
#include "libs/win32/scoped_handles.h"

#include <windows.h>
#include <ocidl.h>

#include <functional>
#include <optional>
#include <string>

namespace forms {

class ListBox {
public:
    ListBox() = default;
    ListBox(const ListBox&) = delete;
    ListBox& operator=(const ListBox&) = delete;
    ~ListBox() { hook_.Detach(); }

    // Created hidden (pixels of the parent's client area).
    bool Create(HWND parent, const RECT& place);
    // Destroys the box (its form unloads); Create makes a new one.
    void Destroy();
    HWND Window() const { return list_.get(); }
    void Move(const Placement& place);
    void SetVisible(bool visible);
    void SetFont(comkit::ComPtr<IFontDisp> font);

    // The items. AddItem appends (the box keeps the order added).
    void Clear();
    // False when the box refused the item (out of memory, no window).
    [[nodiscard]] bool AddItem(const std::wstring& text);
    // False for an index outside the list.
    [[nodiscard]] bool RemoveItem(int index);
    int ListCount() const;
    std::wstring List(int index) const;  // empty outside the list

    // -1 when no entry is selected. Setting -1 clears the selection; false
    // for an index outside the list.
    int SelectedIndex() const;
    [[nodiscard]] bool SetSelectedIndex(int index);

    std::function<void(const MouseArgs&)> onMouseDown;
    std::function<void()> onDblClick;

private:
    std::optional<LRESULT> Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    veltrane::win32::ScopedWindow list_;
    comkit::WindowSubclass hook_;
    comkit::ComPtr<IFontDisp> font_;  // kept while the box uses its GDI font
};

}  // namespace forms

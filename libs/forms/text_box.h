// A read-only multi-line text box: a child EDIT with a vertical scroll bar,
// for text the program shows and the user may select and copy but not change.
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/forms/placement.h"
#include "libs/win32/scoped_handles.h"

#include <windows.h>
#include <ocidl.h>

#include <string>

namespace forms {

class TextBox {
public:
    // Created hidden (pixels of the parent's client area).
    bool Create(HWND parent, const RECT& place);
    HWND Window() const { return edit_.get(); }

    std::wstring Text() const;
    // Line ends may be "\n" alone; the box shows them as lines.
    void SetText(const std::wstring& text);
    void SetFont(comkit::ComPtr<IFontDisp> font);
    void Move(const Placement& place);
    void SetVisible(bool visible);

private:
    veltrane::win32::ScopedWindow edit_;
    comkit::ComPtr<IFontDisp> font_;  // kept while the box uses its GDI font
};

}  // namespace forms

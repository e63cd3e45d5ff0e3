// A picture box: a child window with its own persistent surface (auto-redraw
// back buffer), device context, Cls, scale size, colours, font and text
// measures, windowless labels painted over its image, and mouse events. It
// contains drawn controls too: they are built on its window
// (ContainerWindow()).
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/forms/back_buffer.h"
#include "libs/forms/form.h"
#include "libs/forms/label.h"
#include "libs/forms/placement.h"
#include "libs/forms/window_base.h"

#include <windows.h>
#include <ocidl.h>

#include <functional>
#include <string>

namespace forms {

class PictureBox final : public WindowBase {
public:
    PictureBox();
    ~PictureBox() override;

    // Creates the child window hidden (pixels of the parent's client area).
    bool Create(HWND parent, const std::wstring& name, const RECT& place);
    const std::wstring& Name() const { return name_; }
    HWND ContainerWindow() const { return Window(); }

    // Fractional places round halves to even.
    void Move(const Placement& place);
    RECT Place() const;
    bool Visible() const;
    void SetVisible(bool visible);

    int ScaleWidth() const { return surface_.Width(); }
    int ScaleHeight() const { return surface_.Height(); }
    HDC Dc() const { return surface_.Dc(); }
    const BackBuffer& Surface() const { return surface_; }
    void Cls();  // clears to the back colour
    void Refresh();
    COLORREF BackColor() const { return backColor_; }
    void SetBackColor(COLORREF colour);
    COLORREF ForeColor() const { return foreColor_; }
    void SetForeColor(COLORREF colour);
    IFontDisp* Font() const { return font_.Get(); }
    void SetFont(comkit::ComPtr<IFontDisp> font);
    int TextWidth(const std::wstring& text) const;
    int TextHeight(const std::wstring& text) const;

    LabelLayer& Labels() { return labels_; }

    // Events (pixels of the box); a handler may be empty.
    std::function<void(const MouseArgs&)> onMouseDown;
    std::function<void(const MouseArgs&)> onMouseMove;
    std::function<void(const MouseArgs&)> onMouseUp;
    std::function<void()> onClick;
    std::function<void()> onDblClick;

    // The image as shown: the surface with the labels over it.
    void PaintTo(HDC target, const RECT& area) const;

private:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    std::wstring name_;
    BackBuffer surface_;
    LabelLayer labels_;
    COLORREF backColor_ = GetSysColor(COLOR_BTNFACE);
    COLORREF foreColor_ = GetSysColor(COLOR_BTNTEXT);
    comkit::ComPtr<IFontDisp> font_;
    bool pressed_ = false;
};

}  // namespace forms

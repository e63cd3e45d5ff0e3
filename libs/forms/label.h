// Windowless labels: text drawn over their container's image each time the
// container shows it, with nothing behind the text. An opaque static window
// would hide what the container drew there (the bands of a skinned form);
// these never touch the container's persistent surface, so clearing it
// (Cls) does not erase them either.
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/forms/placement.h"

#include <windows.h>
#include <ocidl.h>

#include <memory>
#include <string>
#include <vector>

namespace forms {

enum class LabelAlignment { Left = DT_LEFT, Right = DT_RIGHT, Center = DT_CENTER };

class Label {
public:
    Label(HWND container, std::wstring name);

    const std::wstring& Name() const { return name_; }
    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);
    // Pixels of the container.
    RECT Place() const { return place_; }
    void Move(const RECT& place);
    void Move(const Placement& place) { Move(Rounded(place)); }  // halves to even
    COLORREF ForeColor() const { return foreColor_; }
    void SetForeColor(COLORREF colour);
    IFontDisp* Font() const { return font_.Get(); }
    void SetFont(comkit::ComPtr<IFontDisp> font);
    void SetAlignment(LabelAlignment alignment);
    void SetWordWrap(bool wrap);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    void Paint(HDC dc) const;

private:
    void Invalidate() const;

    HWND container_;
    std::wstring name_;
    std::wstring caption_;
    RECT place_{};
    COLORREF foreColor_ = RGB(0, 0, 0);
    comkit::ComPtr<IFontDisp> font_;
    LabelAlignment alignment_ = LabelAlignment::Left;
    bool wordWrap_ = false;
    bool visible_ = true;
};

// The labels of one container, painted in the order they were added.
class LabelLayer {
public:
    explicit LabelLayer(HWND container = nullptr) : container_(container) {}
    void SetContainer(HWND container) { container_ = container; }

    Label& Add(const std::wstring& name);
    Label* Find(const std::wstring& name) const;
    void Paint(HDC dc) const;

private:
    HWND container_;
    std::vector<std::unique_ptr<Label>> labels_;
};

}  // namespace forms

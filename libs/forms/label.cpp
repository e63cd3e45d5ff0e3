/*
 * Keeps a label's text, place and look, and draws it with no window of its own. A setter stores
 * its value and invalidates the label's rectangle; the text itself appears when LabelLayer::Paint
 * next runs and draws the labels in turn. Label::Paint puts back the DC's text colour and
 * background mode when it is done.
 */
#include "libs/forms/label.h"

#include "libs/forms/font_object.h"
#include "libs/win32/scoped_handles.h"

#include <utility>

namespace forms {

Label::Label(HWND container, std::wstring name)
    : container_(container), name_(std::move(name)), font_(MakeFont(L"Segoe UI", 9)) {}

void Label::Invalidate() const {
    if (container_) InvalidateRect(container_, &place_, FALSE);
}

void Label::SetCaption(const std::wstring& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    Invalidate();
}

void Label::Move(const RECT& place) {
    Invalidate();  // where it was
    place_ = place;
    Invalidate();
}

void Label::SetForeColor(COLORREF colour) {
    foreColor_ = colour;
    Invalidate();
}

void Label::SetFont(comkit::ComPtr<IFontDisp> font) {
    if (!font) return;
    font_ = std::move(font);
    Invalidate();
}

void Label::SetAlignment(LabelAlignment alignment) {
    alignment_ = alignment;
    Invalidate();
}

void Label::SetWordWrap(bool wrap) {
    wordWrap_ = wrap;
    Invalidate();
}

void Label::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    Invalidate();
}

void Label::Paint(HDC dc) const {
    if (!visible_ || caption_.empty()) return;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, foreColor_);
    veltrane::win32::ScopedSelection font(dc, GdiFontOf(font_.Get()));
    RECT area = place_;
    // The alignment values are DT_ flags themselves. DT_NOPREFIX keeps an ampersand as text, so
    // "Cut & paste" is drawn as written.
    const UINT format = static_cast<UINT>(alignment_) | DT_NOPREFIX | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &area, format);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

Label& LabelLayer::Add(const std::wstring& name) {
    // Held by pointer, so the returned reference stays good while the vector grows. A later
    // SetContainer does not move labels already added.
    labels_.push_back(std::make_unique<Label>(container_, name));
    return *labels_.back();
}

Label* LabelLayer::Find(const std::wstring& name) const {
    for (const auto& label : labels_)
        if (label->Name() == name) return label.get();
    return nullptr;
}

void LabelLayer::Paint(HDC dc) const {
    for (const auto& label : labels_) label->Paint(dc);
}

}  // namespace forms

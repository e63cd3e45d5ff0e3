/*
 * Drives a native EDIT that itself holds the text, so Text reads back what the control has, with
 * CR LF where SetText was given a bare LF. Until Create succeeds, Text is empty and the setters do
 * nothing.
 */
#include "libs/forms/text_box.h"

#include "libs/forms/font_object.h"

namespace forms {

bool TextBox::Create(HWND parent, const RECT& place) {
    if (edit_ || !parent) return false;
    edit_ = veltrane::win32::ScopedWindow(CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
        place.left, place.top, place.right - place.left, place.bottom - place.top, parent, nullptr,
        GetModuleHandleW(nullptr), nullptr));
    return static_cast<bool>(edit_);
}

std::wstring TextBox::Text() const {
    if (!edit_) return {};
    // The extra character is room for the terminator. The reported length may exceed the real one,
    // so the string is then cut to the count actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit_.get())) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(edit_.get(), text.data(), static_cast<int>(text.size()))));
    return text;
}

void TextBox::SetText(const std::wstring& text) {
    if (!edit_) return;
    // The EDIT breaks lines only at CR LF.
    std::wstring shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "a\nb" becomes "a\r\nb", while an existing CR LF is left alone; testing i == 0 first
        // avoids reading before the start.
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) shown += L'\r';
        shown += text[i];
    }
    SetWindowTextW(edit_.get(), shown.c_str());
}

void TextBox::SetFont(comkit::ComPtr<IFontDisp> font) {
    if (!edit_ || !font) return;
    font_ = std::move(font);
    SendMessageW(edit_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(GdiFontOf(font_.Get())), TRUE);
}

void TextBox::Move(const Placement& place) { MoveTo(edit_.get(), place); }

void TextBox::SetVisible(bool visible) {
    if (edit_) ShowWindow(edit_.get(), visible ? SW_SHOWNA : SW_HIDE);
}

}  // namespace forms

// A control's tooltip: the shared library's TooltipObject, bound late so a
// control still works (without its tip) where that library is missing.
#pragma once

#include "libs/comkit/com_ptr.h"

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace veltrane::controls {

class TooltipBinding {
public:
    TooltipBinding();
    ~TooltipBinding();
    TooltipBinding(const TooltipBinding&) = delete;
    TooltipBinding& operator=(const TooltipBinding&) = delete;

    bool Bound() const { return static_cast<bool>(object_); }
    IDispatch* Object() const { return object_.Get(); }

    // The tooltip rule of the drawn controls: an empty (or all-blank) text
    // clears `text` and destroys the tip window; otherwise the trimmed text
    // and title, the icon and style where they differ, and a new tip window
    // (width 350, delay 400 ms, shown 5000 ms, style 0) on `window` when
    // there is none yet.
    HRESULT Refresh(std::wstring& text, const std::wstring& title, LONG icon, LONG style, HWND window);

    // The pieces, for controls with rules of their own.
    HRESULT Put(const wchar_t* property, VARIANT value);
    HRESULT SetText(const std::wstring& text);
    HRESULT Create(HWND window, bool trackable);
    HRESULT Destroy();
    HRESULT SetFontToWindow(LONG window);

private:
    comkit::ComPtr<IDispatch> object_;
};

// The text without blanks at either end.
std::wstring TrimmedBlanks(const std::wstring& text);

}  // namespace veltrane::controls

// Rules of the button that need no window: the access key of a caption and
// the colours and focus rectangle each look starts with.
#pragma once

#include <windows.h>
#include <ocidl.h>

#include <optional>
#include <string>

namespace orbrin {

// The caption's access key in lower case: the character after the first
// single "&" ("&&" shows one ampersand and is skipped once). None for a
// caption of at most one character or an "&" at its end.
std::optional<wchar_t> AccessKeyOf(const std::wstring& caption);

// What setting ButtonStyle (or creating a control) applies. Colours are OLE
// colours, translated to RGB before they are stored.
struct StyleDefaults {
    std::optional<OLE_COLOR> backColor;  // none: BackColor stays
    OLE_COLOR foreColor;
    bool showFocusRect;
};
StyleDefaults StyleDefaultsOf(LONG style);

}  // namespace orbrin

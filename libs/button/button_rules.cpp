/*
 * Turns a caption into its shortcut character, and a look's number into its starting colours and
 * focus rectangle flag, from the arguments alone and with no shared state.
 */
#include "libs/button/button_rules.h"

#include "libs/button/button_look.h"
#include "libs/button/colour_math.h"

#include <cwctype>

namespace orbrin {
namespace {

constexpr OLE_COLOR kButtonFace = 0x8000000F;
constexpr OLE_COLOR kButtonText = 0x80000012;

// CharLowerW changes a terminated string in place, so the character travels in a two-element
// buffer.
wchar_t Lower(wchar_t c) {
    wchar_t text[2] = {c, 0};
    CharLowerW(text);
    return text[0];
}

}  // namespace

std::optional<wchar_t> AccessKeyOf(const std::wstring& caption) {
    if (caption.size() <= 1) return std::nullopt;
    size_t mark = caption.find(L'&');
    if (mark == std::wstring::npos || mark + 1 >= caption.size()) return std::nullopt;
    if (caption[mark + 1] != L'&') return Lower(caption[mark + 1]);
    // An escaped ampersand: the next single "&" after it, if any.
    mark = caption.find(L'&', mark + 2);
    if (mark == std::wstring::npos || mark + 1 >= caption.size()) return std::nullopt;
    // Only one escaped pair is passed over: "a&&b&c" gives c, while a second pair, as in
    // "a&&b&&c&d", ends the search with no key.
    if (caption[mark + 1] == L'&') return std::nullopt;
    return Lower(caption[mark + 1]);
}

StyleDefaults StyleDefaultsOf(LONG style) {
    switch (style) {
    case eStandard:
    case eFlat: return {kButtonFace, kButtonText, true};
    case eClassicGradient: return {RGB(236, 235, 231), kButtonText, false};
    case eSoftToolbar: return {RGB(241, 241, 236), kButtonText, false};
    // 0.06 x 255 adds 15.3 to 212, so each channel becomes 227.
    case eGlassBlue: return {LightenBy(RGB(212, 212, 212), 0.06f), kButtonText, false};
    case eShadowOffset: return {RGB(0, 109, 170), RGB(255, 255, 255), false};
    case eSplitGradient: return {RGB(213, 214, 225), kButtonText, true};
    case eRibbonOrange:
    case eGelButton: return {RGB(173, 209, 255), kButtonText, false};
    case eBlueToolbar:
    case eFlatBlueToolbar:
    case e3DHover:
    case eFlatHover: return {kButtonFace, kButtonText, false};
    // An unknown number is accepted too and gets the default text colour.
    default: return {std::nullopt, kButtonText, false};  // eVector, ePlastic and unknown looks
    }
}

}  // namespace orbrin

/*
 * Wraps one tooltip control that serves an owner window. Setters store their value, and several
 * also pass it to the live control through Send, which does nothing without a window. Create
 * builds the control, registers tool_ and replays the stored title, times and font; style and
 * centring are likewise read only there. Colours and position are sent when they are set, so they
 * need an existing window to reach it. Show, Hide and put_TipText reuse tool_, whose text pointer
 * leads into tipTextAnsi_.
 */
#include "libs/common/tooltip_object.h"

#include "libs/comkit/bstr.h"

namespace veltrane::common {
namespace {

// Measures first, then converts. Characters the ANSI code page lacks are replaced by the system,
// and a failed measurement gives an empty string.
std::string ToAnsi(const std::wstring& text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), ansi.data(), size, nullptr, nullptr);
    }
    return ansi;
}

HWND ToWindow(LONG value) { return reinterpret_cast<HWND>(static_cast<LONG_PTR>(value)); }

// Tool flags: the owner window is the tool and its messages are watched.
constexpr UINT kOwnerTool = TTF_IDISHWND | TTF_SUBCLASS;
// Tracking means the tip appears on TTM_TRACKACTIVATE instead of on hovering; the absolute flag
// places it exactly where TTM_TRACKPOSITION says.
constexpr UINT kTrackable = TTF_TRACK | TTF_ABSOLUTE;

}  // namespace

TooltipObject::TooltipObject() {
    // Registers the tooltip window class, which must exist before Create asks for a window of it.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
}

TooltipObject::~TooltipObject() { Destroy(); }

LRESULT TooltipObject::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    // A message to a window that does not exist goes nowhere.
    return window_ ? SendMessageA(window_, message, wParam, lParam) : 0;
}

void TooltipObject::SendTitle() {
    // The icon's enum value is sent as it is, so ttIconType must keep the numbers the control
    // expects.
    Send(TTM_SETTITLEA, static_cast<WPARAM>(icon_), reinterpret_cast<LPARAM>(titleAnsi_.c_str()));
}

void TooltipObject::SendTitleAfterChange() {
    // Stricter than Create: title and icon must both be present here, while Create sends the title
    // when either is. A title set without an icon is stored until the next Create.
    if (!title_.empty() && window_ && icon_ != TTNoIcon) SendTitle();
}

HRESULT TooltipObject::put_IsShown(VARIANT_BOOL value) {
    // Changes only the flag and shows or hides nothing. Hide reads it, so after setting it to
    // false the next Hide sends no message.
    shown_ = value != VARIANT_FALSE;
    return S_OK;
}

HRESULT TooltipObject::get_IsShown(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = comkit::ToVariantBool(shown_);
    return S_OK;
}

HRESULT TooltipObject::Show() {
    // The control finds the tool by the hwnd and uId in tool_, so these must stay as Create
    // registered them.
    Send(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool_));
    shown_ = true;
    return S_OK;
}

HRESULT TooltipObject::Hide() {
    if (!shown_) return S_OK;
    shown_ = false;
    Send(TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool_));
    return S_OK;
}

HRESULT TooltipObject::get_hwnd(LONG* value) {
    if (!value) return E_POINTER;
    *value = static_cast<LONG>(reinterpret_cast<LONG_PTR>(window_));
    return S_OK;
}

HRESULT TooltipObject::put_MaxTipWidth(LONG value) {
    // Kept only: the platform's own width rule applies to the tip.
    maxTipWidth_ = value;
    return S_OK;
}

HRESULT TooltipObject::get_MaxTipWidth(LONG* value) {
    if (!value) return E_POINTER;
    *value = maxTipWidth_;
    return S_OK;
}

HRESULT TooltipObject::put_TopLeftCorner(LONG value) {
    topLeftCorner_ = value;
    // Packs x in the low word and y in the high word: x 100 and y 50 make 50 * 65536 + 100 =
    // 3276900. The cast through ULONG keeps a negative value from spreading into the upper half on
    // 64-bit.
    Send(TTM_TRACKPOSITION, 0, static_cast<LPARAM>(static_cast<ULONG>(value)));
    return S_OK;
}

HRESULT TooltipObject::get_TopLeftCorner(LONG* value) {
    if (!value) return E_POINTER;
    *value = topLeftCorner_;
    return S_OK;
}

HRESULT TooltipObject::put_Style(ttStyleEnum value) {
    style_ = value;
    return S_OK;
}

HRESULT TooltipObject::get_Style(ttStyleEnum* value) {
    if (!value) return E_POINTER;
    *value = style_;
    return S_OK;
}

HRESULT TooltipObject::put_Centered(VARIANT_BOOL value) {
    centered_ = value != VARIANT_FALSE;
    return S_OK;
}

HRESULT TooltipObject::get_Centered(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = comkit::ToVariantBool(centered_);
    return S_OK;
}

HRESULT TooltipObject::SetFontToWindow(LONG winHwnd) {
    HWND window = ToWindow(winHwnd);
    if (!IsWindow(window)) return S_OK;
    const LRESULT font = SendMessageA(window, WM_GETFONT, 0, 0);
    // Only the font handle is passed on; the font still belongs to whoever made it and must live
    // as long as the tip uses it.
    Send(WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return S_OK;
}

// Replaces an existing control, since style and tool flags are fixed here. The window must exist
// before the tool is added, and the title, times and font follow because each is a message to that
// window.
HRESULT TooltipObject::Create(LONG ParentHwnd, VARIANT_BOOL IsTrackable, VARIANT_BOOL* result) {
    if (result) *result = VARIANT_FALSE;  // false in every case, as callers expect
    if (window_) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    owner_ = ToWindow(ParentHwnd);
    // The tip appears even while the owner's window is inactive, and ampersands in the text are
    // kept.
    DWORD style = TTS_ALWAYSTIP | TTS_NOPREFIX;
    if (style_ == TTBalloon) style |= TTS_BALLOON;
    HINSTANCE program = GetModuleHandleW(nullptr);
    window_ = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, program, nullptr);
    // window_ stays null after a failure, so later sends do nothing.
    if (!window_) return S_OK;

    UINT flags = kOwnerTool;
    if (IsTrackable != VARIANT_FALSE) flags |= kTrackable;
    if (centered_) flags |= TTF_CENTERTIP;
    tool_ = {};
    // The record without its last, reserved member, as the platform's
    // earlier common controls know it.
    tool_.cbSize = TTTOOLINFOA_V2_SIZE;
    tool_.uFlags = flags;
    tool_.hwnd = nullptr;
    // With TTF_IDISHWND this field holds the tool's window handle, not a number.
    tool_.uId = reinterpret_cast<UINT_PTR>(owner_);
    tool_.hinst = program;
    tool_.lpszText = tipTextAnsi_.data();
    Send(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool_));
    if (!title_.empty() || icon_ != TTNoIcon) SendTitle();
    // Times are in milliseconds and only the low 16 bits travel: 5000 arrives intact, 70000 would
    // arrive as 4464.
    Send(TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(visibleTime_, 0));
    Send(TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(delayTime_, 0));
    SetFontToWindow(ParentHwnd);
    return S_OK;
}

HRESULT TooltipObject::put_Icon(ttIconType value) {
    icon_ = value;
    SendTitleAfterChange();
    return S_OK;
}

HRESULT TooltipObject::get_Icon(ttIconType* value) {
    if (!value) return E_POINTER;
    *value = icon_;
    return S_OK;
}

HRESULT TooltipObject::put_ForeColor(LONG value) {
    foreColor_ = value;
    // The value is a COLORREF with red in the lowest byte, so 255 is pure red.
    Send(TTM_SETTIPTEXTCOLOR, static_cast<WPARAM>(static_cast<ULONG>(value)), 0);
    return S_OK;
}

HRESULT TooltipObject::get_ForeColor(LONG* value) {
    if (!value) return E_POINTER;
    *value = foreColor_;
    return S_OK;
}

HRESULT TooltipObject::put_Title(BSTR value) {
    title_ = comkit::Bstr::ToString(value);
    titleAnsi_ = ToAnsi(title_);
    SendTitleAfterChange();
    return S_OK;
}

HRESULT TooltipObject::get_Title(BSTR* value) { return comkit::AssignBstr(value, title_); }

HRESULT TooltipObject::put_BackColor(LONG value) {
    backColor_ = value;
    Send(TTM_SETTIPBKCOLOR, static_cast<WPARAM>(static_cast<ULONG>(value)), 0);
    return S_OK;
}

HRESULT TooltipObject::get_BackColor(LONG* value) {
    if (!value) return E_POINTER;
    *value = backColor_;
    return S_OK;
}

HRESULT TooltipObject::put_TipText(BSTR value) {
    tipText_ = comkit::Bstr::ToString(value);
    tipTextAnsi_ = ToAnsi(tipText_);
    // Assigning the string may move its buffer, so the pointer is renewed before the control reads
    // it.
    tool_.lpszText = tipTextAnsi_.data();
    Send(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool_));
    return S_OK;
}

HRESULT TooltipObject::get_TipText(BSTR* value) { return comkit::AssignBstr(value, tipText_); }

// Can be called repeatedly. Stored settings survive, so a later Create can use the title, text and
// times again.
HRESULT TooltipObject::Destroy() {
    // The shown flag stays as it is.
    if (window_) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    return S_OK;
}

HRESULT TooltipObject::get_VisibleTime(LONG* value) {
    if (!value) return E_POINTER;
    *value = visibleTime_;
    return S_OK;
}

HRESULT TooltipObject::put_VisibleTime(LONG value) {
    // Stored only; Create sends it to the control, as it does the delay time.
    visibleTime_ = value;
    return S_OK;
}

HRESULT TooltipObject::get_DelayTime(LONG* value) {
    if (!value) return E_POINTER;
    *value = delayTime_;
    return S_OK;
}

HRESULT TooltipObject::put_DelayTime(LONG value) {
    delayTime_ = value;
    return S_OK;
}

}  // namespace veltrane::common

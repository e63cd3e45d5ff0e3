/*
 * Drives an automation tooltip object through member names resolved at run time. The constructor
 * tries once to create it; if that fails, object_ stays empty and the calls return S_FALSE, which
 * still passes SUCCEEDED. Refresh is the full path: it writes text, title, icon and style first,
 * and creates the tip window last.
 */
#include "libs/controls/tooltip_binding.h"

#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"

namespace veltrane::controls {
namespace {

// The current value of a numeric member; false when it cannot be read.
bool ReadLong(IDispatch* object, const wchar_t* member, LONG& value) {
    // Converted to VT_I4 in place. On failure `value` keeps what the caller had, so the result
    // must be tested first.
    comkit::Variant read;
    if (FAILED(comkit::LateGet(object, member, &read)) || FAILED(VariantChangeType(&read, &read, 0, VT_I4)))
        return false;
    value = read.get().lVal;
    return true;
}

}  // namespace

std::wstring TrimmedBlanks(const std::wstring& text) {
    // Only the space character counts; tabs and line breaks stay. "  a b " gives first 2 and last
    // 4, so 3 characters: "a b".
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

TooltipBinding::TooltipBinding() {
    CLSID tooltipClass{};
    if (SUCCEEDED(CLSIDFromProgID(L"CommonFuncs.TooltipObject", &tooltipClass))) {
        // The result is dropped: a failed creation leaves object_ null, which Bound() reports.
        CoCreateInstance(tooltipClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object_.PutVoid());
    }
}

TooltipBinding::~TooltipBinding() {
    if (object_) Destroy();
}

HRESULT TooltipBinding::Put(const wchar_t* property, VARIANT value) {
    if (!object_) return S_FALSE;
    return comkit::LatePut(object_.Get(), property, value);
}

HRESULT TooltipBinding::SetText(const std::wstring& text) {
    comkit::Bstr value(text);
    return Put(L"TipText", comkit::TextValue(value.Get()));
}

HRESULT TooltipBinding::Create(HWND window, bool trackable) {
    if (!object_) return S_FALSE;
    // Window handles carry only 32 significant bits even in a 64-bit process, so passing one as a
    // LONG loses nothing.
    return comkit::LateCall(object_.Get(), L"Create",
                            {comkit::LongValue(static_cast<LONG>(reinterpret_cast<LONG_PTR>(window))),
                             comkit::BoolValue(trackable)});
}

HRESULT TooltipBinding::Destroy() {
    if (!object_) return S_FALSE;
    return comkit::LateCall(object_.Get(), L"Destroy", {});
}

HRESULT TooltipBinding::SetFontToWindow(LONG window) {
    if (!object_) return S_FALSE;
    return comkit::LateCall(object_.Get(), L"SetFontToWindow", {comkit::LongValue(window)});
}

HRESULT TooltipBinding::Refresh(std::wstring& text, const std::wstring& title, LONG icon, LONG style, HWND window) {
    if (!object_) return S_FALSE;
    const std::wstring tip = TrimmedBlanks(text);
    if (tip.empty()) {
        text.clear();
        return Destroy();
    }
    IDispatch* object = object_.Get();
    if (HRESULT set = SetText(tip); FAILED(set)) return set;
    comkit::Bstr titleText(TrimmedBlanks(title));
    if (HRESULT set = Put(L"Title", comkit::TextValue(titleText.Get())); FAILED(set)) return set;
    LONG current = 0;
    // Written only when it can be read and differs; an unreadable member is skipped without
    // failing the refresh.
    if (ReadLong(object, L"Icon", current) && current != icon) {
        if (HRESULT set = Put(L"Icon", comkit::LongValue(icon)); FAILED(set)) return set;
    }
    if (ReadLong(object, L"Style", current) && current != style) {
        if (HRESULT set = Put(L"Style", comkit::LongValue(style)); FAILED(set)) return set;
    }
    LONG tipWindow = 0;
    // Zero means no tip window yet. If hwnd cannot be read, nothing is created and the refresh
    // still succeeds.
    if (ReadLong(object, L"hwnd", tipWindow) && tipWindow == 0) {
        // A new tip window; the style chosen above reaches it at the next refresh.
        const std::pair<const wchar_t*, LONG> settings[] = {
            {L"MaxTipWidth", 350}, {L"DelayTime", 400}, {L"VisibleTime", 5000}, {L"Style", 0}};
        for (const auto& [name, value] : settings) {
            if (HRESULT set = Put(name, comkit::LongValue(value)); FAILED(set)) return set;
        }
        return Create(window, false);
    }
    return S_OK;
}

}  // namespace veltrane::controls

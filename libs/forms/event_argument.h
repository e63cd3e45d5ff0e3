// One argument of a control's event as a host handler sees it: read and
// written whether the control passed it by value or by reference. Writing a
// by-reference argument changes the control's own variable (a refusal flag,
// a key code, a rectangle handed back); writing a by-value argument changes
// only the handler's copy.
#pragma once

#include "libs/comkit/bstr.h"

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace forms {

class EventArgument {
public:
    // `index` counts in natural order: 0 is the event's first argument.
    EventArgument(DISPPARAMS& arguments, UINT index);

    bool Exists() const { return slot_ != nullptr; }
    bool ByReference() const { return slot_ && (slot_->vt & VT_BYREF) != 0; }

    // Reading converts to the asked type; a missing or unconvertible
    // argument reads as 0, False or the empty text.
    LONG Long() const;
    double Number() const;
    bool Bool() const;
    std::wstring Text() const;

    // Writing converts to the argument's own type; fails with
    // DISP_E_BADPARAMCOUNT when the event has no such argument and with the
    // conversion's error when the value does not fit.
    [[nodiscard]] HRESULT SetLong(LONG value);
    [[nodiscard]] HRESULT SetBool(bool value);
    [[nodiscard]] HRESULT SetText(const std::wstring& value);

private:
    [[nodiscard]] HRESULT Assign(VARIANT& value);
    bool Read(VARTYPE type, VARIANT& out) const;

    VARIANT* slot_ = nullptr;
};

// ---- inline definitions (the form layer's library stays as it is)


inline EventArgument::EventArgument(DISPPARAMS& arguments, UINT index) {
    if (index < arguments.cArgs && arguments.rgvarg) slot_ = &arguments.rgvarg[arguments.cArgs - 1 - index];
}

inline bool EventArgument::Read(VARTYPE type, VARIANT& out) const {
    VariantInit(&out);
    if (!slot_) return false;
    // VariantChangeType follows one level of reference itself.
    return SUCCEEDED(VariantChangeType(&out, slot_, 0, type));
}

inline LONG EventArgument::Long() const {
    comkit::Variant value;
    return Read(VT_I4, value.get()) ? value.get().lVal : 0;
}

inline double EventArgument::Number() const {
    comkit::Variant value;
    return Read(VT_R8, value.get()) ? value.get().dblVal : 0.0;
}

inline bool EventArgument::Bool() const {
    comkit::Variant value;
    return Read(VT_BOOL, value.get()) && value.get().boolVal != VARIANT_FALSE;
}

inline std::wstring EventArgument::Text() const {
    comkit::Variant value;
    return Read(VT_BSTR, value.get()) ? comkit::Bstr::ToString(value.get().bstrVal) : std::wstring();
}

inline HRESULT EventArgument::Assign(VARIANT& value) {
    if (!slot_) return DISP_E_BADPARAMCOUNT;
    if (!(slot_->vt & VT_BYREF)) {
        // A copy: the handler's own to change.
        VARIANT converted;
        VariantInit(&converted);
        const VARTYPE own = slot_->vt;
        if (HRESULT changed = VariantChangeType(&converted, &value, 0, own); FAILED(changed)) return changed;
        VariantClear(slot_);
        *slot_ = converted;
        return S_OK;
    }
    const VARTYPE target = static_cast<VARTYPE>(slot_->vt & ~VT_BYREF);
    if (target == VT_VARIANT) return VariantCopy(slot_->pvarVal, &value);
    comkit::Variant converted;
    if (HRESULT changed = VariantChangeType(&converted.get(), &value, 0, target); FAILED(changed)) return changed;
    VARIANT& v = converted.get();
    switch (target) {
    case VT_I4: *slot_->plVal = v.lVal; return S_OK;
    case VT_I2: *slot_->piVal = v.iVal; return S_OK;
    case VT_BOOL: *slot_->pboolVal = v.boolVal; return S_OK;
    case VT_R4: *slot_->pfltVal = v.fltVal; return S_OK;
    case VT_R8: *slot_->pdblVal = v.dblVal; return S_OK;
    case VT_BSTR:
        SysFreeString(*slot_->pbstrVal);
        *slot_->pbstrVal = v.bstrVal;
        v.vt = VT_EMPTY;  // the slot owns the text now
        return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
}

inline HRESULT EventArgument::SetLong(LONG value) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return Assign(v);
}

inline HRESULT EventArgument::SetBool(bool value) {
    VARIANT v;
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return Assign(v);
}

inline HRESULT EventArgument::SetText(const std::wstring& value) {
    comkit::Bstr text(value);
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = text.Get();
    return Assign(v);
}

}  // namespace forms

// The suite's one way to make VARIANT arguments and to call an object by
// member name through IDispatch (late binding), for objects of other
// libraries that are bound late (so a library loads without them) and for
// hosts that address their controls by property name.
//
// Value makers return plain VARIANTs that own nothing: a text VARIANT
// borrows its BSTR, which must outlive the call. Arguments are given in
// their natural order (first argument first).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <initializer_list>
#include <vector>

namespace comkit {

// One VARIANT of `type` whose value `fill` stores in the matching member.
template <class Fill>
VARIANT MakeVariant(VARTYPE type, Fill fill) {
    VARIANT v;
    v.vt = type;
    fill(v);
    return v;
}

inline VARIANT LongValue(LONG value) { return MakeVariant(VT_I4, [=](VARIANT& v) { v.lVal = value; }); }
inline VARIANT ShortValue(short value) { return MakeVariant(VT_I2, [=](VARIANT& v) { v.iVal = value; }); }
inline VARIANT SingleValue(float value) { return MakeVariant(VT_R4, [=](VARIANT& v) { v.fltVal = value; }); }
inline VARIANT DoubleValue(double value) { return MakeVariant(VT_R8, [=](VARIANT& v) { v.dblVal = value; }); }
inline VARIANT BoolValue(bool value) {
    return MakeVariant(VT_BOOL, [=](VARIANT& v) { v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; });
}
inline VARIANT TextValue(BSTR text) { return MakeVariant(VT_BSTR, [=](VARIANT& v) { v.bstrVal = text; }); }
inline VARIANT ObjectValue(IDispatch* object) {
    return MakeVariant(VT_DISPATCH, [=](VARIANT& v) { v.pdispVal = object; });
}

// By-reference arguments: a handler that assigns one changes the variable.
inline VARIANT LongRef(LONG* slot) { return MakeVariant(VT_I4 | VT_BYREF, [=](VARIANT& v) { v.plVal = slot; }); }
inline VARIANT ShortRef(short* slot) { return MakeVariant(VT_I2 | VT_BYREF, [=](VARIANT& v) { v.piVal = slot; }); }
inline VARIANT SingleRef(float* slot) {
    return MakeVariant(VT_R4 | VT_BYREF, [=](VARIANT& v) { v.pfltVal = slot; });
}
inline VARIANT BoolRef(VARIANT_BOOL* slot) {
    return MakeVariant(VT_BOOL | VT_BYREF, [=](VARIANT& v) { v.pboolVal = slot; });
}
inline VARIANT TextRef(BSTR* slot) {
    return MakeVariant(VT_BSTR | VT_BYREF, [=](VARIANT& v) { v.pbstrVal = slot; });
}

// The dispatch id of a member; DISP_E_UNKNOWNNAME (or the object's error)
// when it has none.
inline HRESULT MemberId(IDispatch* object, const wchar_t* member, DISPID& id) {
    if (!object) return E_POINTER;
    LPOLESTR name = const_cast<LPOLESTR>(member);
    return object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
}

// One late-bound call: `kind` is DISPATCH_METHOD, DISPATCH_PROPERTYGET,
// DISPATCH_PROPERTYPUT or DISPATCH_PROPERTYPUTREF. A member that fails
// returns its own HRESULT (taken from the exception information). By
// dispatch id, for objects driven by their published ids; LateInvoke finds
// the id by member name first.
inline HRESULT LateInvokeId(IDispatch* object, DISPID id, WORD kind, std::initializer_list<VARIANT> arguments,
                            VARIANT* result = nullptr) {
    if (!object) return E_POINTER;
    std::vector<VARIANT> ordered(arguments.begin(), arguments.end());
    std::vector<VARIANT> reversed(ordered.rbegin(), ordered.rend());  // DISPPARAMS hold the last argument first
    DISPID named = DISPID_PROPERTYPUT;
    const bool put = kind == DISPATCH_PROPERTYPUT || kind == DISPATCH_PROPERTYPUTREF;
    DISPPARAMS params{reversed.data(), put ? &named : nullptr, static_cast<UINT>(reversed.size()), put ? 1u : 0u};
    EXCEPINFO exception{};
    HRESULT invoked = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, put ? nullptr : result,
                                     &exception, nullptr);
    if (invoked == DISP_E_EXCEPTION) {
        // The member failed: its own error says why, not the wrapper's.
        if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
        if (FAILED(exception.scode)) invoked = exception.scode;
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
    return invoked;
}

inline HRESULT LateInvoke(IDispatch* object, const wchar_t* member, WORD kind, std::initializer_list<VARIANT> arguments,
                          VARIANT* result = nullptr) {
    DISPID id = 0;
    if (HRESULT found = MemberId(object, member, id); FAILED(found)) return found;
    return LateInvokeId(object, id, kind, arguments, result);
}

inline HRESULT LatePut(IDispatch* object, const wchar_t* member, VARIANT value) {
    return LateInvoke(object, member, DISPATCH_PROPERTYPUT, {value});
}

inline HRESULT LatePutRef(IDispatch* object, const wchar_t* member, IDispatch* value) {
    return LateInvoke(object, member, DISPATCH_PROPERTYPUTREF, {ObjectValue(value)});
}

inline HRESULT LateGet(IDispatch* object, const wchar_t* member, VARIANT* result) {
    return LateInvoke(object, member, DISPATCH_PROPERTYGET, {}, result);
}

inline HRESULT LateCall(IDispatch* object, const wchar_t* member, std::initializer_list<VARIANT> arguments,
                        VARIANT* result = nullptr) {
    return LateInvoke(object, member, DISPATCH_METHOD, arguments, result);
}

}  // namespace comkit

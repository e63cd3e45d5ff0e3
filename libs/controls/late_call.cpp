/*
 * Each call by name takes two steps: IdOf asks the object for the member's dispatch id, then
 * Invoke runs with that id. A null object or an unknown name therefore fails before anything is
 * invoked. The HRESULT goes back to the caller as it came; no exception details are requested.
 * LongValue, BoolValue and TextValue build the VARIANTs handed in as arguments.
 */
#include "libs/controls/late_call.h"

#include <vector>

namespace veltrane::controls {
namespace {

HRESULT IdOf(IDispatch* object, const wchar_t* member, DISPID& id) {
    if (!object) return E_POINTER;
    LPOLESTR name = const_cast<LPOLESTR>(member);
    return object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
}

}  // namespace

HRESULT LatePut(IDispatch* object, const wchar_t* member, VARIANT value) {
    DISPID id = 0;
    if (HRESULT found = IdOf(object, member, id); FAILED(found)) return found;
    // IDispatch requires the new value of a property put to be a named argument with this id.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

HRESULT LateGet(IDispatch* object, const wchar_t* member, VARIANT* result) {
    DISPID id = 0;
    if (HRESULT found = IdOf(object, member, id); FAILED(found)) return found;
    DISPPARAMS none{};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result, nullptr, nullptr);
}

HRESULT LateCall(IDispatch* object, const wchar_t* member, std::initializer_list<VARIANT> arguments, VARIANT* result) {
    DISPID id = 0;
    if (HRESULT found = IdOf(object, member, id); FAILED(found)) return found;
    std::vector<VARIANT> reversed(arguments.begin(), arguments.end());
    // Invoke expects the last argument first, so (a, b, c) is passed as c, b, a. These are shallow
    // copies: strings and objects inside stay the caller's to free.
    std::vector<VARIANT> ordered(reversed.rbegin(), reversed.rend());
    DISPPARAMS params{ordered.data(), nullptr, static_cast<UINT>(ordered.size()), 0};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

VARIANT LongValue(LONG value) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT BoolValue(bool value) {
    VARIANT v;
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

VARIANT TextValue(BSTR text) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = text;
    return v;
}

}  // namespace veltrane::controls

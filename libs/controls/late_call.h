// Calls by member name through IDispatch, for owned objects of other
// libraries that are bound late (so this library loads without them).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <initializer_list>

namespace veltrane::controls {

// Arguments in their natural order.
HRESULT LatePut(IDispatch* object, const wchar_t* member, VARIANT value);
HRESULT LateGet(IDispatch* object, const wchar_t* member, VARIANT* result);
HRESULT LateCall(IDispatch* object, const wchar_t* member, std::initializer_list<VARIANT> arguments,
                 VARIANT* result = nullptr);

VARIANT LongValue(LONG value);
VARIANT BoolValue(bool value);
// The VARIANT borrows the text; it must outlive the call.
VARIANT TextValue(BSTR text);

}  // namespace veltrane::controls

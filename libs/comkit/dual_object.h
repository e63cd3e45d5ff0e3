// Reference counting, QueryInterface and IDispatch for the classes of the
// component libraries. A class names its dual default interface first and
// then any further interfaces (or mixins such as EventSource); IDispatch is
// served from the module's own type library through ITypeInfo::Invoke, so
// late-bound callers get exactly the members, argument conversions and
// optional-argument defaults that the IDL declares.
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/comkit/module.h"

#include <oaidl.h>

#include <memory>
#include <utility>

namespace comkit {

// Type information of one interface from the type library embedded in this
// module as resource 1 of type "TYPELIB".
ComPtr<ITypeInfo> LoadTypeInfo(REFIID iid);

// The interface id a base class answers to: a mixin names it with a static
// InterfaceId(), a plain interface through __uuidof.
template <class T>
const IID& InterfaceIdOf() {
    if constexpr (requires { T::InterfaceId(); }) {
        return T::InterfaceId();
    } else {
        return __uuidof(T);
    }
}

template <class Dual, class... Others>
class DualObject : public Dual, public Others... {
public:
    DualObject(const DualObject&) = delete;
    DualObject& operator=(const DualObject&) = delete;
    virtual ~DualObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(Dual)) {
            *out = static_cast<Dual*>(this);
        } else {
            ((*out == nullptr && iid == InterfaceIdOf<Others>() ? (*out = static_cast<Others*>(this)) : nullptr), ...);
        }
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0) std::unique_ptr<DualObject> last(this);
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        ComPtr<ITypeInfo> info = TypeInfo();
        if (!info) return TYPE_E_ELEMENTNOTFOUND;
        *out = info.Detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        ComPtr<ITypeInfo> info = TypeInfo();
        if (!info) return TYPE_E_ELEMENTNOTFOUND;
        return info->GetIDsOfNames(names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argumentError) override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        ComPtr<ITypeInfo> info = TypeInfo();
        if (!info) return TYPE_E_ELEMENTNOTFOUND;
        // The object stays alive through a call whose handler releases it.
        ComPtr<Dual> self(static_cast<Dual*>(this));
        return info->Invoke(static_cast<Dual*>(this), id, flags, params, result, exception, argumentError);
    }

protected:
    DualObject() = default;

private:
    ComPtr<ITypeInfo> TypeInfo() {
        if (!typeInfo_) typeInfo_ = LoadTypeInfo(__uuidof(Dual));
        return typeInfo_;
    }

    LONG refs_ = 0;
    ModuleLock moduleLock_;
    ComPtr<ITypeInfo> typeInfo_;
};

// Creates an object of a DualObject class with one reference held by the result.
template <class T, class... Args>
ComPtr<T> MakeObject(Args&&... args) {
    return ComPtr<T>(std::make_unique<T>(std::forward<Args>(args)...).release());
}

// The creation function a class registers with the class factory.
template <class T>
HRESULT CreateInstance(REFIID iid, void** out) {
    ComPtr<T> object = MakeObject<T>();
    return object->QueryInterface(iid, out);
}

}  // namespace comkit

// An in-memory property bag: the stored properties of one control, keys
// matched without regard to case. The container keeps one per control
// between saving and loading.
#pragma once

#include "libs/comkit/com_ptr.h"

#include <oaidl.h>
#include <ocidl.h>

#include <map>
#include <string>

namespace forms {

class PropertyBag final : public IPropertyBag {
public:
    static comkit::ComPtr<PropertyBag> Make();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // A key that is not stored fails with E_INVALIDARG, as the platform's
    // bags do; the reader then uses its default.
    HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
    HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* value) override;

    bool Has(const std::wstring& name) const;
    size_t Count() const { return values_.size(); }

    PropertyBag() = default;
    ~PropertyBag();

private:
    struct NoCase {
        bool operator()(const std::wstring& a, const std::wstring& b) const { return _wcsicmp(a.c_str(), b.c_str()) < 0; }
    };
    LONG refs_ = 0;
    std::map<std::wstring, VARIANT, NoCase> values_;
};

}  // namespace forms

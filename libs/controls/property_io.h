// Reading and writing persisted properties through a property bag. A key
// with a default is read and written with it: a value equal to the default
// is not stored, and an absent key reads as the default. A key without a
// default is always stored and reads as empty (0, False, "") when absent.
#pragma once

#include "libs/comkit/bstr.h"
#include "libs/comkit/com_ptr.h"

#include <ocidl.h>

#include <optional>
#include <string>

namespace veltrane::controls {

class PropertyReader {
public:
    explicit PropertyReader(IPropertyBag* bag) : bag_(bag) {}
    // Each returns the stored value, or the default (empty when none).
    std::wstring Text(const wchar_t* key, const std::optional<std::wstring>& fallback = std::nullopt);
    LONG Long(const wchar_t* key, std::optional<LONG> fallback = std::nullopt);
    bool Bool(const wchar_t* key, std::optional<bool> fallback = std::nullopt);
    comkit::ComPtr<IFontDisp> Font(const wchar_t* key, IFontDisp* fallback);
    // The stored picture object itself; none when absent.
    comkit::ComPtr<IPictureDisp> Picture(const wchar_t* key);

private:
    // False when the key is absent or cannot be turned into the type.
    bool Read(const wchar_t* key, VARTYPE type, VARIANT& value);
    IPropertyBag* bag_;
};

class PropertyWriter {
public:
    explicit PropertyWriter(IPropertyBag* bag) : bag_(bag) {}
    // Each returns the bag's result; S_OK when the default made writing needless.
    HRESULT Text(const wchar_t* key, const std::wstring& value, const std::optional<std::wstring>& fallback = std::nullopt);
    HRESULT Long(const wchar_t* key, LONG value, std::optional<LONG> fallback = std::nullopt);
    HRESULT Bool(const wchar_t* key, bool value, std::optional<bool> fallback = std::nullopt);
    HRESULT Font(const wchar_t* key, IFontDisp* value, IFontDisp* fallback);
    // The picture object (its default is none, which is not stored).
    HRESULT Picture(const wchar_t* key, IPictureDisp* value);

private:
    IPropertyBag* bag_;
};

}  // namespace veltrane::controls

/*
 * Moves typed values between a control and a property bag through VARIANTs. The reading methods
 * share Read and return a fallback or an empty value when it fails; the writing methods skip a
 * value that equals its fallback. Both sides therefore need the same fallback: 100 skipped against
 * 100 comes back as 1 if the reader is given 1.
 */
#include "libs/controls/property_io.h"

#include "libs/forms/font_object.h"

namespace veltrane::controls {

// The type set beforehand tells the bag what is wanted, and a value of another type is converted.
// The value must hold nothing on entry, because VariantInit drops old contents without freeing
// them. After false it is empty; after true the caller owns it and has to clear it. A null bag
// counts as an absent key.
bool PropertyReader::Read(const wchar_t* key, VARTYPE type, VARIANT& value) {
    VariantInit(&value);
    value.vt = type;
    if (!bag_ || FAILED(bag_->Read(key, &value, nullptr))) {
        VariantClear(&value);
        return false;
    }
    if (value.vt != type && FAILED(VariantChangeType(&value, &value, 0, type))) {
        VariantClear(&value);
        return false;
    }
    return true;
}

std::wstring PropertyReader::Text(const wchar_t* key, const std::optional<std::wstring>& fallback) {
    comkit::Variant value;
    if (!Read(key, VT_BSTR, value.get())) return fallback.value_or(std::wstring());
    return comkit::Bstr::ToString(value.get().bstrVal);
}

LONG PropertyReader::Long(const wchar_t* key, std::optional<LONG> fallback) {
    comkit::Variant value;
    if (!Read(key, VT_I4, value.get())) return fallback.value_or(0);
    return value.get().lVal;
}

bool PropertyReader::Bool(const wchar_t* key, std::optional<bool> fallback) {
    comkit::Variant value;
    if (!Read(key, VT_BOOL, value.get())) return fallback.value_or(false);
    return value.get().boolVal != VARIANT_FALSE;
}

// An absent key, a null object and an object without IFontDisp all end in a clone of the fallback,
// so the control does not share the font object passed in.
comkit::ComPtr<IFontDisp> PropertyReader::Font(const wchar_t* key, IFontDisp* fallback) {
    comkit::Variant value;
    comkit::ComPtr<IFontDisp> font;
    if (Read(key, VT_DISPATCH, value.get()) && value.get().pdispVal) {
        value.get().pdispVal->QueryInterface(IID_IFontDisp, font.PutVoid());
    }
    if (!font) font = forms::CloneFont(fallback);
    return font;
}

comkit::ComPtr<IPictureDisp> PropertyReader::Picture(const wchar_t* key) {
    comkit::Variant value;
    comkit::ComPtr<IPictureDisp> picture;
    if (Read(key, VT_DISPATCH, value.get()) && value.get().pdispVal) {
        value.get().pdispVal->QueryInterface(IID_IPictureDisp, picture.PutVoid());
    }
    return picture;
}

HRESULT PropertyWriter::Text(const wchar_t* key, const std::wstring& value, const std::optional<std::wstring>& fallback) {
    if (!bag_) return E_POINTER;
    if (fallback && *fallback == value) return S_OK;
    VARIANT v;
    v.vt = VT_BSTR;
    comkit::Bstr text(value);
    // The VARIANT only borrows the string, which text still owns, so it must not be cleared as
    // well.
    v.bstrVal = text.Get();
    return bag_->Write(key, &v);
}

HRESULT PropertyWriter::Long(const wchar_t* key, LONG value, std::optional<LONG> fallback) {
    if (!bag_) return E_POINTER;
    if (fallback && *fallback == value) return S_OK;
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return bag_->Write(key, &v);
}

HRESULT PropertyWriter::Bool(const wchar_t* key, bool value, std::optional<bool> fallback) {
    if (!bag_) return E_POINTER;
    if (fallback && *fallback == value) return S_OK;
    VARIANT v;
    v.vt = VT_BOOL;
    v.boolVal = comkit::ToVariantBool(value);
    return bag_->Write(key, &v);
}

HRESULT PropertyWriter::Font(const wchar_t* key, IFontDisp* value, IFontDisp* fallback) {
    if (!bag_) return E_POINTER;
    if (forms::SameFont(value, fallback)) return S_OK;
    VARIANT v;
    v.vt = VT_DISPATCH;
    // Borrowed without AddRef, hence no VariantClear afterwards.
    v.pdispVal = value;
    return bag_->Write(key, &v);
}

HRESULT PropertyWriter::Picture(const wchar_t* key, IPictureDisp* value) {
    if (!bag_) return E_POINTER;
    if (!value) return S_OK;
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = value;
    return bag_->Write(key, &v);
}

}  // namespace veltrane::controls

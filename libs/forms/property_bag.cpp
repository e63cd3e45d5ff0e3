/*
 * Keeps named VARIANT values for a COM caller and hands out copies of them. Write stores its own
 * copy and Read returns one, converted if the caller asks for a type; fonts are cloned both ways,
 * while other objects are shared by reference. values_ owns what its VARIANTs hold, and refs_
 * decides when the bag itself is deleted.
 */
#include "libs/forms/property_bag.h"

#include "libs/forms/font_object.h"

#include <memory>

namespace forms {

comkit::ComPtr<PropertyBag> PropertyBag::Make() {
    return comkit::ComPtr<PropertyBag>(std::make_unique<PropertyBag>().release());
}

PropertyBag::~PropertyBag() {
    // A VARIANT has no destructor, so the map alone would leak the strings and object references
    // it holds.
    for (auto& [name, value] : values_) VariantClear(&value);
}

HRESULT PropertyBag::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IPropertyBag) return E_NOINTERFACE;
    *out = static_cast<IPropertyBag*>(this);
    AddRef();
    return S_OK;
}

ULONG PropertyBag::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG PropertyBag::Release() {
    LONG left = InterlockedDecrement(&refs_);
    // The temporary owner deletes the bag at the end of this statement; the return below uses only
    // the local count.
    if (left == 0) std::unique_ptr<PropertyBag> last(this);
    return static_cast<ULONG>(left);
}

HRESULT PropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
    if (!name || !value) return E_POINTER;
    auto found = values_.find(name);
    if (found == values_.end()) return E_INVALIDARG;
    // The incoming type is the caller's request and must be read before VariantClear resets it to
    // VT_EMPTY. A request for VT_I4 turns a stored string "12" into the number 12; VT_EMPTY takes
    // the stored type as it is.
    const VARTYPE wanted = value->vt;
    VariantClear(value);
    // A stored font is handed out as a copy, so the reader cannot change
    // what is stored.
    if (found->second.vt == VT_DISPATCH) {
        comkit::ComPtr<IFontDisp> font;
        if (found->second.pdispVal) found->second.pdispVal->QueryInterface(IID_IFontDisp, font.PutVoid());
        if (font) {
            value->vt = VT_DISPATCH;
            value->pdispVal = CloneFont(font.Get()).Detach();
            return S_OK;
        }
    }
    if (wanted != VT_EMPTY) return VariantChangeType(value, &found->second, 0, wanted);
    return VariantCopy(value, &found->second);
}

HRESULT PropertyBag::Write(LPCOLESTR name, VARIANT* value) {
    if (!name || !value) return E_POINTER;
    VARIANT copy;
    VariantInit(&copy);
    comkit::ComPtr<IFontDisp> font;
    if (value->vt == VT_DISPATCH && value->pdispVal) value->pdispVal->QueryInterface(IID_IFontDisp, font.PutVoid());
    if (font) {
        copy.vt = VT_DISPATCH;
        // VariantCopyInd follows by-reference values, so the bag never keeps a pointer to the
        // caller's variable. If it fails, the old entry is untouched.
        copy.pdispVal = CloneFont(font.Get()).Detach();
    } else if (HRESULT copied = VariantCopyInd(&copy, value); FAILED(copied)) {
        return copied;
    }
    // The map takes over the contents of copy, so copy is not cleared here. For an existing key
    // the old value is released first, and the key keeps its first spelling.
    auto [slot, added] = values_.try_emplace(name, copy);
    if (!added) {
        VariantClear(&slot->second);
        slot->second = copy;
    }
    return S_OK;
}

bool PropertyBag::Has(const std::wstring& name) const { return values_.count(name) != 0; }

}  // namespace forms

// Owning BSTR and VARIANT holders, so no automation string or variant leaks
// on an early return.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>
#include <utility>

namespace comkit {

class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::wstring_view text)
        : s_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& other) noexcept : s_(std::exchange(other.s_, nullptr)) {}
    Bstr& operator=(Bstr&& other) noexcept { std::swap(s_, other.s_); return *this; }
    ~Bstr() { SysFreeString(s_); }

    BSTR Get() const { return s_; }
    BSTR* Put() { SysFreeString(std::exchange(s_, nullptr)); return &s_; }
    BSTR Detach() { return std::exchange(s_, nullptr); }
    std::wstring Text() const { return ToString(s_); }

    // A BSTR's own length, so embedded NULs survive; nullptr is the empty text.
    static std::wstring ToString(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

private:
    BSTR s_ = nullptr;
};

// Stores text in a caller's [out] or [in, out] BSTR slot, freeing what it held.
inline HRESULT AssignBstr(BSTR* slot, std::wstring_view text) {
    if (!slot) return E_POINTER;
    BSTR fresh = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!fresh) return E_OUTOFMEMORY;
    SysFreeString(*slot);
    *slot = fresh;
    return S_OK;
}

class Variant {
public:
    Variant() { VariantInit(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    Variant(Variant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
    ~Variant() { VariantClear(&v_); }
    VARIANT* operator&() { return &v_; }
    VARIANT& get() { return v_; }
    const VARIANT& get() const { return v_; }

private:
    VARIANT v_;
};

inline VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace comkit

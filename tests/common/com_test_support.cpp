/*
 * Loads the staged component DLLs, registers them and drives their objects through IDispatch, so
 * tests need no type information. Registration has to come first, because LateBound looks up the
 * ProgID in what the libraries registered, and COM must already be initialised on the calling
 * thread. A member call turns the name into a DISPID, passes plain VARIANTs and leaves its HRESULT
 * behind, while the typed readers turn the returned variant into a C++ value. PumpUntil runs the
 * message loop for results that arrive as messages.
 */
#include "tests/common/com_test_support.h"

#include "tests/support/program_folder.h"

#include <memory>

namespace veltrane::testing {

std::filesystem::path StagedLibrary(const wchar_t* relative) { return StagedProgramFolder() / relative; }

// A failed load leaves registered_ at E_FAIL, and a DLL without the export gives E_NOINTERFACE, so
// registration() reports both.
RegisteredLibrary::RegisteredLibrary(const std::filesystem::path& dll) {
    module_ = LoadLibraryW(dll.c_str());
    if (!module_) return;
    auto entry = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(module_, "DllRegisterServer"));
    registered_ = entry ? entry() : E_NOINTERFACE;
}

RegisteredLibrary::~RegisteredLibrary() {
    if (!module_) return;
    // Unregistering runs before FreeLibrary because the entry point lives in the module, and only
    // after a successful registration.
    auto entry = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(module_, "DllUnregisterServer"));
    if (entry && SUCCEEDED(registered_)) entry();
    FreeLibrary(module_);
}

HRESULT RegisteredLibrary::CanUnloadNow() const {
    auto entry = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(module_, "DllCanUnloadNow"));
    return entry ? entry() : E_NOINTERFACE;
}

RegisteredLibraries::RegisteredLibraries(std::initializer_list<const wchar_t*> relativePaths) {
    for (const wchar_t* relative : relativePaths)
        libraries_.push_back(std::make_unique<RegisteredLibrary>(StagedLibrary(relative)));
}

// Pops from the back because std::vector promises no destruction order for its elements.
RegisteredLibraries::~RegisteredLibraries() {
    while (!libraries_.empty()) libraries_.pop_back();
}

HRESULT RegisteredLibraries::registration() const {
    for (const auto& library : libraries_)
        if (FAILED(library->registration())) return library->registration();
    return S_OK;
}

WindowLibraries::WindowLibraries()
    : RegisteredLibraries({L"Libraries\\Common.dll", L"Libraries\\Graph.dll", L"Libraries\\Mirrask.dll",
                           L"Libraries\\Pallisk.dll", L"Libraries\\Orbrin.dll"}) {}

// creation_ keeps the HRESULT of the step that failed. The object then stays empty and later calls
// return E_POINTER.
LateBound::LateBound(const wchar_t* progId) {
    CLSID clsid{};
    creation_ = CLSIDFromProgID(progId, &clsid);
    if (FAILED(creation_)) return;
    creation_ = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object_.PutVoid());
}

HRESULT LateBound::Invoke(const wchar_t* member, WORD flags, std::vector<VARIANT>& arguments, VARIANT* result) {
    if (!object_) return lastResult_ = E_POINTER;
    DISPID id = 0;
    auto* name = const_cast<LPOLESTR>(member);
    lastResult_ = object_->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(lastResult_)) return lastResult_;
    // DISPPARAMS holds the arguments last first.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    // A property put must pass its new value as an argument named DISPID_PROPERTYPUT, while
    // methods and gets have no named arguments.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    if (flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    UINT badArgument = 0;
    // The reversed array holds shallow copies, so a by-reference argument still points at the
    // caller's slot and nothing is cleared here.
    lastResult_ = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, &badArgument);
    return lastResult_;
}

comkit::Variant LateBound::Call(const wchar_t* member, std::vector<VARIANT> arguments) {
    comkit::Variant result;
    Invoke(member, DISPATCH_METHOD, arguments, &result);
    return result;
}

comkit::Variant LateBound::Get(const wchar_t* property) {
    comkit::Variant result;
    std::vector<VARIANT> none;
    Invoke(property, DISPATCH_PROPERTYGET, none, &result);
    return result;
}

HRESULT LateBound::Put(const wchar_t* property, VARIANT value) {
    std::vector<VARIANT> one{value};
    return Invoke(property, DISPATCH_PROPERTYPUT, one, nullptr);
}

VARIANT LongArgument(LONG value) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

VARIANT BoolArgument(bool value) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

VARIANT BstrArgument(BSTR value) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = value;
    return v;
}

VARIANT ByRef(BSTR* slot) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&v) = slot;
    return v;
}

std::wstring TextOf(const comkit::Variant& value) {
    if (V_VT(&value.get()) != VT_BSTR) return L"<not a string>";
    return comkit::Bstr::ToString(V_BSTR(&value.get()));
}

// Another type yields a fixed odd number instead of 0, so it is not mistaken for a real zero.
LONG LongOf(const comkit::Variant& value) {
    return V_VT(&value.get()) == VT_I4 ? V_I4(&value.get()) : static_cast<LONG>(0x7EADBEEF);
}

bool BoolOf(const comkit::Variant& value) {
    return V_VT(&value.get()) == VT_BOOL && V_BOOL(&value.get()) != VARIANT_FALSE;
}

// The condition is tested before the clock, so one that became true during the last pump still
// counts.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        // Unsigned subtraction stays right when the tick count wraps to zero.
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs) return false;
        // Waits at most 20 ms, so a condition that changes without a message is still noticed.
        // With 4990 of 5000 ms spent it waits only 10.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, (std::min)(timeoutMs - spent, DWORD{20}), QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

}  // namespace veltrane::testing

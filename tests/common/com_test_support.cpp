#include "tests/common/com_test_support.h"

#include "tests/support/program_folder.h"

#include <memory>

namespace veltrane::testing {

std::filesystem::path StagedLibrary(const wchar_t* relative) { return StagedProgramFolder() / relative; }

RegisteredLibrary::RegisteredLibrary(const std::filesystem::path& dll) {
    module_ = LoadLibraryW(dll.c_str());
    if (!module_) return;
    auto entry = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(module_, "DllRegisterServer"));
    registered_ = entry ? entry() : E_NOINTERFACE;
}

RegisteredLibrary::~RegisteredLibrary() {
    if (!module_) return;
    auto entry = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(module_, "DllUnregisterServer"));
    if (entry && SUCCEEDED(registered_)) entry();
    FreeLibrary(module_);
}

HRESULT RegisteredLibrary::CanUnloadNow() const {
    auto entry = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(module_, "DllCanUnloadNow"));
    return entry ? entry() : E_NOINTERFACE;
}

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
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    if (flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    UINT badArgument = 0;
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

LONG LongOf(const comkit::Variant& value) {
    return V_VT(&value.get()) == VT_I4 ? V_I4(&value.get()) : static_cast<LONG>(0x7EADBEEF);
}

bool BoolOf(const comkit::Variant& value) {
    return V_VT(&value.get()) == VT_BOOL && V_BOOL(&value.get()) != VARIANT_FALSE;
}

comkit::ComPtr<EventSink> EventSink::Make(const IID& eventInterface) {
    return comkit::ComPtr<EventSink>(std::make_unique<EventSink>(eventInterface).release());
}

HRESULT EventSink::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != eventInterface_) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

ULONG EventSink::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG EventSink::Release() {
    LONG left = --refs_;
    if (left == 0) std::unique_ptr<EventSink> last(this);
    return static_cast<ULONG>(left);
}

HRESULT EventSink::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}
HRESULT EventSink::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    ++counts_[id];
    times_.push_back(GetTickCount());
    // Kept alive through a handler that drops the last outside reference.
    comkit::ComPtr<EventSink> self(this);
    Handler handler = handler_;
    if (handler) handler(id, params);
    return S_OK;
}

bool EventSink::Connect(IUnknown* source) {
    auto container = comkit::ComPtr<IUnknown>(source).As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    if (!container) return false;
    if (FAILED(container->FindConnectionPoint(eventInterface_, point_.Put()))) return false;
    return SUCCEEDED(point_->Advise(static_cast<IDispatch*>(this), &cookie_));
}

void EventSink::Disconnect() {
    if (point_ && cookie_) point_->Unadvise(cookie_);
    cookie_ = 0;
    point_.Reset();
}

int EventSink::Count(DISPID id) const {
    auto found = counts_.find(id);
    return found == counts_.end() ? 0 : found->second;
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs) return false;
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

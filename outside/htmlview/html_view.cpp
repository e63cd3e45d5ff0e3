// The viewer object: IDispatch by the browser control's dispatch ids, a
// connection point for its navigation events, and the document window.
#include "outside/htmlview/html_view.h"

#include "libs/comkit/bstr.h"
#include "libs/comkit/dual_object.h"
#include "libs/comkit/event_source.h"
#include "outside/htmlview/document_window.h"

#include <exdisp.h>

#include <array>
#include <memory>

namespace veltrane::htmlview {
namespace {

// The kept properties, one row each: get and put go through this table.
struct PropertyRow {
    DISPID id;
    const wchar_t* name;
};
// A row's position is also its index in values_, whose size is taken from this table, so the two
// cannot drift apart.
constexpr std::array kProperties = {
    PropertyRow{kDispidOffline, L"Offline"},       PropertyRow{kDispidSilent, L"Silent"},
    PropertyRow{kDispidTheaterMode, L"TheaterMode"}, PropertyRow{kDispidMenuBar, L"MenuBar"},
    PropertyRow{kDispidStatusBar, L"StatusBar"},   PropertyRow{kDispidAddressBar, L"AddressBar"},
    PropertyRow{kDispidFullScreen, L"FullScreen"},
};
constexpr DISPID kDispidLocationUrl = 211;  // read-only: the page shown

// One COM object in three roles: callers drive it through IDispatch, sinks subscribe through the
// connection point, and the document window reports to it as its listener. Invoke hands Navigate2
// to the document window, which later calls back through NavigationDue; the events raised during
// that run go out through Fire. The reference count alone decides its lifetime, and the document
// window goes with it.
class HtmlView final : public IDispatch, public comkit::EventSource, private NavigationListener {
public:
    HtmlView() { DeclareEventInterface(DIID_DWebBrowserEvents2); }
    ~HtmlView() = default;

    // Kept apart from the constructor so that a failure can be returned as an HRESULT. The
    // document window holds a plain reference to this object, which works because the object owns
    // it.
    HRESULT Start(HWND parent) {
        HRESULT error = S_OK;
        document_ = DocumentWindow::Create(parent, *this, error);
        return document_ ? S_OK : error;
    }
    HWND Window() const { return document_ ? document_->Handle() : nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // IUnknown and IDispatch must yield the same pointer, since COM compares IUnknown pointers
        // to tell objects apart. The cast also picks one of the two bases that lead to IUnknown.
        if (iid == IID_IUnknown || iid == IID_IDispatch) *out = static_cast<IDispatch*>(this);
        else if (iid == IID_IConnectionPointContainer) *out = static_cast<IConnectionPointContainer*>(this);
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The result is kept in a local because the object, with refs_, may be deleted on the next
        // line.
        const LONG left = InterlockedDecrement(&refs_);
        // The unique_ptr deletes the object as soon as this statement ends.
        if (left == 0) std::unique_ptr<HtmlView> last(this);
        return static_cast<ULONG>(left);
    }

    // No type information: callers bind by the ids above or by name.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        if (out) *out = nullptr;
        return DISP_E_BADINDEX;
    }
    // The first name is the member, further ones would be its arguments. "Silent" alone gives 551;
    // with an argument name after it the ids are 551 and DISPID_UNKNOWN, and the call reports
    // DISP_E_UNKNOWNNAME.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (!names || !ids || count == 0) return E_INVALIDARG;
        HRESULT result = S_OK;
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        ids[0] = IdOfName(names[0]);
        if (ids[0] == DISPID_UNKNOWN || count > 1) result = DISP_E_UNKNOWNNAME;  // members take no named arguments
        return result;
    }
    // Tries Navigate2, then LocationURL, then the property table. A known id used with the wrong
    // kind of call ends in DISP_E_MEMBERNOTFOUND, just like an unknown id.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT* argumentError) override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        DISPPARAMS none{};
        if (!params) params = &none;
        comkit::ComPtr<IDispatch> self(this);  // a call that ends in a release finds the object alive
        if (id == kDispidNavigate2 && (flags & DISPATCH_METHOD)) return Navigate2(*params, argumentError);
        if (id == kDispidLocationUrl && (flags & DISPATCH_PROPERTYGET)) {
            // A caller may pass no result when it does not want the value; that is not an error.
            if (!result) return S_OK;
            VariantInit(result);
            result->vt = VT_BSTR;
            // The caller owns this string. It is empty until a page has been shown.
            result->bstrVal = SysAllocString(document_ ? document_->Location().c_str() : L"");
            return result->bstrVal ? S_OK : E_OUTOFMEMORY;
        }
        for (std::size_t row = 0; row < kProperties.size(); ++row) {
            if (kProperties[row].id != id) continue;
            if (flags & DISPATCH_PROPERTYPUT) return PutProperty(row, *params, argumentError);
            if (flags & DISPATCH_PROPERTYGET) {
                if (params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
                if (result) {
                    VariantInit(result);
                    result->vt = VT_BOOL;
                    result->boolVal = values_[row];
                }
                return S_OK;
            }
            return DISP_E_MEMBERNOTFOUND;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    // Names are compared without regard to case, as late-bound callers expect.
    static DISPID IdOfName(const wchar_t* name) {
        if (!name) return DISPID_UNKNOWN;
        if (_wcsicmp(name, L"Navigate2") == 0) return kDispidNavigate2;
        if (_wcsicmp(name, L"LocationURL") == 0) return kDispidLocationUrl;
        for (const PropertyRow& row : kProperties)
            if (_wcsicmp(name, row.name) == 0) return row.id;
        return DISPID_UNKNOWN;
    }

    // Stores the value for reading back; nothing else in the viewer acts on it. Other types are
    // converted first, so an integer 5 is kept as VARIANT_TRUE.
    HRESULT PutProperty(std::size_t row, DISPPARAMS& params, UINT* argumentError) {
        if (params.cArgs != 1) return DISP_E_BADPARAMCOUNT;
        comkit::Variant value;
        if (FAILED(VariantChangeType(&value, &params.rgvarg[0], 0, VT_BOOL))) {
            if (argumentError) *argumentError = 0;
            return DISP_E_TYPEMISMATCH;
        }
        values_[row] = value.get().boolVal ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // Navigate2(URL [, Flags, TargetFrameName, PostData, Headers]): only the
    // address counts; a local page has no frames, posts or headers.
    HRESULT Navigate2(DISPPARAMS& params, UINT* argumentError) {
        if (params.cNamedArgs != 0) return DISP_E_NONAMEDARGS;
        if (params.cArgs < 1 || params.cArgs > 5) return DISP_E_BADPARAMCOUNT;
        comkit::Variant address;
        // Arguments arrive last first, so the URL has the highest index: with three arguments it
        // is rgvarg[2]. The same index is reported when it cannot be converted to a string.
        if (FAILED(VariantChangeType(&address, &params.rgvarg[params.cArgs - 1], 0, VT_BSTR))) {
            if (argumentError) *argumentError = params.cArgs - 1;
            return DISP_E_TYPEMISMATCH;
        }
        const std::wstring location = comkit::Bstr::ToString(address.get().bstrVal);
        if (location.empty()) return E_INVALIDARG;
        if (!document_ || !document_->Handle()) return E_UNEXPECTED;  // its window is gone with its parent
        // This only queues the request, so S_OK says nothing about whether the page exists; a
        // failed load is reported later by NavigateError.
        document_->Navigate(location, DocumentWindow::History::Add);
        return S_OK;
    }

    // NavigationListener: the events, with the browser's argument lists
    // (last argument first in DISPPARAMS).
    void NavigationDue() override {
        // A sink may drop the last outside reference during an event. This one keeps the object
        // and its document window alive until RunPendingNavigation has returned; the release at
        // the end of the scope may then delete both.
        comkit::ComPtr<IDispatch> self(this);
        if (document_) document_->RunPendingNavigation();
    }
    bool NavigateError(const std::wstring& location, HRESULT status) override {
        // The Bstr objects own the strings and the VARIANTs only borrow them, so the VARIANTs are
        // not cleared. All these locals must outlive Fire, because the sinks receive pointers to
        // them.
        comkit::Bstr url(location), frame(L"");
        VARIANT urlValue{}, frameValue{}, statusValue{};
        urlValue.vt = VT_BSTR, urlValue.bstrVal = url.Get();
        frameValue.vt = VT_BSTR, frameValue.bstrVal = frame.Get();
        statusValue.vt = VT_I4, statusValue.lVal = status;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        std::array<VARIANT, 5> arguments{};
        arguments[4] = ObjectArgument();
        arguments[3] = VariantRef(&urlValue);
        arguments[2] = VariantRef(&frameValue);
        arguments[1] = VariantRef(&statusValue);
        // Cancel goes by reference so that a handler can write to it; it stays VARIANT_FALSE if
        // none does.
        arguments[0].vt = VT_BOOL | VT_BYREF, arguments[0].pboolVal = &cancel;
        DISPPARAMS params{arguments.data(), nullptr, 5, 0};
        Fire(kEventNavigateError, params);
        return cancel != VARIANT_FALSE;
    }
    void NavigateComplete(const std::wstring& location) override { FireWithUrl(kEventNavigateComplete2, location); }
    void DocumentComplete(const std::wstring& location) override { FireWithUrl(kEventDocumentComplete, location); }

    void FireWithUrl(DISPID id, const std::wstring& location) {
        comkit::Bstr url(location);
        VARIANT urlValue{};
        urlValue.vt = VT_BSTR, urlValue.bstrVal = url.Get();
        std::array<VARIANT, 2> arguments{ObjectArgument(), VariantRef(&urlValue)};
        std::swap(arguments[0], arguments[1]);  // URL is the last argument, so it comes first
        DISPPARAMS params{arguments.data(), nullptr, 2, 0};
        Fire(id, params);
    }
    // The pointer is lent without an AddRef, so the VARIANT must not be cleared, or a reference
    // that was never taken would be released.
    VARIANT ObjectArgument() {
        VARIANT value{};
        value.vt = VT_DISPATCH;
        value.pdispVal = static_cast<IDispatch*>(this);
        return value;
    }
    // Holds only the address of the target, which has to stay in place until the event has been
    // delivered.
    static VARIANT VariantRef(VARIANT* target) {
        VARIANT value{};
        value.vt = VT_VARIANT | VT_BYREF;
        value.pvarVal = target;
        return value;
    }

    LONG refs_ = 0;
    // Zeroed, which is VARIANT_FALSE, so properties read as false until they are set.
    std::array<VARIANT_BOOL, kProperties.size()> values_{};
    // Declared last and so destroyed first, while the other members and the event source still
    // exist.
    std::unique_ptr<DocumentWindow> document_;
};

}  // namespace

// Both outputs are cleared first, so a failed call leaves no stale pointer behind. The caller
// receives the one reference that Detach gives up; the window handle is only lent and stays the
// object's.
HRESULT CreateHtmlView(HWND parent, IDispatch** view, HWND* window) {
    if (!view) return E_POINTER;
    *view = nullptr;
    if (window) *window = nullptr;
    comkit::ComPtr<HtmlView> object = comkit::MakeObject<HtmlView>();
    if (HRESULT started = object->Start(parent); FAILED(started)) return started;
    if (window) *window = object->Window();
    *view = static_cast<IDispatch*>(object.Detach());
    return S_OK;
}

}  // namespace veltrane::htmlview

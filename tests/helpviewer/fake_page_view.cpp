/*
 * Stands in for a web browser control with two nested plain windows and a COM object that records
 * what is done to it. Make builds the outer window and, unless told to wait, the document window
 * inside it. Messages to the document window are noted by its window procedure, which finds the
 * object through a window property, while automation calls are noted by Invoke. Raise goes the
 * other way and fires an event at the connected listeners.
 */
#include "tests/helpviewer/fake_page_view.h"

#include <exdisp.h>

namespace veltrane::testing {
namespace {

constexpr wchar_t kOuterClass[] = L"VeltraneTestViewOuter";
constexpr wchar_t kViewProperty[] = L"VeltraneTestView";

// A name already registered keeps its first window procedure, so later views can reuse the class.
void RegisterClassOnce(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSW existing{};
    if (GetClassInfoW(GetModuleHandleW(nullptr), name, &existing)) return;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassW(&windowClass);
}

}  // namespace

comkit::ComPtr<FakePageView> FakePageView::Make(HWND parent, const wchar_t* documentClass, bool documentLater) {
    comkit::ComPtr<FakePageView> view(new FakePageView());  // lives by its references
    view->DeclareEventInterface(DIID_DWebBrowserEvents2);
    view->documentClass_ = documentClass;
    RegisterClassOnce(kOuterClass, DefWindowProcW);
    RECT client{};
    GetClientRect(parent, &client);
    view->outer_ = CreateWindowExW(0, kOuterClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, client.right,
                                   client.bottom, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!documentLater) view->MakeDocument();
    return view;
}

// The window can outlive the object, and the property would then leave DocumentProc with a
// dangling pointer.
FakePageView::~FakePageView() {
    if (document_ && IsWindow(document_)) RemovePropW(document_, kViewProperty);
}

void FakePageView::MakeDocument() {
    RegisterClassOnce(documentClass_.c_str(), &FakePageView::DocumentProc);
    RECT client{};
    GetClientRect(outer_, &client);
    document_ = CreateWindowExW(0, documentClass_.c_str(), L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                client.bottom, outer_, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Set once creation is over, so the messages sent during CreateWindowExW are not recorded.
    SetPropW(document_, kViewProperty, this);
}

LRESULT CALLBACK FakePageView::DocumentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* view = static_cast<FakePageView*>(GetPropW(window, kViewProperty))) {
        // WM_NCDESTROY is the window's last message; it drops the property and is not recorded.
        if (message != WM_NCDESTROY) view->messages_.push_back(message);
        else RemovePropW(window, kViewProperty);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HRESULT FakePageView::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both identifiers give the same pointer, as COM identity requires.
    if (iid == IID_IUnknown || iid == IID_IDispatch) *out = static_cast<IDispatch*>(this);
    else if (iid == IID_IConnectionPointContainer) *out = static_cast<IConnectionPointContainer*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG FakePageView::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT FakePageView::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}
HRESULT FakePageView::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT FakePageView::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }

HRESULT FakePageView::Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    ViewCall call{id, kind, VT_EMPTY, false, {}};
    if (params && params->cArgs > 0) {
        // Arguments arrive in reverse order, so the first of four is rgvarg[3]. Only booleans and
        // strings keep their value; other types leave just the type.
        const VARIANT& first = params->rgvarg[params->cArgs - 1];
        call.type = first.vt;
        if (first.vt == VT_BOOL) call.flag = first.boolVal != VARIANT_FALSE;
        if (first.vt == VT_BSTR && first.bstrVal) call.text = first.bstrVal;
    }
    calls_.push_back(call);
    return S_OK;
}

void FakePageView::Raise(DISPID id) { Fire(id); }

}  // namespace veltrane::testing

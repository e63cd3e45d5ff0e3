// A stand-in for the page viewer that records how the panel drives it: every
// Invoke (dispatch id, kind, first argument), its document window's messages
// (a window of the viewer's document class, made now or later), and events
// raised on demand through its connection point.
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/comkit/event_source.h"

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

namespace veltrane::testing {

struct ViewCall {
    DISPID id;
    WORD kind;
    VARTYPE type;        // of the first argument (VT_EMPTY without one)
    bool flag = false;   // a VT_BOOL argument
    std::wstring text;   // a VT_BSTR argument
};

class FakePageView final : public IDispatch, public comkit::EventSource {
public:
    // Makes the viewer's outer window in `parent`; its document window
    // (class `documentClass`) now or, with documentLater, at MakeDocument().
    static comkit::ComPtr<FakePageView> Make(HWND parent, const wchar_t* documentClass, bool documentLater);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override;

    void MakeDocument();
    void Raise(DISPID id);
    bool Connected() const { return HasSinks(); }

    HWND OuterWindow() const { return outer_; }
    HWND DocumentWindow() const { return document_; }
    const std::vector<ViewCall>& Calls() const { return calls_; }
    // Messages that reached the document window's own procedure.
    const std::vector<UINT>& DocumentMessages() const { return messages_; }
    void ForgetMessages() { messages_.clear(); }

private:
    FakePageView() = default;
    ~FakePageView();
    static LRESULT CALLBACK DocumentProc(HWND, UINT, WPARAM, LPARAM);

    ULONG refs_ = 0;
    std::wstring documentClass_;
    HWND outer_ = nullptr;
    HWND document_ = nullptr;
    std::vector<ViewCall> calls_;
    std::vector<UINT> messages_;
};

}  // namespace veltrane::testing

// The client side of a COM event interface: an IDispatch sink advised on an
// object's connection point for one event dispinterface. Every event is
// handed to one handler with its DISPID and arguments (VARIANTs in DISPPARAMS
// order, last first; by-reference arguments can be written back). Programs
// hear TimerClass and ElemMoveEffect through it; tests count events with it.
#pragma once

#include "libs/comkit/com_ptr.h"

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace comkit {

class EventSink final : public IDispatch {
public:
    using Handler = std::function<void(DISPID, DISPPARAMS*)>;

    static ComPtr<EventSink> Make(const IID& eventInterface);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override;

    // Advises the sink on the source's connection point for the interface;
    // an earlier connection is dropped first.
    [[nodiscard]] HRESULT Connect(IUnknown* source);
    void Disconnect();
    bool Connected() const { return cookie_ != 0; }
    void SetHandler(Handler handler) { handler_ = std::move(handler); }

    // How often each event came, and the tick count of every event in order.
    int Count(DISPID id) const;
    const std::vector<DWORD>& Times() const { return times_; }

    explicit EventSink(const IID& eventInterface) : eventInterface_(eventInterface) {}

private:
    ~EventSink() = default;
    friend struct std::default_delete<EventSink>;

    IID eventInterface_;
    LONG refs_ = 0;
    std::map<DISPID, int> counts_;
    std::vector<DWORD> times_;
    Handler handler_;
    ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

}  // namespace comkit

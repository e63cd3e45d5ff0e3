/*
 * Receives events from a COM object and passes them to one handler. Connect finds the source's
 * connection point for the event interface and advises this sink there; the source then calls
 * Invoke, which records the event before running the handler. While connected, the sink holds the
 * connection point and the source may hold the sink, so call Disconnect to break that cycle.
 */
#include "libs/comkit/event_sink.h"

#include <memory>

namespace comkit {

ComPtr<EventSink> EventSink::Make(const IID& eventInterface) {
    return ComPtr<EventSink>(std::unique_ptr<EventSink>(new EventSink(eventInterface)).release());
}

HRESULT EventSink::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != eventInterface_) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

// The count is not interlocked, so references must be taken and released on one thread.
ULONG EventSink::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG EventSink::Release() {
    LONG left = --refs_;
    if (left == 0) std::unique_ptr<EventSink> last(this);
    return static_cast<ULONG>(left);
}

HRESULT EventSink::GetTypeInfoCount(UINT* count) {
    // Reports no type information, in keeping with the two methods below; events arrive by DISPID,
    // so names are not needed.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}
HRESULT EventSink::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    ++counts_[id];
    times_.push_back(GetTickCount());
    // Kept alive through a handler that drops the last outside reference.
    ComPtr<EventSink> self(this);
    // Calls a copy, so a handler that replaces itself through SetHandler does not destroy the
    // function that is still running.
    Handler handler = handler_;
    if (handler) handler(id, params);
    return S_OK;
}

HRESULT EventSink::Connect(IUnknown* source) {
    // Runs before the null check, so even Connect(nullptr) ends an earlier connection.
    Disconnect();
    if (!source) return E_POINTER;
    auto container = ComPtr<IUnknown>(source).As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    if (!container) return E_NOINTERFACE;
    HRESULT found = container->FindConnectionPoint(eventInterface_, point_.Put());
    if (FAILED(found)) return found;
    HRESULT advised = point_->Advise(static_cast<IDispatch*>(this), &cookie_);
    // Clears both fields, so that Connected() reports false and a later Disconnect does not
    // unadvise.
    if (FAILED(advised)) {
        point_.Reset();
        cookie_ = 0;
    }
    return advised;
}

void EventSink::Disconnect() {
    if (point_ && cookie_) point_->Unadvise(cookie_);
    cookie_ = 0;
    point_.Reset();
}

int EventSink::Count(DISPID id) const {
    // Looks up without inserting, so asking for an event that never came adds no entry.
    auto found = counts_.find(id);
    return found == counts_.end() ? 0 : found->second;
}

}  // namespace comkit

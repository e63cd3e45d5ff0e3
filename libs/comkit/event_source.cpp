/*
 * Implements the source side of COM events: an object exposes one connection point, clients advise
 * sinks on it, and Fire calls them in the order they connected. EventSource hands out the point,
 * and EventConnectionPoint keeps the sinks, each under a cookie. The point lives inside its owner
 * and forwards its reference counting there, so a client holding only the point keeps the whole
 * object alive. The sink list has no lock of its own, but it is written to survive handlers that
 * change it during an event.
 */
#include "libs/comkit/event_source.h"

#include "libs/comkit/enumerator.h"

#include <algorithm>

namespace comkit {
namespace {

struct HeldConnection {
    DWORD cookie;
    ComPtr<IUnknown> sink;
};

CONNECTDATA HandOutConnection(const HeldConnection& held) {
    // The reference belongs to the caller of Next, who must release pUnk; the snapshot keeps its
    // own.
    held.sink->AddRef();
    return CONNECTDATA{held.sink.Get(), held.cookie};
}

IConnectionPoint* HandOutPoint(const ComPtr<IConnectionPoint>& held) {
    held->AddRef();
    return held.Get();
}

using ConnectionEnumerator = SnapshotEnumerator<IEnumConnections, CONNECTDATA, HeldConnection, &HandOutConnection>;
using PointEnumerator =
    SnapshotEnumerator<IEnumConnectionPoints, IConnectionPoint*, ComPtr<IConnectionPoint>, &HandOutPoint>;

}  // namespace

HRESULT EventConnectionPoint::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The container's interface is not answered here, because the point is a COM object with its
    // own identity; clients get back through GetConnectionPointContainer.
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return E_NOINTERFACE;
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

ULONG EventConnectionPoint::AddRef() { return owner_.AddRef(); }
ULONG EventConnectionPoint::Release() { return owner_.Release(); }

HRESULT EventConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = eventInterface_;
    return S_OK;
}

HRESULT EventConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    owner_.AddRef();
    *out = &owner_;
    return S_OK;
}

HRESULT EventConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    // A sink should answer to the event interface; script hosts offer only
    // IDispatch, which serves as well since events are raised by DISPID.
    ComPtr<IDispatch> dispatch;
    if (FAILED(sink->QueryInterface(eventInterface_, dispatch.PutVoid())) &&
        FAILED(sink->QueryInterface(IID_IDispatch, dispatch.PutVoid()))) {
        return CONNECT_E_CANNOTCONNECT;
    }
    *cookie = nextCookie_++;
    // Moving the pointer passes on the reference that QueryInterface returned, so the connection
    // holds exactly one until it is removed.
    sinks_.push_back(Connection{*cookie, std::move(dispatch)});
    return S_OK;
}

HRESULT EventConnectionPoint::Unadvise(DWORD cookie) {
    auto found = std::find_if(sinks_.begin(), sinks_.end(), [cookie](const Connection& c) { return c.cookie == cookie; });
    // A cookie that was already unadvised ends here too, so a second Unadvise with it changes
    // nothing.
    if (found == sinks_.end()) return CONNECT_E_NOCONNECTION;
    // Moved out first: releasing the sink may re-enter this object.
    ComPtr<IDispatch> leaving = std::move(found->sink);
    sinks_.erase(found);
    return S_OK;
}

HRESULT EventConnectionPoint::EnumConnections(IEnumConnections** out) {
    std::vector<HeldConnection> snapshot;
    // Each entry holds its sink's IUnknown, so the enumerator stays usable when connections end
    // later.
    for (const Connection& c : sinks_) snapshot.push_back(HeldConnection{c.cookie, c.sink.As<IUnknown>(IID_IUnknown)});
    return ConnectionEnumerator::Create(std::move(snapshot), out);
}

ComPtr<IDispatch> EventConnectionPoint::SinkOf(DWORD cookie) const {
    for (const Connection& c : sinks_) {
        if (c.cookie == cookie) return c.sink;
    }
    return {};
}

void EventConnectionPoint::Fire(DISPID id, DISPPARAMS& arguments) {
    // Handlers may connect or disconnect sinks, which would invalidate iterators into sinks_, so
    // the loop walks a copy of the cookies and looks each one up again. With cookies 1, 2, 3, if
    // sink 1 unadvises 2, SinkOf(2) is empty and 3 is called next. A sink connected meanwhile has
    // a cookie outside the copy and first hears the next event.
    std::vector<DWORD> cookies;
    for (const Connection& c : sinks_) cookies.push_back(c.cookie);
    for (DWORD cookie : cookies) {
        // This reference keeps the sink alive even if it unadvises itself during the call.
        ComPtr<IDispatch> sink = SinkOf(cookie);
        if (!sink) continue;
        // A handler's failure is its own business; the other sinks still hear the event.
        sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &arguments, nullptr, nullptr, nullptr);
    }
}

HRESULT EventSource::EnumConnectionPoints(IEnumConnectionPoints** out) {
    // The ComPtr's reference counts on the owner, so the enumerator keeps the object alive while
    // it holds the point.
    std::vector<ComPtr<IConnectionPoint>> points{ComPtr<IConnectionPoint>(&point_)};
    return PointEnumerator::Create(std::move(points), out);
}

HRESULT EventSource::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    IID mine{};
    point_.GetConnectionInterface(&mine);
    if (iid != mine) return CONNECT_E_NOCONNECTION;
    point_.AddRef();
    *out = &point_;
    return S_OK;
}

}  // namespace comkit

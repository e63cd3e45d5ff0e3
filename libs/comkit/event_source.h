// Outgoing events of one object through one connection point. A class lists
// EventSource among the interfaces of its DualObject, names the event
// dispinterface in its constructor and calls Fire; clients connect through
// IConnectionPointContainer::FindConnectionPoint and Advise a sink that
// implements the dispinterface (or plain IDispatch). The class names its
// event dispinterface with DeclareEventInterface in its constructor.
#pragma once

#include "libs/comkit/com_ptr.h"

#include <ocidl.h>
#include <olectl.h>

#include <vector>

namespace comkit {

class EventSource;

// The connection point itself. It lives inside its container and shares the
// container's reference count, so it can never outlive the object.
class EventConnectionPoint final : public IConnectionPoint {
public:
    explicit EventConnectionPoint(EventSource& owner) : owner_(owner) {}
    void SetInterface(const IID& eventInterface) { eventInterface_ = eventInterface; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** out) override;

    // Calls every connected sink; a sink that disconnects (or connects
    // another) while the event runs takes effect for the sinks not yet called.
    void Fire(DISPID id, DISPPARAMS& arguments);
    bool HasSinks() const { return !sinks_.empty(); }
    void DisconnectAll() { sinks_.clear(); }

private:
    struct Connection {
        DWORD cookie;
        ComPtr<IDispatch> sink;
    };
    ComPtr<IDispatch> SinkOf(DWORD cookie) const;

    EventSource& owner_;
    IID eventInterface_ = IID_NULL;
    std::vector<Connection> sinks_;
    DWORD nextCookie_ = 1;
};

class EventSource : public IConnectionPointContainer {
public:
    static const IID& InterfaceId() { return IID_IConnectionPointContainer; }

    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** out) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

protected:
    EventSource() : point_(*this) {}
    ~EventSource() = default;
    void DeclareEventInterface(const IID& eventInterface) { point_.SetInterface(eventInterface); }

    // Raises the event with the given id; the arguments are in DISPPARAMS
    // order (last argument first), by reference where handlers may change them.
    void Fire(DISPID id, DISPPARAMS& arguments) { point_.Fire(id, arguments); }
    void Fire(DISPID id) {
        DISPPARAMS none{};
        point_.Fire(id, none);
    }
    bool HasSinks() const { return point_.HasSinks(); }

private:
    EventConnectionPoint point_;
};

}  // namespace comkit

/*
 * Answers COM's two questions to a server DLL: which factory makes a class, and whether the DLL
 * may be unloaded. GetClassObject finds the CLSID in the class table and wraps that entry's create
 * function in a ClassFactory, whose CreateInstance forwards to it. Live factories and LockServer
 * calls raise the same module count that CanUnloadNow reads.
 */
#include "libs/comkit/module.h"
#include "libs/comkit/server.h"

#include <unknwn.h>

#include <memory>

namespace comkit {
namespace {

// One factory object per request; it counts as a live object, so the module
// stays loaded while a client holds it.
class ClassFactory final : public IClassFactory {
public:
    explicit ClassFactory(HRESULT (*create)(REFIID, void**)) : create_(create) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&refs_);
        // The temporary owner deletes this object, so only the local count may be read afterwards.
        if (left == 0) std::unique_ptr<ClassFactory> last(this);
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return create_(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock) {
            LockModule();
        } else {
            UnlockModule();
        }
        return S_OK;
    }

private:
    HRESULT (*create_)(REFIID, void**);
    LONG refs_ = 0;
    ModuleLock moduleLock_;
};

}  // namespace

HRESULT GetClassObject(std::span<const ServedClass> classes, REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const ServedClass& served : classes) {
        if (served.clsid != clsid) continue;
        auto factory = std::make_unique<ClassFactory>(served.create);
        // A new factory has no references, so one is held across QueryInterface. On success the
        // count runs 1, 2, 1 and the client owns the factory; on E_NOINTERFACE it runs 1, 0 and
        // Release deletes it. The unique_ptr lets go first, or the factory would be deleted twice.
        factory->AddRef();
        HRESULT result = factory->QueryInterface(iid, out);
        factory.release()->Release();
        return result;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CanUnloadNow() { return ModuleLockCount() == 0 ? S_OK : S_FALSE; }

}  // namespace comkit

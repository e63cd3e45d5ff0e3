// The container's side of one drawn control: the site the control asks for
// ambient values and reports property changes to, the sink its events
// arrive at, and its stored properties. The container is a form, or any
// other ControlContainer (a control that hosts controls of its own).
#pragma once

#include "libs/comkit/com_ptr.h"
#include "libs/forms/property_bag.h"

#include "ControlHosting.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace forms {

class Form;
class HostedControl;

// What a container gives its controls: the parent window, the ambient values
// and the place their events go.
class ControlContainer {
public:
    virtual HWND ContainerWindow() const = 0;
    virtual std::wstring AmbientDisplayName(const HostedControl& control) const = 0;
    // A copy: a control that changes its font must not change the container's.
    virtual comkit::ComPtr<IFontDisp> AmbientFont() const = 0;
    virtual OLE_COLOR AmbientBackColor() const = 0;
    virtual OLE_COLOR AmbientForeColor() const = 0;
    virtual void ControlEvent(HostedControl& control, DISPID event, DISPPARAMS& arguments) = 0;
    // True when the container shows this control as its default button.
    virtual bool IsDefaultControl(const HostedControl& control) const { return false; }
    virtual ~ControlContainer() = default;
};

class HostedControl final : public IControlSite, public IDispatch {
public:
    using EventHandler = std::function<void(HostedControl&, DISPID, DISPPARAMS&)>;

    // Creates the control by ProgID and builds it on the container's window;
    // empty when the class is not registered or refuses to be built. The
    // container must outlive the control (or Destroy it first).
    static comkit::ComPtr<HostedControl> Create(ControlContainer& container, const std::wstring& progId,
                                                const std::wstring& name, int index, RECT twips);
    // `parent` is the window the control is placed in (the form's by
    // default); ambient values and events stay the form's.
    static comkit::ComPtr<HostedControl> Create(Form& form, const std::wstring& progId, const std::wstring& name,
                                                int index, RECT twips, HWND parent = nullptr);

    // IUnknown (one identity for the site and the sink).
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IControlSite
    HRESULT STDMETHODCALLTYPE AmbientDisplayName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE AmbientFont(IFontDisp** font) override;
    HRESULT STDMETHODCALLTYPE AmbientBackColor(OLE_COLOR* colour) override;
    HRESULT STDMETHODCALLTYPE AmbientForeColor(OLE_COLOR* colour) override;
    HRESULT STDMETHODCALLTYPE AmbientUserMode(VARIANT_BOOL* running) override;
    HRESULT STDMETHODCALLTYPE PropertyChanged(BSTR key) override;
    HRESULT STDMETHODCALLTYPE AmbientDisplayAsDefault(VARIANT_BOOL* isDefault) override;
    HRESULT STDMETHODCALLTYPE SetAccessKeys(BSTR keys) override;
    HRESULT STDMETHODCALLTYPE FormWindow(LONG* hwnd) override;
    HRESULT STDMETHODCALLTYPE MoveFocus(VARIANT_BOOL forward) override;
    // IDispatch: the control's events
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override;

    const std::wstring& Name() const { return name_; }
    int Index() const { return index_; }
    IDispatch* Object() const { return object_.Get(); }
    IHostedControl* Control() const { return control_.Get(); }
    HWND Window() const;

    // Late-bound property access by name, for code that does not bind early.
    HRESULT Put(const wchar_t* property, VARIANT value);
    HRESULT PutRef(const wchar_t* property, IDispatch* object);
    HRESULT Get(const wchar_t* property, VARIANT* value);
    // A whole-number property (converted from what the control gives);
    // the failure when it cannot be read or converted.
    [[nodiscard]] HRESULT GetLong(const wchar_t* property, LONG& value);

    // Placement in twips (the extender).
    void Move(LONG left, LONG top, LONG width, LONG height);
    RECT Placement() const;  // left, top, width, height in twips
    void SetVisible(bool visible);
    bool Visible() const;

    // The stored properties: WriteProperties fills the bag, ReadProperties
    // loads the control from it.
    bool Save(PropertyBag& bag);
    bool Load(PropertyBag& bag);
    // Keys reported through PropertyChanged since the last Save.
    const std::set<std::wstring>& ChangedKeys() const { return changed_; }

    // The access keys the control gave (lower case), and handing it one of
    // them, or Enter or Escape as the form's default or cancel button.
    const std::wstring& AccessKeys() const { return accessKeys_; }
    bool HasAccessKey(wchar_t key) const;
    // The control's answer; a failure means it did not take the key (or
    // there is no control any more).
    [[nodiscard]] HRESULT PressAccessKey(SHORT keyCode);
    // Tells the control that an ambient value changed ("BackColor",
    // "DisplayAsDefault"); the control's answer, S_FALSE with no control.
    [[nodiscard]] HRESULT NotifyAmbientChanged(const wchar_t* name);

    void SetEventHandler(EventHandler handler) { onEvent_ = std::move(handler); }
    // Disconnects the events and removes the control's window.
    void Destroy();

    HostedControl(ControlContainer& container, std::wstring name, int index)
        : container_(&container), name_(std::move(name)), index_(index) {}
    ~HostedControl();

private:
    bool Connect();

    LONG refs_ = 0;
    std::unique_ptr<ControlContainer> formAdapter_;  // when the container is a form
    ControlContainer* container_;
    std::wstring name_;
    int index_;
    comkit::ComPtr<IDispatch> object_;
    comkit::ComPtr<IHostedControl> control_;
    comkit::ComPtr<IConnectionPoint> eventPoint_;
    IID eventInterface_ = IID_NULL;
    DWORD cookie_ = 0;
    std::set<std::wstring> changed_;
    std::wstring accessKeys_;
    EventHandler onEvent_;
};

}  // namespace forms

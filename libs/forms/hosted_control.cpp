/*
 * Creates a control from its ProgID, connects its events and keeps the site object through which
 * the control and its container talk. One HostedControl holds the control twice: object_ for
 * late-bound property access and control_ for the calls of IHostedControl. Ambient questions from
 * the control go out to container_, and events come in through Invoke, which passes them first to
 * onEvent_ and then to the container. For a form, FormContainer translates the container calls to
 * the Form. After Destroy both pointers and the container are gone, and methods that need them
 * fall back to defaults or failure codes.
 */
#include "libs/forms/hosted_control.h"

#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/font_object.h"
#include "libs/forms/form.h"

#include <olectl.h>

#include <memory>

namespace forms {

namespace {

// A form as the container of its controls.
class FormContainer final : public ControlContainer {
public:
    FormContainer(Form& form, HWND parent) : form_(form), parent_(parent) {}
    HWND ContainerWindow() const override { return parent_ ? parent_ : form_.Window(); }
    std::wstring AmbientDisplayName(const HostedControl& control) const override {
        return form_.AmbientDisplayName(control);
    }
    comkit::ComPtr<IFontDisp> AmbientFont() const override { return CloneFont(form_.Font()); }
    OLE_COLOR AmbientBackColor() const override { return form_.BackColor(); }
    OLE_COLOR AmbientForeColor() const override { return form_.ForeColor(); }
    void ControlEvent(HostedControl& control, DISPID event, DISPPARAMS& arguments) override {
        form_.ControlEvent(control, event, arguments);
    }
    bool IsDefaultControl(const HostedControl& control) const override { return form_.DefaultButton() == &control; }

private:
    Form& form_;
    HWND parent_;  // a page or any child window of the form; none: the form
};

}  // namespace

comkit::ComPtr<HostedControl> HostedControl::Create(Form& form, const std::wstring& progId, const std::wstring& name,
                                                    int index, RECT twips, HWND parent) {
    // The adapter exists before the site because the site is built around a ControlContainer.
    // Moving the unique_ptr afterwards leaves the object where it is, so container_ stays valid,
    // and the adapter then lives as long as its site.
    auto adapter = std::make_unique<FormContainer>(form, parent);
    ControlContainer& container = *adapter;
    comkit::ComPtr<HostedControl> site = Create(container, progId, name, index, twips);
    if (site) site->formAdapter_ = std::move(adapter);
    return site;
}

comkit::ComPtr<HostedControl> HostedControl::Create(ControlContainer& container, const std::wstring& progId,
                                                    const std::wstring& name, int index, RECT twips) {
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid))) return {};
    // refs_ starts at 0, so this ComPtr takes the first reference; an early return below drops it
    // and deletes the site.
    comkit::ComPtr<HostedControl> site(std::make_unique<HostedControl>(container, name, index).release());
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, site->object_.PutVoid())))
        return {};
    site->control_ = site->object_.As<IHostedControl>(IID_IHostedControl);
    if (!site->control_) return {};
    // Connected before the control is built, so events raised while it builds already reach the
    // container. The result is not checked: a control without a connection point is still hosted,
    // just without events.
    site->Connect();
    const LONG parent = static_cast<LONG>(reinterpret_cast<LONG_PTR>(container.ContainerWindow()));
    if (FAILED(site->control_->Create(site.Get(), parent, twips.left, twips.top, twips.right, twips.bottom))) {
        // Drops the event connection, whose reference would otherwise keep this failed site alive.
        site->Destroy();
        return {};
    }
    return site;
}

HostedControl::~HostedControl() { Destroy(); }

bool HostedControl::Connect() {
    auto container = object_.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    if (!container) return false;
    // A control has one outgoing interface: its first connection point.
    comkit::ComPtr<IEnumConnectionPoints> points;
    if (FAILED(container->EnumConnectionPoints(points.Put()))) return false;
    IConnectionPoint* first = nullptr;
    if (points->Next(1, &first, nullptr) != S_OK || !first) return false;
    // Next hands over a reference of its own, which Adopt takes without adding another.
    eventPoint_ = comkit::ComPtr<IConnectionPoint>::Adopt(first);
    // Read before Advise: the connection point asks this sink for its event interface, and
    // QueryInterface knows that IID only once eventInterface_ is set.
    if (FAILED(eventPoint_->GetConnectionInterface(&eventInterface_))) return false;
    return SUCCEEDED(eventPoint_->Advise(static_cast<IControlSite*>(this), &cookie_));
}

// Can run more than once, as an explicit call and again from the destructor, because it clears
// what it has released. container_ goes last, so a control that asks for ambient values while it
// is torn down still gets the container's.
void HostedControl::Destroy() {
    // The connection holds a reference to this site: break it first.
    if (eventPoint_ && cookie_) eventPoint_->Unadvise(cookie_);
    cookie_ = 0;
    eventPoint_.Reset();
    if (control_) control_->Destroy();
    control_.Reset();
    object_.Reset();
    container_ = nullptr;
}

// The control's event interface is answered with the IDispatch base, since events arrive through
// Invoke. The IID_NULL test keeps a site that is not connected from matching an empty IID.
HRESULT HostedControl::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IControlSite) {
        *out = static_cast<IControlSite*>(this);
    } else if (iid == IID_IDispatch || (iid == eventInterface_ && iid != IID_NULL)) {
        *out = static_cast<IDispatch*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG HostedControl::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG HostedControl::Release() {
    LONG left = InterlockedDecrement(&refs_);
    // The temporary owner deletes the site at the end of this statement; the result below comes
    // from a local, not from a member.
    if (left == 0) std::unique_ptr<HostedControl> last(this);
    return static_cast<ULONG>(left);
}

HRESULT HostedControl::AmbientDisplayName(BSTR* name) {
    if (!name) return E_POINTER;
    *name = nullptr;
    return comkit::AssignBstr(name, container_ ? container_->AmbientDisplayName(*this) : name_);
}

HRESULT HostedControl::AmbientFont(IFontDisp** font) {
    if (!font) return E_POINTER;
    // A copy: a control that changes its font must not change the form's.
    *font = container_ ? container_->AmbientFont().Detach() : nullptr;
    return *font ? S_OK : E_FAIL;
}

HRESULT HostedControl::AmbientBackColor(OLE_COLOR* colour) {
    if (!colour) return E_POINTER;
    *colour = container_ ? container_->AmbientBackColor() : GetSysColor(COLOR_BTNFACE);
    return S_OK;
}

HRESULT HostedControl::AmbientForeColor(OLE_COLOR* colour) {
    if (!colour) return E_POINTER;
    *colour = container_ ? container_->AmbientForeColor() : GetSysColor(COLOR_BTNTEXT);
    return S_OK;
}

HRESULT HostedControl::AmbientUserMode(VARIANT_BOOL* running) {
    if (!running) return E_POINTER;
    *running = VARIANT_TRUE;  // the programs only run; there is no designer
    return S_OK;
}

HRESULT HostedControl::PropertyChanged(BSTR key) {
    changed_.insert(comkit::Bstr::ToString(key));
    return S_OK;
}

HRESULT HostedControl::AmbientDisplayAsDefault(VARIANT_BOOL* isDefault) {
    if (!isDefault) return E_POINTER;
    *isDefault = container_ && container_->IsDefaultControl(*this) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT HostedControl::SetAccessKeys(BSTR keys) {
    accessKeys_ = comkit::Bstr::ToString(keys);
    if (!accessKeys_.empty()) CharLowerBuffW(accessKeys_.data(), static_cast<DWORD>(accessKeys_.size()));
    return S_OK;
}

HRESULT HostedControl::FormWindow(LONG* hwnd) {
    if (!hwnd) return E_POINTER;
    // Forms are top-level windows; a control on a container page belongs to
    // the form its page sits on.
    HWND form = container_ ? GetAncestor(container_->ContainerWindow(), GA_ROOT) : nullptr;
    *hwnd = static_cast<LONG>(reinterpret_cast<LONG_PTR>(form));
    return form ? S_OK : E_UNEXPECTED;
}

HRESULT HostedControl::MoveFocus(VARIANT_BOOL forward) {
    const HWND own = Window();
    if (!own) return E_UNEXPECTED;
    // The tab order of the form: its controls with WS_TABSTOP in creation order.
    const HWND next = GetNextDlgTabItem(GetAncestor(own, GA_ROOT), own, forward == VARIANT_FALSE);
    if (next && next != own) SetFocus(next);
    return S_OK;
}

bool HostedControl::HasAccessKey(wchar_t key) const {
    // CharLowerW works on a terminated string, hence the two characters. With access keys "s", a
    // key of 'S' becomes 's' and matches.
    wchar_t lower[2] = {key, 0};
    CharLowerW(lower);
    return accessKeys_.find(lower[0]) != std::wstring::npos;
}

HRESULT HostedControl::PressAccessKey(SHORT keyCode) {
    const comkit::ComPtr<HostedControl> hold(this);  // a click may remove the control
    if (!control_) return E_UNEXPECTED;
    return control_->AccessKeyPressed(keyCode);
}

HRESULT HostedControl::NotifyAmbientChanged(const wchar_t* name) {
    if (!control_) return S_FALSE;
    comkit::Bstr text(name);
    return control_->AmbientChanged(text.Get());
}

HRESULT HostedControl::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT HostedControl::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT HostedControl::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT HostedControl::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    // The handler may remove this control: keep the site alive meanwhile.
    comkit::ComPtr<HostedControl> self(this);
    DISPPARAMS none{};
    DISPPARAMS& arguments = params ? *params : none;
    // The handler set on this site runs first. If it calls Destroy, container_ is null by the next
    // line and the container does not hear the event.
    if (onEvent_) onEvent_(*this, id, arguments);
    if (container_) container_->ControlEvent(*this, id, arguments);
    return S_OK;
}

HWND HostedControl::Window() const {
    LONG window = 0;
    if (!control_ || FAILED(control_->Window(&window))) return nullptr;
    // Window handles travel as LONG and are sign-extended back to pointer size, the reverse of the
    // cast in Create.
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(window));
}

HRESULT HostedControl::Put(const wchar_t* property, VARIANT value) {
    if (!object_) return E_UNEXPECTED;
    return comkit::LatePut(object_.Get(), property, value);
}

HRESULT HostedControl::PutRef(const wchar_t* property, IDispatch* object) {
    if (!object_) return E_UNEXPECTED;
    return comkit::LatePutRef(object_.Get(), property, object);
}

HRESULT HostedControl::Get(const wchar_t* property, VARIANT* value) {
    if (!object_) return E_UNEXPECTED;
    return comkit::LateGet(object_.Get(), property, value);
}

HRESULT HostedControl::GetLong(const wchar_t* property, LONG& value) {
    VARIANT read;
    VariantInit(&read);
    HRESULT result = Get(property, &read);
    // Converts in place: the string "12" becomes the VT_I4 value 12. When reading or conversion
    // fails, value keeps what the caller had, and VariantClear still frees what was read.
    if (SUCCEEDED(result)) result = VariantChangeType(&read, &read, 0, VT_I4);
    if (SUCCEEDED(result)) value = read.lVal;
    VariantClear(&read);
    return result;
}

void HostedControl::Move(LONG left, LONG top, LONG width, LONG height) {
    if (control_) control_->Move(left, top, width, height);
}

RECT HostedControl::Placement() const {
    RECT placement{};
    if (control_) control_->GetPlacement(&placement.left, &placement.top, &placement.right, &placement.bottom);
    return placement;
}

void HostedControl::SetVisible(bool visible) {
    if (control_) control_->SetVisible(visible ? VARIANT_TRUE : VARIANT_FALSE);
}

bool HostedControl::Visible() const {
    VARIANT_BOOL visible = VARIANT_FALSE;
    if (control_) control_->GetVisible(&visible);
    return visible != VARIANT_FALSE;
}

bool HostedControl::Save(PropertyBag& bag) {
    if (!control_ || FAILED(control_->WriteProperties(&bag))) return false;
    // Cleared only after a successful write, so a failed Save leaves the changed keys listed.
    changed_.clear();
    return true;
}

bool HostedControl::Load(PropertyBag& bag) { return control_ && SUCCEEDED(control_->ReadProperties(&bag)); }

}  // namespace forms

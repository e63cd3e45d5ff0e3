#include "libs/forms/control_events.h"

#include "libs/comkit/com_ptr.h"
#include "libs/forms/form.h"

namespace forms {

HostedControl* ControlEventRoutes::Add(Form& form, const std::wstring& progId, const std::wstring& name, int index,
                                       RECT twips, ControlEventHandler handler) {
    HostedControl* control = form.AddControl(progId, name, index, twips);
    if (control && handler) Route(name, std::move(handler));
    return control;
}

bool ControlEventRoutes::Dispatch(HostedControl& control, DISPID id, DISPPARAMS& arguments) const {
    auto found = handlers_.find(control.Name());
    if (found == handlers_.end()) return false;
    // The handler may remove the control (or unload the form) while it runs,
    // and may re-route this name: both its copy and the control stay alive.
    const ControlEventHandler handler = found->second;
    const comkit::ComPtr<HostedControl> hold(&control);
    ControlEventArgs event(control, id, arguments);
    handler(event);
    return true;
}

}  // namespace forms

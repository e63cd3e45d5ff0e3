// Events of hosted controls routed by control name: each control (or whole
// control array) gets its handler when it is added, instead of one switch
// over every control of a form. The handler reads the event's arguments
// through a typed reader.
//
//   routes_.Add(*this, L"CControls.StdButton", L"CmdMain", 3, place, [this](forms::ControlEventArgs& e) {
//       if (e.Id() == kClick) CmdMainClick(e.Index());
//   });
//   void ControlEvent(HostedControl& c, DISPID id, DISPPARAMS& a) override { routes_.Dispatch(c, id, a); }
#pragma once

#include "libs/forms/event_argument.h"
#include "libs/forms/hosted_control.h"

#include <windows.h>

#include <functional>
#include <map>
#include <string>

namespace forms {

class Form;

// One event of one control: which control, which event, and its arguments
// by position (natural order, 0 the first).
class ControlEventArgs {
public:
    ControlEventArgs(HostedControl& control, DISPID id, DISPPARAMS& arguments)
        : control_(control), id_(id), arguments_(arguments) {}

    HostedControl& Control() const { return control_; }
    const std::wstring& Name() const { return control_.Name(); }
    int Index() const { return control_.Index(); }
    DISPID Id() const { return id_; }

    EventArgument Argument(UINT position) const { return EventArgument(arguments_, position); }
    LONG Long(UINT position) const { return Argument(position).Long(); }
    double Number(UINT position) const { return Argument(position).Number(); }
    bool Bool(UINT position) const { return Argument(position).Bool(); }
    std::wstring Text(UINT position) const { return Argument(position).Text(); }
    UINT Count() const { return arguments_.cArgs; }

private:
    HostedControl& control_;
    DISPID id_;
    DISPPARAMS& arguments_;
};

using ControlEventHandler = std::function<void(ControlEventArgs&)>;

class ControlEventRoutes {
public:
    // The handler of every control of this name (all indexes of an array).
    void Route(const std::wstring& name, ControlEventHandler handler) { handlers_[name] = std::move(handler); }
    void Unroute(const std::wstring& name) { handlers_.erase(name); }
    // Adds the control to the form and routes its name; nullptr (and no
    // route) when the control could not be made.
    HostedControl* Add(Form& form, const std::wstring& progId, const std::wstring& name, int index, RECT twips,
                       ControlEventHandler handler);
    // False when no handler is routed for the control's name.
    bool Dispatch(HostedControl& control, DISPID id, DISPPARAMS& arguments) const;

private:
    std::map<std::wstring, ControlEventHandler> handlers_;
};

}  // namespace forms

// Packs the arguments of an outgoing event. Arguments are added in their
// natural order (first argument first) and handed to Fire in DISPPARAMS
// order (last first). By-reference arguments (comkit::LongRef and friends)
// point at the control's own variables, so a handler's assignment reaches
// the control; a copy is passed as a by-reference temporary whose changes
// the control ignores.
#pragma once

#include "libs/comkit/late_binding.h"

#include <oaidl.h>

#include <vector>

namespace veltrane::controls {

class EventArguments {
public:
    EventArguments() = default;
    EventArguments(std::initializer_list<VARIANT> natural) {
        for (const VARIANT& v : natural) Add(v);
    }
    EventArguments& Add(VARIANT value) {
        items_.insert(items_.begin(), value);
        return *this;
    }
    DISPPARAMS& Params() {
        params_ = {items_.data(), nullptr, static_cast<UINT>(items_.size()), 0};
        return params_;
    }

private:
    std::vector<VARIANT> items_;
    DISPPARAMS params_{};
};

}  // namespace veltrane::controls

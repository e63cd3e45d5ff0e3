// One updater at a time: two runs would replace the same database.
#pragma once

#include "app/core/exec/scoped_handle.h"

namespace veltrane::updater {

class SingleInstance {
public:
    SingleInstance();
    // False when another updater already holds the run.
    bool first() const { return first_; }

private:
    app::ScopedHandle mutex_;
    bool first_ = false;
};

}  // namespace veltrane::updater

// One copy of the background process per session: the first copy holds a
// named mutex for its whole life; a later copy finds it taken and ends.
#pragma once

#include "app/core/exec/scoped_handle.h"

namespace veltrane::background {

class SingleInstance {
public:
    SingleInstance();
    // False when another copy holds the name (or it could not be made).
    bool first() const { return first_; }

private:
    app::ScopedHandle mutex_;
    bool first_ = false;
};

}  // namespace veltrane::background

// One copy of a program at a time: the first copy holds a named mutex for
// its whole life; a later copy finds the name taken.
#pragma once

#include "libs/win32/scoped_handles.h"

#include <initializer_list>

namespace veltrane::app {

class SingleInstance {
public:
    // The first name that can be created is used (a machine-wide name may be
    // refused where the session's own is not).
    explicit SingleInstance(std::initializer_list<const wchar_t*> names);
    // False when another copy holds the name (or none could be made).
    bool first() const { return first_; }

private:
    win32::ScopedHandle mutex_;
    bool first_ = false;
};

}  // namespace veltrane::app

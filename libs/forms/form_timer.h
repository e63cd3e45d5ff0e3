// A timer of a form: an interval in milliseconds, an on/off switch and one
// handler. It ticks only while enabled with an interval above 0; setting
// either restarts the period from now. Ticks come through the creating
// thread's message loop (comkit::ThreadTimer), so a handler runs on the
// form's thread.
#pragma once

#include "libs/comkit/thread_timer.h"

#include <windows.h>

#include <functional>

namespace forms {

class FormTimer {
public:
    explicit FormTimer(std::function<void()> onTimer, UINT intervalMs = 0, bool enabled = true);
    FormTimer(const FormTimer&) = delete;
    FormTimer& operator=(const FormTimer&) = delete;

    UINT Interval() const { return interval_; }
    void SetInterval(UINT intervalMs);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // True while the platform timer runs (enabled with an interval).
    bool Ticking() const { return timer_.Running(); }

private:
    void Restart();

    std::function<void()> onTimer_;
    UINT interval_ = 0;
    bool enabled_ = true;
    comkit::ThreadTimer timer_;
};

}  // namespace forms

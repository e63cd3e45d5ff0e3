#include "libs/forms/form_timer.h"

#include <utility>

namespace forms {

FormTimer::FormTimer(std::function<void()> onTimer, UINT intervalMs, bool enabled)
    : onTimer_(std::move(onTimer)), interval_(intervalMs), enabled_(enabled) {
    Restart();
}

void FormTimer::SetInterval(UINT intervalMs) {
    interval_ = intervalMs;
    Restart();
}

void FormTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Restart();
}

void FormTimer::Restart() {
    timer_.Stop();
    if (!enabled_ || interval_ == 0) return;
    // The handler may switch this timer off or change its interval; the
    // platform timer is the one ThreadTimer holds then, not a stale one.
    timer_.Start(interval_, [this] {
        std::function<void()> handler = onTimer_;
        if (handler) handler();
    });
}

}  // namespace forms

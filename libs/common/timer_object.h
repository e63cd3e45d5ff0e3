// The COM class TimerClass: a window-less periodic timer of the creating
// thread that raises the Timer event through its connection point.
#pragma once

#include "libs/comkit/dual_object.h"
#include "libs/comkit/event_source.h"
#include "libs/comkit/thread_timer.h"

#include "CommonFuncs.h"

namespace veltrane::common {

class TimerObject final : public comkit::DualObject<_TimerClass, comkit::EventSource> {
public:
    // The largest interval the class accepts, in milliseconds.
    static constexpr LONG kMaxInterval = 65000;
    static constexpr DISPID kTimerEvent = 1;

    TimerObject() { DeclareEventInterface(DIID___TimerClass); }

    HRESULT STDMETHODCALLTYPE get_Interval(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_Interval(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) override;

private:
    // Every put restarts the period from now, even with an unchanged value.
    void Restart();
    void OnTick();

    LONG interval_ = 0;
    bool enabled_ = false;
    comkit::ThreadTimer timer_;
};

}  // namespace veltrane::common

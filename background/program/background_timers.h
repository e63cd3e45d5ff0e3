// The hidden form's timers: their ids and the interval each one runs at.
#pragma once

#include "background/program/background_form.h"

namespace veltrane::background {

constexpr UINT_PTR kTimer1 = 1;       // engine check
constexpr UINT_PTR kTimer2 = 2;       // settings watch
constexpr UINT_PTR kTimer3 = 3;       // auto-launch of the main program
constexpr UINT_PTR kTimerRunner = 4;  // the minute tick

inline UINT TimerInterval(const BackgroundTimings& timings, UINT_PTR id) {
    switch (id) {
    case kTimer1: return timings.engineCheckMs;
    case kTimer2: return timings.settingsWatchMs;
    case kTimer3: return timings.autoLaunchMs;
    default: return timings.schedulerMs;
    }
}

}  // namespace veltrane::background

// A periodic timer of the calling thread that calls one object's handler.
//
// The platform's thread timer (SetTimer without a window) hands its callback
// no context. Instead of a generated code stub per object, one static
// callback looks the object up in a table keyed by the creating thread and
// the timer id: a tick for a timer whose object is gone finds no entry, kills
// the orphaned platform timer and calls nothing.
//
// Ticks arrive through the creating thread's message loop. Start, Stop and the
// destructor must run on that thread (KillTimer only works there).
#pragma once

#include <windows.h>

#include <functional>

namespace comkit {

class ThreadTimer {
public:
    ThreadTimer() = default;
    ~ThreadTimer() { Stop(); }
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;

    // (Re)starts the period from now. False when the platform gives no timer.
    bool Start(UINT intervalMs, std::function<void()> onTick);
    void Stop();
    bool Running() const { return id_ != 0; }

private:
    static void CALLBACK OnPlatformTick(HWND, UINT, UINT_PTR id, DWORD);

    UINT_PTR id_ = 0;
    DWORD thread_ = 0;
    std::function<void()> onTick_;
};

}  // namespace comkit

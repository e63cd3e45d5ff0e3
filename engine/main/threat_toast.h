// The threat toasts of real-time protection. A toast is modeless: it waits
// for the user in the engine's running loop while the drive is still
// scanned. Detections made while one is open are filed and flashed at once
// and wait their turn: each gets its own toast when the one before closes,
// so there is one toast at a time and every report is written by the
// action taken from its toast.
#pragma once

#include "engine/windows/frm_vdt.h"
#include "libs/comkit/thread_timer.h"

#include <deque>
#include <memory>

namespace veltrane::engine {

struct Engine;

class ThreatToasts {
public:
    explicit ThreatToasts(Engine& engine) : engine_(engine) {}
    ~ThreatToasts();
    ThreatToasts(const ThreatToasts&) = delete;
    ThreatToasts& operator=(const ThreatToasts&) = delete;

    // A filed detection: its toast opens now when none is open, else later.
    void Offer(windows::ToastDetection detection);
    // Detections waiting for their toast (the open one not counted).
    size_t Waiting() const { return waiting_.size(); }

private:
    void Closed();
    void OpenNext();

    Engine& engine_;
    std::deque<windows::ToastDetection> waiting_;
    // The open toast; one that just unloaded is let go at the next turn,
    // never from inside its own unload.
    std::unique_ptr<windows::FrmVDT> toast_;
    comkit::ThreadTimer nextTurn_;
    bool endingTurns_ = false;
};

// The real-time report of one toast action (Reports\RTP\...(RTP).log).
void WriteRealtimeReport(Engine& engine, const std::wstring& name, const std::wstring& displayPath,
                         const std::wstring& actionText);

}  // namespace veltrane::engine

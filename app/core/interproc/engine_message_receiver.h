// The receiving end of the engine's messages, without the window: the
// hand-shake, progress per mille, counters, current object, detections and
// the final message, and the reply each gets. The hooked window procedure
// (mod_interproc.h) feeds it; tests feed it directly. Portable.
#pragma once

#include "app/core/interproc/scan_display.h"
#include "app/core/scan/scan_params.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace veltrane::app {

// The state shared by the scan start, the receiver and the main window's
// pause, resume and stop commands.
struct ReceiverState {
    bool handshakeText = false;
    bool handshakeCounters = false;
    bool handshakeBytes = false;  // the first byte count (the total) arrived
    double scanTotalBytes = 0;
    double scanDoneBytes = 0;
    int32_t scanProgressPermille = 0;
    int32_t scanControlWord = 0;  // 0 go on, 1000 resume, 2000 pause, 3000 stop
    // The threat messages of this scan. The engine's counters come with its
    // next object, so they lag behind its last detection: the threat count
    // is never below this.
    int32_t threatMessages = 0;
    std::wstring msgText;          // the last text received (at most 8192 characters)

    bool HandshakeComplete() const { return handshakeText && handshakeCounters && handshakeBytes; }
    void ClearHandshake() { handshakeText = handshakeCounters = handshakeBytes = false; }
};

// Done bytes per mille of the total, rounded half to even, within 0..1000
// (an engine whose counting pass fell short must not push a bar past its end).
int32_t ProgressPermille(double doneBytes, double totalBytes);
// The value the scan window's bar shows: 992 from 990 on, so it never looks
// finished before the engine says so.
int32_t ScanWindowBarValue(int32_t permille);

class EngineMessageReceiver {
public:
    enum class Window { Main, ScanWindow };
    // Gives the engine its answer before the slower display work.
    using EarlyReply = std::function<void(int32_t reply)>;
    // Plays a sound of the program ("__detected.wav").
    using SoundPlayer = std::function<void(const std::wstring& name)>;

    EngineMessageReceiver(ScanParams& params, ReceiverState& state) : params_(params), state_(state) {}

    void Attach(Window window, ScanDisplay* display) {
        window_ = window;
        display_ = display;
    }
    void Detach() { display_ = nullptr; }
    void SetSoundPlayer(SoundPlayer player) { playSound_ = std::move(player); }

    // Each returns the value for the engine. A text of length 0 gets no
    // reply at all (nullopt-like: replied is false).
    struct Result {
        bool replied = true;
        int32_t reply = 1;
    };
    Result OnText(int32_t code, std::wstring_view text, const EarlyReply& early);
    Result OnCounters(int32_t filesScanned, int32_t threats);
    Result OnBytes(uint32_t low, uint32_t high, const EarlyReply& early);

    // ModInterProc.SetScanCounts and NotifyThreat.
    void SetScanCounts(int32_t filesScanned, int32_t threats);
    void NotifyThreat();

private:
    // The engine's counters, the threat count never below its threat messages.
    void TakeCounts(int32_t filesScanned, int32_t threats);

    ScanParams& params_;
    ReceiverState& state_;
    Window window_ = Window::Main;
    ScanDisplay* display_ = nullptr;
    SoundPlayer playSound_;
};

}  // namespace veltrane::app

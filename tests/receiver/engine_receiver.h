// Plays the main program's hooked window for tests and tools: writes the scan
// request, starts the real engine with "-r<window>", answers its messages as
// the main window does and records every one of them.
#pragma once

#include "suite/protocol/engine_messages.h"
#include "suite/protocol/scan_request.h"

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::testing {

struct EngineEvent {
    enum Kind { Bytes, Counters, Text } kind;
    int32_t code = 0;          // Text: the text code; Counters: files scanned
    int32_t second = 0;        // Counters: threats found
    double bytes = 0;          // Bytes: the byte count
    std::wstring text;         // Text: at most 8192 characters
    int32_t reply = 0;         // what the window answered
    DWORD tick = 0;
};

class EngineReceiver {
public:
    EngineReceiver();
    ~EngineReceiver();
    EngineReceiver(const EngineReceiver&) = delete;
    EngineReceiver& operator=(const EngineReceiver&) = delete;

    HWND window() const { return window_; }

    // Writes %WINDIR%\Temp\___avscanstruct.sys and keeps it open, shared, as
    // the main program does. False when it cannot be written.
    bool WriteRequest(const ScanRequest& request);

    // Starts the engine (with "-r" and this window's handle) and lets messages
    // run until it ends or the time-out passes. Returns the exit code, or
    // nothing on time-out (the engine is then ended).
    std::optional<DWORD> RunEngine(const std::filesystem::path& engine, DWORD timeoutMs,
                                   const std::wstring& arguments = {});

    // Called after each message was recorded and before the reply is given;
    // it may change the control word.
    std::function<void(EngineReceiver&, const EngineEvent&)> onEvent;
    // Replies 55 to the hand-shake messages; off plays a window that never
    // completes the hand-shake.
    bool acknowledgeHandshakeText = true;
    int32_t controlWord = protocol::ScanCmdNone;

    const std::vector<EngineEvent>& events() const { return events_; }
    bool handshakeComplete() const { return gotHandshakeText_ && gotHandshakeCounters_ && gotTotal_; }
    double totalBytes() const { return totalBytes_; }
    bool finished() const;
    // Texts of the current-object messages, in order.
    std::vector<std::wstring> CurrentObjects() const;
    int CountTexts(int32_t code) const;
    // The last counters sent (files scanned, threats found).
    std::pair<int32_t, int32_t> LastCounters() const;

    // Milliseconds from the engine's process start to its first
    // current-object text (the first file scanned).
    std::optional<double> firstObjectMs() const { return firstObjectMs_; }
    // The same to its first hand-shake message and to its final message.
    std::optional<double> handshakeMs() const { return handshakeMs_; }
    std::optional<double> finishedMs() const { return finishedMs_; }
    // ... and to its end: the engine's own run, without this receiver's.
    std::optional<double> endedMs() const { return endedMs_; }
    // The engine's working set when it sent its final message.
    struct ProcessMemory {
        size_t workingSet = 0;
        size_t peakWorkingSet = 0;
    };
    std::optional<ProcessMemory> memoryAtFinish() const { return memoryAtFinish_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    int32_t Record(EngineEvent event, int32_t reply);
    double MsSinceStart() const;

    HWND window_ = nullptr;
    HANDLE requestFile_ = INVALID_HANDLE_VALUE;
    std::vector<EngineEvent> events_;
    bool gotHandshakeText_ = false, gotHandshakeCounters_ = false, gotTotal_ = false;
    double totalBytes_ = 0;
    HANDLE process_ = nullptr;  // the engine while it runs
    LARGE_INTEGER processStart_{};
    std::optional<double> firstObjectMs_, handshakeMs_, finishedMs_, endedMs_;
    std::optional<ProcessMemory> memoryAtFinish_;
};

}  // namespace veltrane::testing

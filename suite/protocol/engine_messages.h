// The engine's window messages to the main program and the replies it gets.
// Shared by the sender (the engine) and every receiver (main window, context
// menu scan window, test receiver). Plain numbers so it builds anywhere.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

namespace veltrane::protocol {

// Messages: the engine sends them synchronously to the receiver's window.
constexpr uint32_t kMsgScanBytes = 0x100;     // WM_KEYDOWN: a 64-bit double split in two halves
constexpr uint32_t kMsgScanCounters = 0x101;  // WM_KEYUP: files scanned, threats found
constexpr uint32_t kMsgScanText = 0x0C;       // WM_SETTEXT: a code in wParam, a text at lParam

// Codes of kMsgScanText (its wParam).
constexpr int32_t kTextCurrentObject = 0;
constexpr int32_t kTextThreatDetected = 1;
// An object whose content could not be scanned (the text names it): counted
// apart, never passed as clean.
constexpr int32_t kTextNotScanned = 2;
// A detection the engine could not write to the threat database (the text
// names the object and the threat): missing from the list, so the scan's
// result is not complete.
constexpr int32_t kTextNotStored = 3;
// Several such detections in one text (named_list.h), each as the text
// kTextNotStored carries: a scan's end names thousands inside the window's
// bound.
constexpr int32_t kTextNotStoredList = 4;
constexpr int32_t kTextScanFinished = 10;
constexpr int32_t kTextHandshake = -1;

// Texts the engine sends with those codes.
constexpr wchar_t kHandshakeText[] = L"Veltrane";
constexpr wchar_t kThreatText[] = L"***";
constexpr wchar_t kIdleText[] = L"...";

// The receiver copies at most this many characters of a text.
constexpr int kMaxTextChars = 8192;

// Replies.
constexpr int32_t kEngineAck = 55;
enum ScanControlWord : int32_t {
    ScanCmdNone = 0,
    ScanCmdResume = 1000,
    ScanCmdPause = 2000,
    ScanCmdStop = 3000,
};

// Send time-outs in milliseconds.
constexpr uint32_t kSendTimeoutMs = 1000;
constexpr uint32_t kCurrentObjectTimeoutMs = 1;

// A byte count travels as the raw bits of a double: wParam the low half,
// lParam the high half.
inline std::pair<uint32_t, uint32_t> SplitByteCount(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
}

inline double JoinByteCount(uint32_t low, uint32_t high) {
    const uint64_t bits = (uint64_t{high} << 32) | low;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace veltrane::protocol

/*
 * Talks to one window through synchronous sends with a time-out, whose replies are the only way
 * back. Handshake must succeed first, as nothing else is sent until it sets Connected. After that
 * each successful reply overwrites ScanCommand, except the one to the finish text, which goes to
 * FinishReply. ProgressStep, WaitWhilePaused and AskWindowWhetherToStop act on that command word,
 * while a window found gone is recorded as StopRequested.
 */
#include "engine/main/protocol_sender.h"

#include "suite/protocol/engine_messages.h"
#include "suite/protocol/named_list.h"
#include "libs/win32/message_pump.h"

#include <mmsystem.h>

#include <string>

namespace veltrane::engine {

namespace {

using namespace veltrane::protocol;

// The pauses alone add up to 10 s; sends that run into their time-out come on top.
constexpr int kHandshakeCycles = 200;
constexpr DWORD kCycleMs = 50;
constexpr DWORD kProgressIntervalMs = 200;
constexpr DWORD kFinalMessageMs = 5000;

// A send that fails or times out leaves the reply as it was.
void Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, int32_t& reply) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &result))
        reply = static_cast<int32_t>(result);
}

// Widens with the sign, so the -1 of the hand-shake still reads as -1 from a 64-bit parameter, not
// as 4294967295.
WPARAM SignedParam(int32_t value) { return static_cast<WPARAM>(static_cast<LONG_PTR>(value)); }

void SendByteCount(HWND window, double bytes, int32_t& reply) {
    const auto [low, high] = SplitByteCount(bytes);
    Send(window, kMsgScanBytes, static_cast<WPARAM>(low), static_cast<LPARAM>(high), kSendTimeoutMs, reply);
}

void SendCounters(HWND window, int32_t files, int32_t threats, int32_t& reply) {
    Send(window, kMsgScanCounters, SignedParam(files), static_cast<LPARAM>(SignedParam(threats)), kSendTimeoutMs,
         reply);
}

void SendText(HWND window, int32_t code, const std::wstring& text, UINT timeoutMs, int32_t& reply) {
    Send(window, kMsgScanText, SignedParam(code), reinterpret_cast<LPARAM>(text.c_str()), timeoutMs, reply);
}

// A window that is gone stops the scan.
void NoteWindowGone(EngineState& state) {
    state.StopRequested = 1;
    state.WindowGone = true;
}

}  // namespace

bool Handshake(EngineState& state) {
    state.Connected = false;
    int32_t countersReply = 0, textReply = 0, bytesReply = 0;
    const std::wstring handshakeText = kHandshakeText;
    // The pause of each cycle comes after its messages rather than before:
    // a window that is ready answers the first cycle, and the scan starts
    // 50 ms sooner; one that never answers still gets 200 cycles of 50 ms.
    for (int cycle = 0; cycle < kHandshakeCycles; ++cycle) {
        // A main program that died takes its window with it: give up at once.
        if (!IsWindow(state.GuiWindow)) break;
        SendCounters(state.GuiWindow, -1, -1, countersReply);
        SendText(state.GuiWindow, kTextHandshake, handshakeText, kSendTimeoutMs, textReply);
        // The same message carries the total here and the bytes done in SendProgress.
        SendByteCount(state.GuiWindow, state.TotalBytes, bytesReply);
        win32::DoEvents();
        if (countersReply == kEngineAck && textReply == kEngineAck && bytesReply == kEngineAck) {
            state.Connected = true;
            break;
        }
        win32::WaitWithMessages(kCycleMs);
    }
    state.FinishReply = 0;
    return state.Connected;
}

void SendProgress(EngineState& state, std::wstring_view text, int kind) {
    if (!state.Connected) return;
    if (!IsWindow(state.GuiWindow)) {
        NoteWindowGone(state);
        return;
    }
    // Each send may wait for the window up to its time-out.
    state.LetGoBeforeWaiting();
    // The replies land in ScanCommand one after another, so the last send that succeeds decides
    // the command.
    SendByteCount(state.GuiWindow, state.DoneBytes, state.ScanCommand);
    SendCounters(state.GuiWindow, state.FilesScanned, state.ThreatsFound, state.ScanCommand);
    // A string_view need not end in a null character, which the receiver of a plain text pointer
    // relies on.
    const std::wstring owned(text);
    if (kind == ProgressFile || kind == ProgressArchiveMember)
        SendText(state.GuiWindow, kTextCurrentObject, owned, kCurrentObjectTimeoutMs, state.ScanCommand);
    else if (kind == ProgressFinished)
        SendText(state.GuiWindow, kTextScanFinished, owned, kSendTimeoutMs, state.FinishReply);
}

std::wstring ArchiveMemberProgressText(std::wstring_view archivePath, std::wstring_view memberName) {
    std::wstring text(archivePath);
    text += L" - ";
    text += memberName;
    return text;
}

// A vanished window is not looked for here: the send fails, ScanCommand keeps its value, and the
// next SendProgress or AskWindowWhetherToStop notes the loss.
void ReportThreatToWindow(EngineState& state) {
    if (!state.Connected) return;
    state.LetGoBeforeWaiting();
    SendText(state.GuiWindow, kTextThreatDetected, kThreatText, kSendTimeoutMs, state.ScanCommand);
}

void ReportNotScannedToWindow(EngineState& state, std::wstring_view objectText) {
    if (!state.Connected) return;
    state.LetGoBeforeWaiting();
    SendText(state.GuiWindow, kTextNotScanned, std::wstring(objectText), kSendTimeoutMs, state.ScanCommand);
}

void ReportNotStoredToWindow(EngineState& state, const std::vector<std::wstring>& texts) {
    if (!state.Connected || texts.empty()) return;
    state.LetGoBeforeWaiting();
    const PackedLists packed = PackNamedList(texts, kMaxTextChars);
    for (const std::wstring& list : packed.lists)
        SendText(state.GuiWindow, kTextNotStoredList, list, kSendTimeoutMs, state.ScanCommand);
    // A name longer than a list goes alone; the window keeps what it can hold.
    for (const size_t index : packed.tooLong)
        SendText(state.GuiWindow, kTextNotStored, texts[index], kSendTimeoutMs, state.ScanCommand);
}

// Without a connection nothing is asked, and the answer comes from the state alone.
bool AskWindowWhetherToStop(EngineState& state) {
    if (state.Connected) {
        if (!IsWindow(state.GuiWindow)) NoteWindowGone(state);
        else SendCounters(state.GuiWindow, state.FilesScanned, state.ThreatsFound, state.ScanCommand);
    }
    return state.ScanCommand == ScanCmdStop || state.StopRequested == 1;
}

void WaitWhilePaused(EngineState& state) {
    if (state.ScanCommand == ScanCmdPause) state.LetGoBeforeWaiting();
    while (state.ScanCommand == ScanCmdPause) {
        // This send is what fetches the next command; without it ScanCommand would stay at pause
        // and the loop would not end. A send that times out simply leaves the pause in force.
        SendProgress(state, kIdleText, ProgressFile);
        if (state.StopRequested) return;  // the receiver is gone
        win32::WaitWithMessages(kCycleMs);
    }
    if (state.ScanCommand == ScanCmdStop) state.StopRequested = 1;
}

void SendFinalMessage(EngineState& state) {
    if (state.QuietMode || !state.Connected) return;
    if (state.ScanCommand == ScanCmdStop) {
        SendProgress(state, kIdleText, ProgressFile);
        return;
    }
    // Cleared so that only an acknowledgement of this final message ends the loop.
    state.FinishReply = 0;
    const DWORD start = GetTickCount();
    for (;;) {
        SendProgress(state, kIdleText, ProgressFinished);
        if (state.FinishReply == kEngineAck) return;
        // Checked between rounds only, so a round whose sends are slow can carry the wait past 5
        // s.
        if (GetTickCount() - start >= kFinalMessageMs || !IsWindow(state.GuiWindow)) return;
        win32::WaitWithMessages(10);
    }
}

bool ProgressStep(EngineState& state, std::wstring_view text, int kind) {
    if (state.QuietMode) return false;
    const DWORD now = timeGetTime();
    // A deadline of 0 means nothing was sent yet, so the first step sends at once. The signed
    // difference survives the timer's wrap: with a deadline of 4294967290 and now at 100 it is
    // 106, hence due, where a plain comparison would hold progress back.
    if (state.ProgressDeadline == 0 || static_cast<int32_t>(now - state.ProgressDeadline) > 0) {
        // Set before sending, so the interval counts from the start of a group, not from the
        // window's last reply.
        state.ProgressDeadline = now + kProgressIntervalMs;
        SendProgress(state, text, kind);
    }
    // Tested on each call, not just after a send, because replies to other messages, such as a
    // threat report, also set ScanCommand.
    if (state.ScanCommand == ScanCmdPause) WaitWhilePaused(state);
    return state.ScanCommand == ScanCmdStop || state.StopRequested == 1;
}

}  // namespace veltrane::engine

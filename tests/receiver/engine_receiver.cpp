/*
 * Plays the window that the engine reports to and keeps a record of the exchange. RunEngine starts
 * the process and serves the calling thread's messages until the engine ends or the time is up.
 * Meanwhile WindowProc passes the three scan messages to HandleMessage, which turns them into
 * events, notes hand-shake flags and times, and picks the reply; Record stores each event and
 * calls the test's callback. RunEngine has to be called on the thread that made the receiver,
 * because Windows delivers a window's messages to its creating thread.
 */
#include "tests/receiver/engine_receiver.h"

#include "suite/protocol/named_list.h"

#include "tests/support/child_process.h"

#include <psapi.h>

#include <algorithm>
#include <mutex>

namespace veltrane::testing {

namespace {

using namespace veltrane::protocol;

constexpr wchar_t kClassName[] = L"VeltraneTestReceiver";

// Receivers are made one at a time, also when tests make them in several
// threads at once. Wine opens an X input method for a thread's first window,
// and libX11 keeps the open methods in one list that it grows without a
// lock: threads making their first windows at the same moment corrupt the
// process's heap (glibc then aborts the test with "realloc(): invalid next
// size" in _XimOpenIM).
std::mutex& ReceiverCreation() {
    // Made on the first call; the language guarantees that threads arriving together still get one
    // mutex.
    static std::mutex creation;
    return creation;
}

void RegisterReceiverClass() {
    // A plain flag is enough because the constructor calls this while holding the creation mutex.
    static bool registered = false;
    if (registered) return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);
    registered = true;
}

std::wstring WindowsTempFile() {
    wchar_t windir[MAX_PATH] = {};
    GetEnvironmentVariableW(L"WINDIR", windir, MAX_PATH);
    return std::wstring(windir) + L"\\Temp\\___avscanstruct.sys";
}

}  // namespace

EngineReceiver::EngineReceiver() {
    const std::lock_guard<std::mutex> oneAtATime(ReceiverCreation());
    RegisterReceiverClass();
    window_ = CreateWindowExW(0, kClassName, L"Veltrane receiver", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // The pointer is stored before WindowProc is put in place, so that procedure finds its object
    // from its first message on. Messages sent during creation go to the default procedure.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EngineReceiver::WindowProc));
}

EngineReceiver::~EngineReceiver() {
    if (requestFile_ != INVALID_HANDLE_VALUE) CloseHandle(requestFile_);
    // Windows lets only the creating thread destroy a window, so the receiver must be destroyed on
    // the thread that made it.
    if (window_) DestroyWindow(window_);
}

bool EngineReceiver::WriteRequest(const ScanRequest& request) {
    // Opened at the first request and kept for later ones; the sharing flags let others open the
    // file meanwhile.
    if (requestFile_ == INVALID_HANDLE_VALUE)
        requestFile_ = CreateFileW(WindowsTempFile().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (requestFile_ == INVALID_HANDLE_VALUE) return false;
    const auto bytes = EncodeScanRequest(request);
    DWORD written = 0;
    // A later request overwrites the earlier one from the start, and SetEndOfFile then cuts what
    // is left over: 700 bytes written over 900 leave a file of 700. The cut is made only after a
    // complete write.
    SetFilePointer(requestFile_, 0, nullptr, FILE_BEGIN);
    return WriteFile(requestFile_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size() && SetEndOfFile(requestFile_);
}

std::optional<DWORD> EngineReceiver::RunEngine(const std::filesystem::path& engine, DWORD timeoutMs,
                                               const std::wstring& arguments) {
    // Each run needs a hand-shake of its own. The recorded events are not cleared, so the counts
    // cover all runs of one receiver.
    gotHandshakeText_ = gotHandshakeCounters_ = gotTotal_ = false;
    // The window handle is passed as a decimal number: 0x1A2B becomes "-r6699". Arguments given by
    // the caller replace the "-r" part altogether.
    std::wstring commandLine = L"\"" + engine.wstring() + L"\" " +
                               (arguments.empty() ? L"-r" + std::to_wstring(reinterpret_cast<intptr_t>(window_))
                                                  : arguments);
    firstObjectMs_.reset();
    handshakeMs_.reset();
    finishedMs_.reset();
    endedMs_.reset();
    memoryAtFinish_.reset();
    // Taken before the process is created, so the measured times include its start-up.
    QueryPerformanceCounter(&processStart_);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessTwice(engine.wstring().c_str(), commandLine, FALSE, 0, nullptr, startup, info))
        return std::nullopt;
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    const DWORD start = GetTickCount();
    std::optional<DWORD> exitCode;
    for (;;) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms. The check below also keeps the remaining time from going under zero.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) break;
        // Wakes for the engine's end or for a message. Messages sent from another process reach
        // WindowProc inside PeekMessageW, so the loop below must run even when nothing is posted.
        const DWORD rc = MsgWaitForMultipleObjects(1, &info.hProcess, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
        if (rc == WAIT_OBJECT_0) {
            // Noted before the leftover messages are served, so their handling does not count as
            // engine time.
            endedMs_ = MsSinceStart();
            DWORD code = 0;
            GetExitCodeProcess(info.hProcess, &code);
            exitCode = code;
            // Whatever is still queued when the engine ends runs now. A send
            // whose time-out passed before this thread took it is not here:
            // Wine removes it from the queue (so a 1 ms current-object text
            // can be missed on a busy machine).
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            break;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (!exitCode) {
        // Ending a process is not immediate, hence the short wait before the handle is closed. The
        // empty exit code tells the caller of the time-out.
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 5000);
    }
    // Cleared before the handle closes, so a later final message does not ask a closed handle for
    // memory figures.
    process_ = nullptr;
    CloseHandle(info.hProcess);
    return exitCode;
}

LRESULT CALLBACK EngineReceiver::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<EngineReceiver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && (message == kMsgScanBytes || message == kMsgScanCounters || message == kMsgScanText))
        return self->HandleMessage(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Stamps and stores the event before the callback sees it. The stored reply is the one passed in,
// even if the callback then changes the control word.
int32_t EngineReceiver::Record(EngineEvent event, int32_t reply) {
    event.tick = GetTickCount();
    event.reply = reply;
    events_.push_back(event);
    if (onEvent) onEvent(*this, events_.back());
    return reply;
}

LRESULT EngineReceiver::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    EngineEvent event{};
    if (message == kMsgScanText) {
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        const int length = text ? lstrlenW(text) : 0;
        // Null or empty text is answered with 1 and leaves no event.
        if (length <= 0) return 1;
        event.kind = EngineEvent::Text;
        event.code = static_cast<int32_t>(wParam);
        event.text.assign(text, static_cast<size_t>(std::min(length, kMaxTextChars)));
        switch (event.code) {
        case kTextThreatDetected:
            Record(event, 1);
            return 1;  // the main window does not reply to a detection
        case kTextScanFinished: {
            PROCESS_MEMORY_COUNTERS counters{};
            counters.cb = sizeof counters;
            if (!finishedMs_) finishedMs_ = MsSinceStart();
            // Only the first final message of a run is measured, while process_ still names the
            // engine.
            if (!memoryAtFinish_ && process_ && GetProcessMemoryInfo(process_, &counters, sizeof counters))
                memoryAtFinish_ = ProcessMemory{counters.WorkingSetSize, counters.PeakWorkingSetSize};
            return Record(event, kEngineAck);
        }
        case kTextHandshake:
            // The refusal is recorded with reply 0 and the flag stays false, so handshakeComplete
            // stays false as well.
            if (!acknowledgeHandshakeText) return Record(event, 0);
            gotHandshakeText_ = true;
            return Record(event, kEngineAck);
        case kTextNotStoredList:
            // Recorded as the detections it names, each as if sent alone; a
            // list that does not unpack is recorded as it came, and fails
            // whoever looks for the names.
            if (const auto named = UnpackNamedList(event.text)) {
                // A list of three names counts as three in CountTexts. The reply is read after the
                // loop, so a callback on any of the names can still change it.
                for (const std::wstring& text : *named) {
                    EngineEvent one = event;
                    one.code = kTextNotStored;
                    one.text = text;
                    Record(one, controlWord);
                }
                return controlWord;
            }
            return Record(event, controlWord);
        default:
            if (event.code == kTextCurrentObject && !firstObjectMs_) firstObjectMs_ = MsSinceStart();
            event.reply = controlWord;
            // Returns the control word itself, not Record's result: a callback that changes it
            // here has the new word sent as the answer to this very message.
            Record(event, controlWord);
            return controlWord;
        }
    }
    if (message == kMsgScanCounters) {
        event.kind = EngineEvent::Counters;
        event.code = static_cast<int32_t>(wParam);
        event.second = static_cast<int32_t>(lParam);
        // The pair -1, -1 is the hand-shake and no count; LastCounters skips it for that reason.
        if (event.code == -1 && event.second == -1) {
            if (!handshakeMs_) handshakeMs_ = MsSinceStart();
            gotHandshakeCounters_ = true;
            return Record(event, kEngineAck);
        }
        Record(event, controlWord);
        return controlWord;
    }
    event.kind = EngineEvent::Bytes;
    event.bytes = JoinByteCount(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
    // WindowProc lets three messages through, so this one is the byte count. The first of a run is
    // the total and completes its part of the hand-shake; later ones get the control word.
    if (!gotTotal_) {
        gotTotal_ = true;
        totalBytes_ = event.bytes;
        return Record(event, kEngineAck);
    }
    Record(event, controlWord);
    return controlWord;
}

double EngineReceiver::MsSinceStart() const {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // Multiplying as double keeps fractions of a millisecond: 25,000,000 ticks at 10,000,000 a
    // second are 2500.0 ms.
    return double(now.QuadPart - processStart_.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

bool EngineReceiver::finished() const { return CountTexts(kTextScanFinished) > 0; }

std::vector<std::wstring> EngineReceiver::CurrentObjects() const {
    std::vector<std::wstring> texts;
    for (const EngineEvent& e : events_)
        if (e.kind == EngineEvent::Text && e.code == kTextCurrentObject) texts.push_back(e.text);
    return texts;
}

int EngineReceiver::CountTexts(int32_t code) const {
    return static_cast<int>(std::count_if(events_.begin(), events_.end(), [code](const EngineEvent& e) {
        return e.kind == EngineEvent::Text && e.code == code;
    }));
}

std::pair<int32_t, int32_t> EngineReceiver::LastCounters() const {
    // Searches from the newest event back, and gives 0, 0 when no real counters came.
    for (auto it = events_.rbegin(); it != events_.rend(); ++it)
        if (it->kind == EngineEvent::Counters && !(it->code == -1 && it->second == -1)) return {it->code, it->second};
    return {0, 0};
}

}  // namespace veltrane::testing

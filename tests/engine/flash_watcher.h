// Watches, from a thread of the test, for the engine's detection flash: how
// many flashes appeared, the highest alpha seen, the place of the window and
// whether a window of another class (the toast) was up during a flash.
// Reading another process's window needs no message loop of the test.
// While the watcher lives, the engines started meanwhile hold each flash at
// its peak (the test hook): the watcher reads the held peak, waits for the
// other window to have been seen beside it, and then closes the flash.
// Nothing it checks lasts only a tick, so a busy machine cannot hide it, as
// long as the test leaves the other window open until sawAlongside().
#pragma once

#include "tests/engine/engine_fixture.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace veltrane::testing {

class FlashWatcher {
public:
    explicit FlashWatcher(const wchar_t* alongsideClass = nullptr)
        : held_(L"VELTRANE_FLASH_HELD", L"1"), alongside_(alongsideClass), thread_([this] { Watch(); }) {}
    ~FlashWatcher() {
        stop_ = true;
        thread_.join();
    }
    FlashWatcher(const FlashWatcher&) = delete;
    FlashWatcher& operator=(const FlashWatcher&) = delete;

    int flashes() const { return flashes_; }
    int highestAlpha() const { return highest_; }
    bool coveredTheScreen() const { return covered_; }
    bool open() const { return FindWindowW(kClass, nullptr) != nullptr; }
    bool sawAlongside() const { return sawAlongside_; }

private:
    static constexpr wchar_t kClass[] = L"Veltrane.Engine.FrmVDX";
    static constexpr int kPeak = 200;
    // Only ends the wait for a window that never comes beside the flash.
    static constexpr ULONGLONG kAlongsideBoundMs = 60000;

    static int Alpha(HWND window) {
        BYTE alpha = 0;
        DWORD flags = 0;
        if (!GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) return -1;
        return alpha;
    }

    void Watch() {
        HWND last = nullptr;
        while (!stop_) {
            HWND flash = FindWindowW(kClass, nullptr);
            if (flash && flash != last) {
                ++flashes_;
                RECT place{};
                if (GetWindowRect(flash, &place))
                    covered_ = place.left == 0 && place.top == 0 && place.right == GetSystemMetrics(SM_CXSCREEN) &&
                               place.bottom == GetSystemMetrics(SM_CYSCREEN);
            }
            last = flash;
            if (flash && alongside_ && FindWindowW(alongside_, nullptr)) sawAlongside_ = true;
            const int alpha = flash ? Alpha(flash) : -1;
            highest_ = std::max(highest_.load(), alpha);
            if (alpha >= kPeak) LetGoOfHeldFlash(flash);
            Sleep(2);
        }
    }

    // The flash stays at its peak until it is closed: the other window, if
    // it has not been seen beside it yet, has till then to come.
    void LetGoOfHeldFlash(HWND flash) {
        const ULONGLONG end = GetTickCount64() + kAlongsideBoundMs;
        while (alongside_ && !sawAlongside_ && !stop_ && IsWindow(flash) && GetTickCount64() < end) {
            if (FindWindowW(alongside_, nullptr) && IsWindow(flash)) sawAlongside_ = true;
            Sleep(2);
        }
        PostMessageW(flash, WM_CLOSE, 0, 0);
        while (!stop_ && IsWindow(flash)) Sleep(2);
    }

    const ScopedTestHook held_;
    std::atomic<bool> stop_{false};
    std::atomic<int> flashes_{0};
    std::atomic<int> highest_{0};
    std::atomic<bool> covered_{false};
    std::atomic<bool> sawAlongside_{false};
    const wchar_t* alongside_;
    std::thread thread_;
};

}  // namespace veltrane::testing

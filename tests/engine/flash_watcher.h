// Watches, from a thread of the test, for the engine's detection flash: how
// many flashes appeared, the highest alpha seen, the place of the window and
// whether a window of another class (the toast) was up during a flash.
// Reading another process's window needs no message loop of the test.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace veltrane::testing {

class FlashWatcher {
public:
    explicit FlashWatcher(const wchar_t* alongsideClass = nullptr)
        : alongside_(alongsideClass), thread_([this] { Watch(); }) {}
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
            BYTE alpha = 0;
            DWORD flags = 0;
            if (flash && alongside_ && FindWindowW(alongside_, nullptr)) sawAlongside_ = true;
            if (flash && GetLayeredWindowAttributes(flash, nullptr, &alpha, &flags) && (flags & LWA_ALPHA))
                highest_ = std::max<int>(highest_, alpha);
            Sleep(2);
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<int> flashes_{0};
    std::atomic<int> highest_{0};
    std::atomic<bool> covered_{false};
    std::atomic<bool> sawAlongside_{false};
    const wchar_t* alongside_;
    std::thread thread_;
};

}  // namespace veltrane::testing

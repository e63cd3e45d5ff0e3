// Drives a test through a modal show: the steps run in turn every 10 ms
// (each returns true when done), and a show that does not end within the
// limit is torn down by destroying the content window (the test then fails
// on TimedOut()).
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace veltrane::testing {

class Script {
public:
    using Step = std::function<bool()>;
    explicit Script(std::vector<Step> steps, HWND* contentWindow, DWORD limitMs = 8000)
        : steps_(std::move(steps)), content_(contentWindow), start_(GetTickCount()), limit_(limitMs) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 10, &Script::Tick);
    }
    ~Script() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    bool Finished() const { return next_ == steps_.size(); }
    bool TimedOut() const { return timedOut_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        Script* self = current_;
        if (!self || self->running_) return;
        self->running_ = true;
        if (GetTickCount() - self->start_ > self->limit_) {
            self->timedOut_ = true;
            if (*self->content_ && IsWindow(*self->content_)) DestroyWindow(*self->content_);
        } else if (self->next_ < self->steps_.size() && self->steps_[self->next_]()) {
            ++self->next_;
        }
        self->running_ = false;
    }

    static inline Script* current_ = nullptr;
    std::vector<Step> steps_;
    size_t next_ = 0;
    HWND* content_;
    DWORD start_;
    DWORD limit_;
    UINT_PTR timer_ = 0;
    bool running_ = false;
    bool timedOut_ = false;
};

}  // namespace veltrane::testing

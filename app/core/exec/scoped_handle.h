// A kernel handle owned by exactly one object; closed when the owner goes.
#pragma once

#include <windows.h>

#include <utility>

namespace veltrane::app {

class ScopedHandle {
public:
    ScopedHandle() = default;
    // Both failure values, null and INVALID_HANDLE_VALUE, are stored as null, so the bool test and
    // Close need to check for null only.
    explicit ScopedHandle(HANDLE handle) : handle_(Valid(handle) ? handle : nullptr) {}
    ~ScopedHandle() { Close(); }
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        // Without this check a self-move would close the handle that the object is meant to keep.
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void Reset(HANDLE handle = nullptr) {
        Close();
        handle_ = Valid(handle) ? handle : nullptr;
    }
    // The member is set to null before CloseHandle runs, so a second Close, or the destructor
    // after it, does nothing.
    void Close() {
        if (handle_) CloseHandle(std::exchange(handle_, nullptr));
    }

private:
    static bool Valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    HANDLE handle_ = nullptr;
};

}  // namespace veltrane::app

// A kernel handle closed when it goes out of scope.
#pragma once

#include <windows.h>

#include <utility>

namespace veltrane::rtprotect {

// Owns one kernel handle and closes it in the destructor. INVALID_HANDLE_VALUE is stored as null,
// so a single null test covers both failure values. Copying is deleted and a move empties its
// source, so two objects never close the same handle.
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    ~ScopedHandle() {
        if (handle_) CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace veltrane::rtprotect

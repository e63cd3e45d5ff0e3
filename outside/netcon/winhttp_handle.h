// A WinHTTP handle (session, connection or request), closed with its owner.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <utility>

namespace veltrane::net {

// Holds one handle or null. Copying and assignment are deleted, so two objects never close the
// same handle.
class WinHttpHandle {
public:
    WinHttpHandle() = default;
    explicit WinHttpHandle(HINTERNET handle) : handle_(handle) {}
    ~WinHttpHandle() {
        if (handle_) WinHttpCloseHandle(handle_);
    }
    // The source is left null, so its destructor closes nothing.
    WinHttpHandle(WinHttpHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    WinHttpHandle& operator=(WinHttpHandle&&) = delete;
    WinHttpHandle(const WinHttpHandle&) = delete;
    WinHttpHandle& operator=(const WinHttpHandle&) = delete;

    HINTERNET get() const { return handle_; }
    // WinHTTP's open calls return null on failure, which this test reports.
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HINTERNET handle_ = nullptr;
};

}  // namespace veltrane::net

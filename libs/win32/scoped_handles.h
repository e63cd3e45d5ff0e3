// Owners of Win32 handles, one for each kind the programs open: a kernel
// handle (file, process, event, mutex), a find handle and a loaded module.
// Each closes what it holds when it goes; each can be moved, never copied.
#pragma once

#include <windows.h>

#include <utility>

namespace veltrane::win32 {

template <class Traits>
class ScopedOwner {
public:
    using Handle = typename Traits::Handle;

    ScopedOwner() = default;
    explicit ScopedOwner(Handle handle) : handle_(Traits::Valid(handle) ? handle : Handle{}) {}
    ~ScopedOwner() { Close(); }
    ScopedOwner(ScopedOwner&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
    ScopedOwner& operator=(ScopedOwner&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, Handle{});
        }
        return *this;
    }
    ScopedOwner(const ScopedOwner&) = delete;
    ScopedOwner& operator=(const ScopedOwner&) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != Handle{}; }
    void Reset(Handle handle = Handle{}) {
        Close();
        handle_ = Traits::Valid(handle) ? handle : Handle{};
    }
    // Gives the handle up without closing it.
    Handle Release() { return std::exchange(handle_, Handle{}); }
    void Close() {
        if (handle_ != Handle{}) Traits::Close(std::exchange(handle_, Handle{}));
    }

private:
    Handle handle_{};
};

struct KernelHandleTraits {
    using Handle = HANDLE;
    static bool Valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { CloseHandle(h); }
};

struct FindHandleTraits {
    using Handle = HANDLE;
    static bool Valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { FindClose(h); }
};

struct ModuleTraits {
    using Handle = HMODULE;
    static bool Valid(HMODULE m) { return m != nullptr; }
    static void Close(HMODULE m) { FreeLibrary(m); }
};

// Files, processes, threads, events, mutexes; INVALID_HANDLE_VALUE counts as none.
using ScopedHandle = ScopedOwner<KernelHandleTraits>;
using ScopedModule = ScopedOwner<ModuleTraits>;

// A directory listing: the first entry is read on construction.
class ScopedFind {
public:
    ScopedFind(const wchar_t* pattern, WIN32_FIND_DATAW& data) : find_(FindFirstFileW(pattern, &data)) {}
    bool valid() const { return static_cast<bool>(find_); }
    bool Next(WIN32_FIND_DATAW& data) const { return FindNextFileW(find_.get(), &data) != FALSE; }

private:
    ScopedOwner<FindHandleTraits> find_;
};

}  // namespace veltrane::win32

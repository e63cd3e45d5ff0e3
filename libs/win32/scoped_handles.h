// Owners of Win32 handles, one for each kind the programs open: a kernel
// handle (file, process, event, mutex), a find handle, a loaded module, GDI
// objects, memory and window device contexts, memory the system allocated,
// and an object selected into a device context.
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

struct GdiObjectTraits {
    using Handle = HGDIOBJ;
    static bool Valid(HGDIOBJ h) { return h != nullptr; }
    static void Close(HGDIOBJ h) { DeleteObject(h); }
};

struct MemoryDcTraits {
    using Handle = HDC;
    static bool Valid(HDC h) { return h != nullptr; }
    static void Close(HDC h) { DeleteDC(h); }
};

struct WindowTraits {
    using Handle = HWND;
    static bool Valid(HWND h) { return h != nullptr; }
    static void Close(HWND h) {
        if (IsWindow(h)) DestroyWindow(h);
    }
};

struct MenuTraits {
    using Handle = HMENU;
    static bool Valid(HMENU h) { return h != nullptr; }
    static void Close(HMENU h) {
        if (IsMenu(h)) DestroyMenu(h);
    }
};

struct LocalMemoryTraits {
    using Handle = HLOCAL;
    static bool Valid(HLOCAL h) { return h != nullptr; }
    static void Close(HLOCAL h) { LocalFree(h); }
};

// Files, processes, threads, events, mutexes; INVALID_HANDLE_VALUE counts as none.
using ScopedHandle = ScopedOwner<KernelHandleTraits>;
using ScopedModule = ScopedOwner<ModuleTraits>;
// Bitmaps, pens, brushes, fonts (deleted, so never one still selected).
using ScopedGdiObject = ScopedOwner<GdiObjectTraits>;
// A device context from CreateCompatibleDC or CreateDC.
using ScopedMemoryDc = ScopedOwner<MemoryDcTraits>;
// A window this code created (a child destroyed with its parent counts as gone).
using ScopedWindow = ScopedOwner<WindowTraits>;
// A menu this code created and gave to no window (its submenus go with it).
using ScopedMenu = ScopedOwner<MenuTraits>;
// Memory the system allocated for the caller to free with LocalFree
// (security descriptors, formatted messages).
using ScopedLocalMemory = ScopedOwner<LocalMemoryTraits>;

// A window's device context from GetDC, given back with ReleaseDC.
class ScopedWindowDc {
public:
    explicit ScopedWindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~ScopedWindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    ScopedWindowDc(ScopedWindowDc&& other) noexcept
        : window_(other.window_), dc_(std::exchange(other.dc_, nullptr)) {}
    ScopedWindowDc& operator=(ScopedWindowDc&&) = delete;
    ScopedWindowDc(const ScopedWindowDc&) = delete;
    ScopedWindowDc& operator=(const ScopedWindowDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a device context; the previous one is selected
// back when the selection goes (before the object itself may be deleted).
class ScopedSelection {
public:
    ScopedSelection() = default;
    ScopedSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(dc && object ? SelectObject(dc, object) : nullptr) {
        if (!previous_) dc_ = nullptr;
    }
    ~ScopedSelection() { Restore(); }
    ScopedSelection(ScopedSelection&& other) noexcept
        : dc_(std::exchange(other.dc_, nullptr)), previous_(std::exchange(other.previous_, nullptr)) {}
    ScopedSelection& operator=(ScopedSelection&& other) noexcept {
        if (this != &other) {
            Restore();
            dc_ = std::exchange(other.dc_, nullptr);
            previous_ = std::exchange(other.previous_, nullptr);
        }
        return *this;
    }
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;
    explicit operator bool() const { return dc_ != nullptr; }
    HGDIOBJ previous() const { return previous_; }
    void Restore() {
        if (dc_ && previous_) SelectObject(dc_, previous_);
        dc_ = nullptr;
        previous_ = nullptr;
    }

private:
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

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

// An owned module handle: the library is freed when the owner goes.
#pragma once

#include <windows.h>

#include <utility>

namespace veltrane::archive {

class ScopedModule {
public:
    ScopedModule() = default;
    explicit ScopedModule(HMODULE module) : module_(module) {}
    ~ScopedModule() {
        if (module_) FreeLibrary(module_);
    }
    // The source is left with null, so its destructor frees nothing and the library is released
    // once.
    ScopedModule(ScopedModule&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}
    ScopedModule& operator=(ScopedModule&& other) noexcept {
        // Without this test a self-move would free the library and then keep its dead handle.
        if (this != &other) {
            if (module_) FreeLibrary(module_);
            module_ = std::exchange(other.module_, nullptr);
        }
        return *this;
    }
    ScopedModule(const ScopedModule&) = delete;
    ScopedModule& operator=(const ScopedModule&) = delete;
    // Lends the handle; ownership stays here, so callers must not free it.
    HMODULE get() const { return module_; }

private:
    HMODULE module_ = nullptr;
};

}  // namespace veltrane::archive

// The binding to Libraries\Zelvor.dll of the program folder: loaded by its
// full path (never searched for), freed when the binding goes.
#pragma once

#include "outside/zelvor/zelvor_api.h"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::archive {

class ScopedModule {
public:
    ScopedModule() = default;
    explicit ScopedModule(HMODULE module) : module_(module) {}
    ~ScopedModule() {
        if (module_) FreeLibrary(module_);
    }
    ScopedModule(ScopedModule&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}
    ScopedModule& operator=(ScopedModule&& other) noexcept {
        if (this != &other) {
            if (module_) FreeLibrary(module_);
            module_ = std::exchange(other.module_, nullptr);
        }
        return *this;
    }
    ScopedModule(const ScopedModule&) = delete;
    ScopedModule& operator=(const ScopedModule&) = delete;
    HMODULE get() const { return module_; }

private:
    HMODULE module_ = nullptr;
};

class ZelvorLibrary {
public:
    // programFolder with or without a trailing "\"; nothing when the DLL is
    // missing or lacks an entry.
    static std::optional<ZelvorLibrary> Load(const std::wstring& programFolder);

    int Validate(const std::string& ansiArchive) const { return validate_(ansiArchive.c_str(), 1); }
    // The include list picks members (empty: all). With limits the DLL's
    // limited entry is used.
    int Unzip(const std::vector<std::string>& include, DCL& options, USERFUNCTIONS& callbacks,
              const ZelvorLimits* limits) const;

private:
    using ValidateFn = int(ZELVOR_CALL*)(const char*, int);
    using UnzipFn = int(ZELVOR_CALL*)(int, char**, int, char**, DCL*, USERFUNCTIONS*);
    using UnzipLimitedFn = int(ZELVOR_CALL*)(int, char**, int, char**, DCL*, USERFUNCTIONS*, const ZelvorLimits*);

    ScopedModule module_;
    ValidateFn validate_ = nullptr;
    UnzipFn unzip_ = nullptr;
    UnzipLimitedFn unzipLimited_ = nullptr;
};

}  // namespace veltrane::archive

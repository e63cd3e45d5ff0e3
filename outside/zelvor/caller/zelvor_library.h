// The binding to Libraries\Zelvor.dll of the program folder: loaded by its
// full path (never searched for), freed when the binding goes.
#pragma once

#include "libs/win32/scoped_handles.h"
#include "outside/zelvor/zelvor_api.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::zelvor {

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
    // Every member handed to options.onMember (Zelvor_ScanMembers).
    int ScanMembers(const ZelvorScanOptions& options, ZelvorScanReport& report) const {
        return scanMembers_(&options, &report);
    }

    // Every file member's name (Zelvor_ListMembers); onName answers false to
    // end the listing. ZELVOR_BAD_PARAMETER from a library without the entry.
    int ListMembers(const std::wstring& archive, const std::function<bool(const wchar_t* name)>& onName) const;

private:
    using ValidateFn = int(ZELVOR_CALL*)(const char*, int);
    using UnzipFn = int(ZELVOR_CALL*)(int, char**, int, char**, DCL*, USERFUNCTIONS*);
    using UnzipLimitedFn = int(ZELVOR_CALL*)(int, char**, int, char**, DCL*, USERFUNCTIONS*, const ZelvorLimits*);
    using ScanMembersFn = int(ZELVOR_CALL*)(const ZelvorScanOptions*, ZelvorScanReport*);
    using ListMembersFn = int(ZELVOR_CALL*)(const wchar_t*, ZELVORNAMEFN, void*);

    win32::ScopedModule module_;
    ValidateFn validate_ = nullptr;
    UnzipFn unzip_ = nullptr;
    UnzipLimitedFn unzipLimited_ = nullptr;
    ScanMembersFn scanMembers_ = nullptr;
    ListMembersFn listMembers_ = nullptr;  // optional: a library of an older install lacks it
};

}  // namespace veltrane::zelvor

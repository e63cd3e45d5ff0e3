// The binding to Libraries\Rundak.dll of the program folder: loaded by its
// full path (never searched for), freed when the binding goes.
#pragma once

#include "libs/win32/scoped_handles.h"
#include "outside/rundak/rundak_api.h"

#include <optional>
#include <string>

namespace veltrane::archive {

class RundakLibrary {
public:
    // programFolder with or without a trailing "\"; nothing when the DLL is
    // missing or lacks an entry.
    static std::optional<RundakLibrary> Load(const std::wstring& programFolder);

    decltype(&::RAROpenArchiveEx) Open = nullptr;
    decltype(&::RARReadHeaderEx) ReadHeader = nullptr;
    decltype(&::RARProcessFileW) ProcessFile = nullptr;
    decltype(&::RARCloseArchive) Close = nullptr;

private:
    win32::ScopedModule module_;
};

// An archive opened through the library, closed on every path out.
class OpenRarArchive {
public:
    OpenRarArchive(const RundakLibrary& library, void* handle) : library_(library), handle_(handle) {}
    ~OpenRarArchive() {
        if (handle_) library_.Close(handle_);
    }
    OpenRarArchive(const OpenRarArchive&) = delete;
    OpenRarArchive& operator=(const OpenRarArchive&) = delete;
    void* get() const { return handle_; }

private:
    const RundakLibrary& library_;
    void* handle_;
};

}  // namespace veltrane::archive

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

}  // namespace veltrane::archive

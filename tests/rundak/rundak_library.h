// Rundak.dll from the staged program folder, bound by name as the engine
// binds it.
#pragma once

#include <windows.h>

#include "outside/rundak/rundak_api.h"

namespace rundak::testing {

class RundakLibrary {
public:
    RundakLibrary();
    ~RundakLibrary();
    RundakLibrary(const RundakLibrary&) = delete;
    RundakLibrary& operator=(const RundakLibrary&) = delete;

    bool Loaded() const;

    decltype(&::RAROpenArchiveEx) Open = nullptr;
    decltype(&::RARReadHeaderEx) ReadHeader = nullptr;
    decltype(&::RARProcessFileW) ProcessFile = nullptr;
    decltype(&::RARCloseArchive) Close = nullptr;

private:
    HMODULE module_ = nullptr;
};

}  // namespace rundak::testing

/*
 * Binds the archive functions of Rundak.dll, found under Libraries in the staged folder, to four
 * function pointers. They stay usable as long as the object lives, since its destructor unloads
 * the module; callers check Loaded() before they call through them.
 */
#include "tests/rundak/rundak_library.h"

#include "tests/support/program_folder.h"

namespace rundak::testing {

RundakLibrary::RundakLibrary() {
    const auto path = veltrane::testing::StagedProgramFolder() / L"Libraries" / L"Rundak.dll";
    module_ = LoadLibraryW(path.c_str());
    // The pointers keep their null initialisers here, so Loaded() answers false.
    if (module_ == nullptr) return;
    Open = reinterpret_cast<decltype(Open)>(GetProcAddress(module_, "RAROpenArchiveEx"));
    ReadHeader = reinterpret_cast<decltype(ReadHeader)>(GetProcAddress(module_, "RARReadHeaderEx"));
    ProcessFile = reinterpret_cast<decltype(ProcessFile)>(GetProcAddress(module_, "RARProcessFileW"));
    Close = reinterpret_cast<decltype(Close)>(GetProcAddress(module_, "RARCloseArchive"));
}

RundakLibrary::~RundakLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
}

// A DLL that loads but lacks one of the four exports counts as not loaded too.
bool RundakLibrary::Loaded() const {
    return Open != nullptr && ReadHeader != nullptr && ProcessFile != nullptr && Close != nullptr;
}

}  // namespace rundak::testing

/*
 * Loads the DLL from below the program folder and resolves its entries, yielding a binding only
 * when every one of them is found.
 */
#include "outside/rundak/caller/rundak_library.h"

namespace veltrane::archive {

std::optional<RundakLibrary> RundakLibrary::Load(const std::wstring& programFolder) {
    std::wstring path = programFolder;
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    path += L"Libraries\\Rundak.dll";
    RundakLibrary library;
    // The flag makes Windows look for the DLL's own dependencies in the DLL's folder first; it is
    // meant for absolute paths.
    library.module_ = win32::ScopedModule(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    const HMODULE module = library.module_.get();
    if (!module) return std::nullopt;
    library.Open = reinterpret_cast<decltype(Open)>(GetProcAddress(module, "RAROpenArchiveEx"));
    library.ReadHeader = reinterpret_cast<decltype(ReadHeader)>(GetProcAddress(module, "RARReadHeaderEx"));
    library.ProcessFile = reinterpret_cast<decltype(ProcessFile)>(GetProcAddress(module, "RARProcessFileW"));
    library.Close = reinterpret_cast<decltype(Close)>(GetProcAddress(module, "RARCloseArchive"));
    // Returning here drops the local binding, and the loaded module with it.
    if (!library.Open || !library.ReadHeader || !library.ProcessFile || !library.Close) return std::nullopt;
    return library;
}

}  // namespace veltrane::archive

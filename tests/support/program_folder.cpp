#include "tests/support/program_folder.h"

#include <windows.h>

namespace veltrane::testing {

std::filesystem::path StagedProgramFolder() {
    // A copy of a test program run from a private program folder is told
    // where the build's staged folder is.
    wchar_t given[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(kStagedFolderVariable, given, MAX_PATH);
    if (length > 0 && length < MAX_PATH) return std::filesystem::path(given);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(self).parent_path().parent_path() / L"Veltrane";
}

ProgramFolder::ProgramFolder(std::initializer_list<const wchar_t*> entries) {
    const auto staged = StagedProgramFolder();
    for (const wchar_t* entry : entries) {
        const auto from = staged / entry;
        const auto to = folder_.path() / entry;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
    }
}

}  // namespace veltrane::testing

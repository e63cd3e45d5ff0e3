#include "tests/support/program_folder.h"

#include <windows.h>

namespace veltrane::testing {

std::filesystem::path StagedProgramFolder() {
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

#pragma once

#include "tests/support/temp_folder.h"

#include <filesystem>
#include <initializer_list>

namespace veltrane::testing {

// The program folder that the build staged (what the installer lays down),
// found beside the test programs: <build>/Veltrane, or the folder named by
// the environment variable below.
std::filesystem::path StagedProgramFolder();
inline constexpr wchar_t kStagedFolderVariable[] = L"VELTRANE_STAGED_FOLDER";

// A private copy of parts of the staged program folder, so a test can change
// databases and settings files without touching other tests.
class ProgramFolder {
public:
    // Copies the named files and folders (relative to the staged folder).
    explicit ProgramFolder(std::initializer_list<const wchar_t*> entries);

    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path() / relative; }
    const TempFolder& folder() const { return folder_; }

private:
    TempFolder folder_;
};

}  // namespace veltrane::testing

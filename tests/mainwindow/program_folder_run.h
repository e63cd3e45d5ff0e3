// A test case that acts through the program's own configuration, texts,
// threat actions and reports, which all belong to the folder of the running
// program: the case runs again in a copy of the test program placed in the
// private program folder (with a stand-in for the background process that
// the configuration step starts). True in the copy; false in the first run
// once it has checked the copy's verdict.
#pragma once

#include "tests/support/child_process.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace veltrane::testing {

inline bool RunsInProgramFolder(const ProgramFolder& program) {
    if (GetEnvironmentVariableW(kStagedFolderVariable, nullptr, 0) > 0) return true;
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::filesystem::path copy = program / std::filesystem::path(self).filename();
    std::filesystem::copy_file(self, copy);
    // The configuration step starts the background process: a stand-in that ends at once.
    std::filesystem::copy_file(std::filesystem::path(self).parent_path() / L"appcore_exec_helper.exe",
                               program / L"Drovask.exe");
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    const TempFolder outputFolder;
    const std::filesystem::path output = outputFolder.path() / L"output.txt";
    std::optional<DWORD> verdict;
    {
        SetEnvironmentVariableW(kStagedFolderVariable, StagedProgramFolder().c_str());
        const ChildProcess child(copy, std::wstring(filter.begin(), filter.end()), program.path(), output);
        SetEnvironmentVariableW(kStagedFolderVariable, nullptr);
        EXPECT_TRUE(child.started());
        verdict = child.WaitForExit(120000);
    }
    const std::string printed = ReadWholeFile(output);
    EXPECT_EQ(verdict, std::optional<DWORD>(0)) << printed;
    // The exit code alone cannot tell a pass from a skip, an empty filter or
    // a crash that Wine reports as 0: the copy must say it ran and passed.
    EXPECT_NE(printed.find("[  PASSED  ] 1 test."), std::string::npos) << printed;
    EXPECT_EQ(printed.find("[  FAILED  ]"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("[  SKIPPED ]"), std::string::npos) << printed;
    return false;
}

}  // namespace veltrane::testing

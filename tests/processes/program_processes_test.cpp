#include "suite/processes/program_processes.h"

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace veltrane::app {
namespace {

using testing::ChildProcess;
using testing::TempFolder;

std::filesystem::path Helper() {
    wchar_t self[MAX_PATH * 2];
    GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    return std::filesystem::path(self).parent_path() / L"updater_standin.exe";
}

// Copies of one long-running helper under given names in two folders.
class ProgramProcesses : public ::testing::Test {
protected:
    ChildProcess& Start(const TempFolder& folder, const wchar_t* name) {
        const auto program = folder.path() / name;
        if (!std::filesystem::exists(program)) std::filesystem::copy_file(Helper(), program);
        children_.push_back(std::make_unique<ChildProcess>(program, L""));
        EXPECT_TRUE(children_.back()->started());
        return *children_.back();
    }

    TempFolder program_;
    TempFolder elsewhere_;
    std::vector<std::unique_ptr<ChildProcess>> children_;
};

TEST_F(ProgramProcesses, EndsOnlyTheFoldersProcessesWithThePrefix) {
    auto& engineC = Start(program_, L"Engine.dll");
    auto& engineD = Start(program_, L"Engine.dll");
    auto& other = Start(program_, L"Drovask.exe");
    auto& stranger = Start(elsewhere_, L"Engine.dll");

    // Another spelling of the folder and the prefix in another case still match.
    std::wstring folder = program_.wpath() + L"\\";
    for (auto& c : folder) c = static_cast<wchar_t>(towupper(c));
    const auto result = EndProgramProcesses(folder, L"ENGINE.DLL", 10000);

    EXPECT_EQ(result.found, 2u);
    EXPECT_EQ(result.ended, 2u);
    EXPECT_TRUE(result.allGone);
    EXPECT_FALSE(engineC.Running());
    EXPECT_FALSE(engineD.Running());
    EXPECT_TRUE(other.Running()) << "another name in the same folder";
    EXPECT_TRUE(stranger.Running()) << "the same name in another folder";
}

TEST_F(ProgramProcesses, PrefixCoversLongerNames) {
    auto& longer = Start(program_, L"Engine.dll.exe");
    EXPECT_EQ(FindProgramProcesses(program_.wpath(), L"Engine.dll").size(), 1u);
    EXPECT_TRUE(FindProgramProcesses(program_.wpath(), L"Engine.dlx").empty());
    EndProgramProcesses(program_.wpath(), L"Engine.dll", 10000);
    EXPECT_FALSE(longer.Running());
}

TEST_F(ProgramProcesses, NothingToEndIsNoError) {
    const auto result = EndProgramProcesses(program_.wpath(), L"Drovask.exe", 1000);
    EXPECT_EQ(result.found, 0u);
    EXPECT_TRUE(result.allGone);
    EXPECT_TRUE(FindProgramProcesses(program_.wpath(), L"").empty()) << "an empty prefix matches nothing";
}

TEST_F(ProgramProcesses, NeverEndsTheCallingProcess) {
    wchar_t self[MAX_PATH * 2];
    GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    const auto path = std::filesystem::path(self);
    EXPECT_TRUE(FindProgramProcesses(path.parent_path().wstring(), path.filename().wstring()).empty());
}

}  // namespace
}  // namespace veltrane::app

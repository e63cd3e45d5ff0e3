/*
 * Finds and ends the processes whose image lies in a given folder and whose file name starts with
 * a given prefix. Each test starts helper copies in the program folder or elsewhere, calls
 * FindProgramProcesses or EndProgramProcesses, and compares the counts with what still runs.
 * Unlike a kill by whole path, the prefix also takes in longer names.
 */
#include "suite/processes/program_processes.h"

#include "tests/processes/id_taken_over.h"
#include "tests/processes/sleepers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace veltrane::app {
namespace {

using ProgramProcesses = Sleepers;

TEST_F(ProgramProcesses, EndsOnlyTheFoldersProcessesWithThePrefix) {
    auto& engineC = Start(program_, L"Engine.dll");
    auto& engineD = Start(program_, L"Engine.dll");
    auto& other = Start(program_, L"Drovask.exe");
    auto& stranger = Start(elsewhere_, L"Engine.dll");

    // Another spelling of the folder and the prefix in another case still match.
    std::wstring folder = program_.wpath() + L"\\";
    // With the added backslash and the upper case, neither the folder's ending nor its spelling
    // equals that of the started processes.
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

// The background process and the updater end the engines this way: the id
// whose image was checked may be free again and taken by another program
// before the end, and that program must live.
TEST_F(ProgramProcesses, EndsTheProcessWhoseImageWasCheckedNotTheIdsNextOwner) {
    auto& checked = Start(program_, L"Engine.dll");
    auto& other = Start(elsewhere_, L"Other.exe");
    {
        testing::IdTakenOver takenOver(checked.id(), other.id());
        ASSERT_TRUE(takenOver.patched());
        const auto result = EndProgramProcesses(program_.wpath(), L"Engine.dll", 10000);
        EXPECT_EQ(result.found, 1u);
        EXPECT_EQ(result.ended, 1u);
        // Exactly one open means that the handle whose image was checked is also the one used to
        // end the process. A second open by id could reach the new owner.
        EXPECT_EQ(takenOver.opens(), 1) << "the id was opened again after its image was checked";
    }
    EXPECT_TRUE(other.Running()) << "the program that took the id over was ended";
    EXPECT_FALSE(checked.Running());
}

TEST_F(ProgramProcesses, PrefixCoversLongerNames) {
    auto& longer = Start(program_, L"Engine.dll.exe");
    // "Engine.dll.exe" starts with the first prefix. The second differs only in its last letter,
    // which shows that the prefix is compared to its end.
    EXPECT_EQ(FindProgramProcesses(program_.wpath(), L"Engine.dll").size(), 1u);
    EXPECT_TRUE(FindProgramProcesses(program_.wpath(), L"Engine.dlx").empty());
    EndProgramProcesses(program_.wpath(), L"Engine.dll", 10000);
    EXPECT_FALSE(longer.Running());
}

TEST_F(ProgramProcesses, NothingToEndIsNoError) {
    const auto result = EndProgramProcesses(program_.wpath(), L"Drovask.exe", 1000);
    EXPECT_EQ(result.found, 0u);
    // With 0 processes found, allGone is still true, so callers can read it as "none is left"
    // without looking at the count.
    EXPECT_TRUE(result.allGone);
    EXPECT_TRUE(FindProgramProcesses(program_.wpath(), L"").empty()) << "an empty prefix matches nothing";
}

TEST_F(ProgramProcesses, NeverEndsTheCallingProcess) {
    wchar_t self[MAX_PATH * 2];
    GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    const auto path = std::filesystem::path(self);
    // The folder and full name of the running test would match it, so the empty result shows that
    // the caller's own process is left out.
    EXPECT_TRUE(FindProgramProcesses(path.parent_path().wstring(), path.filename().wstring()).empty());
}

}  // namespace
}  // namespace veltrane::app

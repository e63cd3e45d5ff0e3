/*
 * Runs the process listing, path lookup and ending code against live processes. The listing and
 * lookup tests use the test program itself; the kill tests start helper copies through Sleepers
 * and ask each child afterwards whether it still runs. A drive-letter path is compared with a
 * process's image by way of the device table, so the table is built first and handed to each path
 * kill. Besides the counts in the result, the tests check the processes that had to survive.
 */
#include "suite/processes/process_control.h"

#include "tests/processes/id_taken_over.h"
#include "tests/processes/sleepers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <vector>

namespace veltrane::app {
namespace {

std::filesystem::path Self() {
    wchar_t self[MAX_PATH * 2];
    GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    return self;
}

std::wstring Upper(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
    return text;
}

TEST(DeviceTable, HoldsTheSystemDriveWithItsDeviceName) {
    const DeviceTable table = BuildDeviceTable();
    // Looks for drive C, so the test expects the machine to have one.
    const auto drive = std::find_if(table.begin(), table.end(), [](const DriveDevice& d) { return d.letter == L'C'; });
    ASSERT_NE(drive, table.end());
    EXPECT_EQ(drive->deviceName, DriveToDevicePath(L"C:\\"));
    EXPECT_EQ(drive->deviceName, DriveToDevicePath(L"C:"));
    // A search from position 0 that must also succeed at 0 is a starts-with check.
    EXPECT_EQ(drive->deviceName.rfind(L"\\", 0), 0u) << "a device name such as \\Device\\HarddiskVolume1";
    // No drive has the letter "?", and the failed lookup gives an empty name.
    EXPECT_EQ(DriveToDevicePath(L"?:"), L"");
}

TEST(ProcessList, HoldsThisProcessAndImagePathIsDriveLetterForm) {
    const auto processes = GetProcessList();
    const auto self = std::find_if(processes.begin(), processes.end(),
                                   [](const ProcessEntry& e) { return e.processId == GetCurrentProcessId(); });
    ASSERT_NE(self, processes.end());
    EXPECT_TRUE(SamePath(self->exeName, Self().filename().wstring()));
    EXPECT_TRUE(SamePath(GetProcessImagePath(GetCurrentProcessId(), BuildDeviceTable()), Self().wstring()));
    // Without the table the path stays in device form and matches no drive-letter path.
    EXPECT_FALSE(SamePath(GetProcessImagePath(GetCurrentProcessId(), {}), Self().wstring()));
    EXPECT_EQ(GetProcessImagePath(0, BuildDeviceTable()), L"") << "the idle process";
}

using KillByPath = Sleepers;

TEST_F(KillByPath, EndsOnlyTheWholePathCaseIgnored) {
    auto& first = Start(program_, L"Update.exe");
    auto& second = Start(program_, L"Update.exe");
    // This path begins with the whole path asked for, so a prefix comparison would end it too and
    // raise the count to 3.
    auto& longer = Start(program_, L"Update.exe.exe");
    auto& stranger = Start(elsewhere_, L"Update.exe");
    const DeviceTable table = BuildDeviceTable();

    // The upper-cased path differs from the started one in case alone, so both copies must still
    // be found.
    const auto result = KillProcessByPath(Upper((program_.path() / L"Update.exe").wstring()), table, 10000);
    EXPECT_EQ(result.found, 2u);
    EXPECT_EQ(result.ended, 2u);
    EXPECT_TRUE(result.allGone);
    EXPECT_FALSE(first.Running());
    EXPECT_FALSE(second.Running());
    EXPECT_TRUE(longer.Running()) << "a longer name is another program";
    EXPECT_TRUE(stranger.Running()) << "the same name in another folder";
}

TEST_F(KillByPath, WithoutTheDriveInTheTableNothingMatches) {
    auto& program = Start(program_, L"Veltrane.exe");
    // An empty table leaves image paths in device form, so the call finds 0 processes even though
    // the program is running.
    const auto result = KillProcessByPath((program_.path() / L"Veltrane.exe").wstring(), {}, 1000);
    EXPECT_EQ(result.found, 0u);
    EXPECT_TRUE(program.Running());
}

TEST_F(KillByPath, TheProcessWhoseImageWasCheckedIsTheOneEnded) {
    auto& checked = Start(program_, L"Update.exe");
    auto& other = Start(elsewhere_, L"Other.exe");
    const DeviceTable table = BuildDeviceTable();
    {
        // Set up only after both children run, since it needs their ids, and confined to this
        // block so that the checks below it run once it is gone.
        testing::IdTakenOver takenOver(checked.id(), other.id());
        ASSERT_TRUE(takenOver.patched());
        const auto result = KillProcessByPath((program_.path() / L"Update.exe").wstring(), table, 10000);
        EXPECT_EQ(result.found, 1u);
        EXPECT_EQ(result.ended, 1u);
        EXPECT_GE(takenOver.opens(), 1);
    }
    EXPECT_TRUE(other.Running()) << "the program that took the id over was ended";
    EXPECT_FALSE(checked.Running());
}

TEST_F(KillByPath, TerminateWaitsUntilGone) {
    auto& program = Start(program_, L"Drovask.exe");
    EXPECT_TRUE(TerminateProcessById(program.id(), 0, 10000));
    EXPECT_FALSE(program.Running());
    // Asking for an id that has already ended counts as success, so a caller may repeat the call.
    EXPECT_TRUE(TerminateProcessById(program.id(), 0, 1000)) << "an ended process is gone";
    // Id 0 belongs to the idle process and gives false.
    EXPECT_FALSE(TerminateProcessById(0, 0, 1000));
}

}  // namespace
}  // namespace veltrane::app

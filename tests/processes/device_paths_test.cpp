#include "suite/processes/device_paths.h"

#include <gtest/gtest.h>

namespace veltrane::app {
namespace {

struct PathCase {
    const wchar_t* devicePath;
    const wchar_t* expected;
};

class DevicePaths : public ::testing::TestWithParam<PathCase> {};

// Volume 1 comes before volume 10 on purpose: a name that is only the
// leading part of another drive's name must not take that drive's paths.
// The empty name of a drive the system reports nothing for comes first.
const DeviceTable kTable{
    {L'Q', L""},
    {L'C', L"\\Device\\HarddiskVolume1"},
    {L'D', L"\\Device\\HarddiskVolume10"},
    {L'E', L"\\Device\\CdRom0"},
};

TEST_P(DevicePaths, TurnsIntoDriveLetterPath) {
    EXPECT_EQ(ToDriveLetterPath(GetParam().devicePath, kTable), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DevicePaths,
    ::testing::Values(PathCase{L"\\Device\\HarddiskVolume1\\Veltrane\\Engine.dll", L"C:\\Veltrane\\Engine.dll"},
                      PathCase{L"\\Device\\HarddiskVolume10\\Veltrane\\Engine.dll", L"D:\\Veltrane\\Engine.dll"},
                      PathCase{L"\\Device\\HarddiskVolume100\\x.exe", L"\\Device\\HarddiskVolume100\\x.exe"},
                      PathCase{L"\\Device\\CdRom0\\setup.exe", L"E:\\setup.exe"},
                      // Only the leading part is replaced, never a name inside the path.
                      PathCase{L"\\Device\\Mup\\server\\Device\\HarddiskVolume1\\a.exe",
                               L"\\Device\\Mup\\server\\Device\\HarddiskVolume1\\a.exe"},
                      // Device names are compared exactly, as the system spells them.
                      PathCase{L"\\device\\harddiskvolume1\\a.exe", L"\\device\\harddiskvolume1\\a.exe"},
                      PathCase{L"", L""}));

TEST(DevicePathsTable, EmptyTableChangesNothing) {
    EXPECT_EQ(ToDriveLetterPath(L"\\Device\\HarddiskVolume1\\a.exe", {}), L"\\Device\\HarddiskVolume1\\a.exe");
}

TEST(SamePath, WholePathsCaseIgnored) {
    EXPECT_TRUE(SamePath(L"C:\\Program Files\\Veltrane\\Update.exe", L"c:\\PROGRAM FILES\\veltrane\\update.EXE"));
    EXPECT_TRUE(SamePath(L"C:/Veltrane/Update.exe", L"C:\\Veltrane\\Update.exe"));
    EXPECT_FALSE(SamePath(L"C:\\Veltrane\\Update.exe", L"C:\\Veltrane\\Update.exe2"));
    EXPECT_FALSE(SamePath(L"D:\\Veltrane\\Update.exe", L"C:\\Veltrane\\Update.exe"));
    EXPECT_FALSE(SamePath(L"", L"")) << "an unreadable image path matches nothing";
}

}  // namespace
}  // namespace veltrane::app

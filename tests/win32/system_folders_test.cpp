// The Windows folder and the uninstaller's product folder and all-users
// shortcut folders come from the system, whatever the environment values
// that any user can set say: with WINDIR, PROGRAMFILES, PROGRAMFILES(X86),
// ALLUSERSPROFILE, ProgramData and PUBLIC pointing elsewhere (and the test
// build's own hook unset) each folder is the one Wine's system gives.
#include "libs/win32/program_paths.h"
#include "tests/support/temp_folder.h"
#include "uninstaller/program/uninstall_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace veltrane::testing {
namespace {

struct FolderCase {
    const char* name;
    std::wstring (*read)();
    const wchar_t* expected;
};

const FolderCase kFolders[] = {
    {"WindowsFolder", [] { return win32::WindowsFolder(); }, L"C:\\windows"},
    {"UninstallWindowsFolder", [] { return uninstall::ReadUninstallPaths().windowsFolder; }, L"C:\\windows"},
    {"UninstallProductFolder", [] { return uninstall::ReadUninstallPaths().productFolder; },
     L"C:\\Program Files (x86)\\Veltrane"},
    {"UninstallCommonStartMenu", [] { return uninstall::ReadUninstallPaths().commonStartMenu; },
     L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
    {"UninstallCommonPrograms", [] { return uninstall::ReadUninstallPaths().commonPrograms; },
     L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
    {"UninstallCommonDesktop", [] { return uninstall::ReadUninstallPaths().commonDesktop; }, L"C:\\users\\Public\\Desktop"},
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class SystemFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(SystemFolders, EnvironmentValuesElsewhereChangeNothing) {
    const FolderCase& c = GetParam();
    SetEnvironmentVariableW(kWindowsFolderHook, nullptr);
    EXPECT_EQ(c.read(), c.expected) << "as the system has it";
    const ScopedEnvironmentValue windir(L"WINDIR", L"C:\\elsewhere\\windows");
    const ScopedEnvironmentValue systemRoot(L"SystemRoot", L"C:\\elsewhere\\windows");
    const ScopedEnvironmentValue programFiles(L"PROGRAMFILES", L"C:\\elsewhere\\Program Files");
    const ScopedEnvironmentValue programFiles32(L"PROGRAMFILES(X86)", L"C:\\elsewhere\\Program Files (x86)");
    const ScopedEnvironmentValue allUsers(L"ALLUSERSPROFILE", L"C:\\elsewhere\\All Users");
    const ScopedEnvironmentValue programData(L"ProgramData", L"C:\\elsewhere\\ProgramData");
    const ScopedEnvironmentValue publicFolder(L"PUBLIC", L"C:\\elsewhere\\Public");
    EXPECT_EQ(c.read(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Each, SystemFolders, ::testing::ValuesIn(kFolders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::testing

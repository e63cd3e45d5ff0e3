// The Windows folder and the uninstaller's product folder come from the
// system, whatever the environment values that any user can set say: with
// WINDIR, PROGRAMFILES and PROGRAMFILES(X86) pointing elsewhere (and the
// test build's own hook unset) each folder is the one Wine's system gives.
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
    EXPECT_EQ(c.read(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Each, SystemFolders, ::testing::ValuesIn(kFolders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::testing

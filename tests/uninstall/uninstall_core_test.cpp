/*
 * Checks the decisions the uninstaller takes from text alone: which action a command line asks
 * for, how environment values are tidied, and which folders and copy paths are accepted. Expected
 * results are written out as literal tables and strings, so no installation is needed. The cases
 * cover refusals as well as matches, since a wrong match could remove the wrong folder.
 */
#include "uninstaller/core/environment_value.h"
#include "uninstaller/core/temporary_copy_path.h"
#include "uninstaller/core/uninstall_arguments.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrane::uninstall {
namespace {

// One row of the table: whether the running program is the temporary copy, its arguments, and the
// action they must lead to.
struct ArgumentCase {
    bool isCopy;
    const wchar_t* arguments;
    UninstallAction expected;
};

class Arguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(Arguments, DecideTheAction) {
    EXPECT_EQ(DecideAction(GetParam().isCopy, GetParam().arguments), GetParam().expected);
}

using A = UninstallAction;
// The installed program asks first unless "/SILENT" stands alone, with case and outer blanks
// ignored. The copy accepts exactly "/u" or "/u /s" and does nothing otherwise, so even a second
// blank between the two gives Nothing.
INSTANTIATE_TEST_SUITE_P(
    Matrix, Arguments,
    ::testing::Values(ArgumentCase{false, L"", A::ConfirmThenCopy}, ArgumentCase{false, L"/x", A::ConfirmThenCopy},
                      ArgumentCase{false, L"/u", A::ConfirmThenCopy},
                      ArgumentCase{false, L"/SILENT", A::CopySilently},
                      ArgumentCase{false, L"  /sIlEnT \t", A::CopySilently},
                      ArgumentCase{false, L"/SILENT now", A::ConfirmThenCopy},
                      ArgumentCase{true, L"/u", A::RemoveWithBoxes}, ArgumentCase{true, L" /U ", A::RemoveWithBoxes},
                      ArgumentCase{true, L"/u /s", A::RemoveSilently},
                      ArgumentCase{true, L"/U /S", A::RemoveSilently},
                      ArgumentCase{true, L"/u  /s", A::Nothing}, ArgumentCase{true, L"", A::Nothing},
                      ArgumentCase{true, L"/SILENT", A::Nothing}, ArgumentCase{true, L"/s", A::Nothing}));

// The program's own path is passed in because an unquoted path with blanks cannot be split at the
// first one: that would leave "Files (x86)\..." as arguments. The result keeps its leading blank,
// which DecideAction accepts.
TEST(ArgumentsOfCommandLine, QuotedUnquotedAndOwnPathWithBlanks) {
    const std::wstring self = L"C:\\Program Files (x86)\\Veltrane\\Uninstall.exe";
    EXPECT_EQ(ArgumentsOf(L"\"" + self + L"\" /SILENT", self), L" /SILENT");
    EXPECT_EQ(ArgumentsOf(self + L" /SILENT", self), L" /SILENT");
    EXPECT_EQ(ArgumentsOf(L"Uninstall.exe /u /s", self), L" /u /s");
    EXPECT_EQ(ArgumentsOf(L"\"" + self + L"\"", self), L"");
}

struct ValueCase {
    const wchar_t* name;
    const wchar_t* value;
    const wchar_t* expected;
};

class EnvironmentValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(EnvironmentValues, AreCleaned) {
    EXPECT_EQ(CleanEnvironmentValue(GetParam().name, GetParam().value), GetParam().expected);
}

// Outer blanks and a closing backslash go, but a lone backslash stays. The user and domain names
// keep theirs, and the blanks round " UserName " do not hide that name.
INSTANTIATE_TEST_SUITE_P(
    Table, EnvironmentValues,
    ::testing::Values(ValueCase{L"PROGRAMFILES", L"C:\\Program Files\\", L"C:\\Program Files"},
                      ValueCase{L"WINDIR", L"  C:\\windows  ", L"C:\\windows"},
                      ValueCase{L"WINDIR", L"\\", L"\\"}, ValueCase{L"WINDIR", L"", L""},
                      ValueCase{L" UserName ", L"admin\\", L"admin\\"},
                      ValueCase{L"USERDOMAIN", L"DOMAIN\\", L"DOMAIN\\"}));

TEST(EnvironmentValues, CutAtTheFirstNulUnlessItStandsFirst) {
    // The explicit length keeps the inner NUL in the string: four characters, the NUL and "junk"
    // make 9.
    EXPECT_EQ(CleanEnvironmentValue(L"X", std::wstring(L"C:\\a\0junk", 9)), L"C:\\a");
    EXPECT_EQ(CleanEnvironmentValue(L"X", std::wstring(L"\0abc", 4)), std::wstring(L"\0abc", 4));
}

TEST(ProductFolder, FromProgramFilesX86WhenLongerThanThreeCharacters) {
    EXPECT_EQ(ProductFolderIn(ProgramFilesFolder(L"C:\\Program Files (x86)", L"C:\\Program Files")),
              L"C:\\Program Files (x86)\\Veltrane");
    // "C:\" has exactly three characters, which is too short, so the second folder is taken.
    EXPECT_EQ(ProductFolderIn(ProgramFilesFolder(L"C:\\", L"C:\\Program Files")), L"C:\\Program Files\\Veltrane");
    EXPECT_EQ(ProductFolderIn(ProgramFilesFolder(L"", L"D:\\Apps")), L"D:\\Apps\\Veltrane");
    EXPECT_EQ(ProductFolderIn(ProgramFilesFolder(L"", L"\\\\server\\apps")), L"\\\\server\\apps\\Veltrane");
    // No absolute program-files folder: no product folder, nothing is removed.
    EXPECT_EQ(ProductFolderIn(ProgramFilesFolder(L"", L"")), L"");
    EXPECT_EQ(ProductFolderIn(ProgramFilesFolder(L"", L"Programs")), L"");
}

TEST(TemporaryCopyPath, RecognisedOnlyInsideItsOwnFolderUnderTemp) {
    const std::wstring windows = L"C:\\windows";
    const std::wstring folder = CopyFolderPath(windows, L"00AB12");
    EXPECT_EQ(folder, L"C:\\windows\\Temp\\VeltraneUninstall-00AB12");
    EXPECT_TRUE(IsTemporaryCopyPath(folder + L"\\avuninst000.exe", windows));
    // Case is ignored, and a closing backslash on the Windows folder makes no difference.
    EXPECT_TRUE(IsTemporaryCopyPath(L"c:\\WINDOWS\\temp\\veltraneuninstall-x\\AVUNINST000.EXE", windows + L"\\"));
    EXPECT_FALSE(IsTemporaryCopyPath(L"C:\\windows\\Temp\\avuninst000.exe", windows)) << "the old shared name";
    // The folder needs something after the hyphen, and the next case shows that the program must
    // lie directly in it.
    EXPECT_FALSE(IsTemporaryCopyPath(L"C:\\windows\\Temp\\VeltraneUninstall-\\avuninst000.exe", windows));
    EXPECT_FALSE(IsTemporaryCopyPath(L"C:\\windows\\Temp\\VeltraneUninstall-a\\b\\avuninst000.exe", windows));
    EXPECT_FALSE(IsTemporaryCopyPath(L"C:\\Program Files (x86)\\Veltrane\\Uninstall.exe", windows));
    // With no Windows folder known, no path is accepted as the copy.
    EXPECT_FALSE(IsTemporaryCopyPath(folder + L"\\avuninst000.exe", L""));
}

}  // namespace
}  // namespace veltrane::uninstall

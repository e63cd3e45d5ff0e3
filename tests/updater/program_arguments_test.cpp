/*
 * Checks that ArgumentsAfterProgram cuts the program name off a command line and returns the rest
 * with its leading space.
 */
#include "suite/exec/program_arguments.h"

#include <gtest/gtest.h>

namespace veltrane::suite {
namespace {

constexpr std::wstring_view kSelf = L"C:\\Program Files (x86)\\Veltrane\\Update.exe";

struct ArgumentsCase {
    const wchar_t* commandLine;
    const wchar_t* arguments;
};

class ProgramArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ProgramArguments, FollowTheProgramName) {
    const auto& c = GetParam();
    EXPECT_EQ(ArgumentsAfterProgram(c.commandLine, kSelf), c.arguments) << c.commandLine;
}

// An unquoted path with spaces is recognized only by matching the program's own path, in any
// letter case. Update.exeX is not that path, so the name ends at the first space and the arguments
// start at " Files". A quoted name ends at its closing quote, and without one there are no
// arguments.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ProgramArguments,
    ::testing::Values(
        ArgumentsCase{L"C:\\Program Files (x86)\\Veltrane\\Update.exe 0/0/0/0", L" 0/0/0/0"},
        ArgumentsCase{L"c:\\program files (x86)\\veltrane\\UPDATE.EXE --execdb", L" --execdb"},
        ArgumentsCase{L"\"C:\\Program Files (x86)\\Veltrane\\Update.exe\" --execupdb", L" --execupdb"},
        ArgumentsCase{L"  \"C:\\Other Place\\Update.exe\"", L""},
        ArgumentsCase{L"Update.exe --execdb", L" --execdb"},
        ArgumentsCase{L"C:\\Program Files (x86)\\Veltrane\\Update.exe", L""},
        ArgumentsCase{L"C:\\Program Files (x86)\\Veltrane\\Update.exeX --execdb", L" Files (x86)\\Veltrane\\Update.exeX --execdb"},
        ArgumentsCase{L"\"unclosed", L""},
        ArgumentsCase{L"", L""}));

}  // namespace
}  // namespace veltrane::suite

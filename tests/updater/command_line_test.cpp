/*
 * Checks how a command-line text becomes a run: ParseCommandLine either refuses it or fills a
 * RunValues. One parameterized test takes each table row and compares the verdict and four request
 * fields. The two feedback numbers have no column in the table, so a separate test reads them.
 */
#include "updater/core/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veltrane::updater {
namespace {

struct CommandCase {
    const char* text;
    bool accepted;
    int32_t requestType;
    int32_t requestKind;
    int32_t packageSelector;
    int32_t packageTarget;
};

class CommandLineTable : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineTable, GivesTheRunOrRefusesIt) {
    const auto& c = GetParam();
    RunValues values;
    ASSERT_EQ(ParseCommandLine(c.text, values), c.accepted) << c.text;
    // Refused rows carry zeros only as fillers. Returning here keeps them from being compared, so
    // the table says nothing about what a refused text leaves in values.
    if (!c.accepted) return;
    EXPECT_EQ(values.requestType, c.requestType) << c.text;
    EXPECT_EQ(values.requestKind, c.requestKind) << c.text;
    EXPECT_EQ(values.packageSelector, c.packageSelector) << c.text;
    EXPECT_EQ(values.packageTarget, c.packageTarget) << c.text;
}

// Switches match in any letter case and with spaces around them, but not with an extra letter. In
// the slash form a part that is no number counts as 0, so x/y/z/w runs like 0/0/0/0. After a
// leading 2 the fourth part becomes the package selector: 0 and 1 pass, 2 is refused. After a
// leading 3 it may be a plain word.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineTable,
    ::testing::Values(
        CommandCase{"--execdb", true, kRequestFirst, kKindUpdate, 0, kTargetDatabase},
        CommandCase{"  --ExecDB  ", true, kRequestFirst, kKindUpdate, 0, kTargetDatabase},
        CommandCase{"--EXECUPDB", true, kRequestFirst, kKindUpdate, 0, kTargetDatabase},
        CommandCase{"--execapp", true, kRequestFirst, kKindUpdate, 1, kTargetApplication},
        CommandCase{" 0/0/0/0", true, kRequestFirst, kKindVersionCheck, 0, kTargetNone},
        CommandCase{"x/y/z/w", true, kRequestFirst, kKindVersionCheck, 0, kTargetNone},
        CommandCase{"0.4/0/0/0", true, kRequestFirst, kKindVersionCheck, 0, kTargetNone},
        CommandCase{"2/0/0/1", true, kRequestFirst, kKindUpdate, 1, kTargetNone},
        CommandCase{"2/5/9/0", true, kRequestFirst, kKindUpdate, 0, kTargetNone},
        CommandCase{"3/6/7/anything", true, kRequestFeedback, kKindVersionCheck, 0, kTargetNone},
        CommandCase{"", false, 0, 0, 0, 0},
        CommandCase{"   ", false, 0, 0, 0, 0},
        CommandCase{"--execdbx", false, 0, 0, 0, 0},
        CommandCase{"0/0/0", false, 0, 0, 0, 0},
        CommandCase{"2/0/0/2", false, 0, 0, 0, 0},
        CommandCase{"2/-1/0/0", false, 0, 0, 0, 0},
        CommandCase{"3/0/1/0", false, 0, 0, 0, 0},
        CommandCase{"3/1/8/0", false, 0, 0, 0, 0},
        CommandCase{"3/2/3", false, 0, 0, 0, 0},
        CommandCase{"1/0/0/0", false, 0, 0, 0, 0},
        CommandCase{"4/0/0/0", false, 0, 0, 0, 0},
        CommandCase{"4.6/0/0/0", false, 0, 0, 0, 0},
        CommandCase{"-1/0/0/0", false, 0, 0, 0, 0}));

TEST(CommandLine, FeedbackTakesItsTwoNumbersRounded) {
    RunValues values;
    // The two halves tell the rounding rules apart: rounding up would give 3 and 4, cutting off 2
    // and 3.
    ASSERT_TRUE(ParseCommandLine("3/ 2.5 /3.5/x", values));
    EXPECT_EQ(values.feedbackTid, 2);   // halves go to the even neighbour
    EXPECT_EQ(values.feedbackSType, 4);
}

}  // namespace
}  // namespace veltrane::updater

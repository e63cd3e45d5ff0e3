/*
 * Exercises RegAccess against the real registry: longs and texts written under one test key are
 * read back, absent or mistyped values come back as not found, and deletions of absent items
 * succeed. The fixture deletes the key before and after each test, so no test sees another's
 * values.
 */
#include "outside/regaccess/reg_access.h"

#include <gtest/gtest.h>

using veltrane::kHiveLocalMachine;
using veltrane::RegAccess;

namespace {

const std::wstring kKey = L"SOFTWARE\\Veltrane\\RegAccessTest";

class RegAccessTest : public ::testing::Test {
protected:
    void SetUp() override { reg.DeleteKey(kHiveLocalMachine, kKey); }
    void TearDown() override { reg.DeleteKey(kHiveLocalMachine, kKey); }
    RegAccess reg;
};

TEST_F(RegAccessTest, WritesAndReadsBackLongsAndTexts) {
    EXPECT_TRUE(reg.WriteLong(kHiveLocalMachine, kKey, L"Number", -7));
    // The empty name addresses the key's default value.
    EXPECT_TRUE(reg.WriteText(kHiveLocalMachine, kKey, L"", L"Veltrane_Configs v1"));
    EXPECT_EQ(reg.ReadLong(kHiveLocalMachine, kKey, L"Number"), -7);
    EXPECT_EQ(reg.ReadText(kHiveLocalMachine, kKey, L""), L"Veltrane_Configs v1");
}

TEST_F(RegAccessTest, MissingOrMistypedValuesAreNotFound) {
    EXPECT_FALSE(reg.ReadLong(kHiveLocalMachine, kKey, L"Number"));
    reg.WriteText(kHiveLocalMachine, kKey, L"Number", L"12");
    EXPECT_FALSE(reg.ReadLong(kHiveLocalMachine, kKey, L"Number"));
    reg.WriteLong(kHiveLocalMachine, kKey, L"Text", 12);
    EXPECT_FALSE(reg.ReadText(kHiveLocalMachine, kKey, L"Text"));
}

TEST_F(RegAccessTest, DeletingWhatIsMissingIsNoError) {
    EXPECT_TRUE(reg.DeleteValue(kHiveLocalMachine, kKey, L"Nothing"));
    EXPECT_TRUE(reg.DeleteKey(kHiveLocalMachine, kKey));
    // The subkey makes DeleteKey face a key with children; the last read shows the child went too.
    reg.WriteLong(kHiveLocalMachine, kKey + L"\\Sub", L"V", 1);
    EXPECT_TRUE(reg.DeleteKey(kHiveLocalMachine, kKey));
    EXPECT_FALSE(reg.ReadLong(kHiveLocalMachine, kKey + L"\\Sub", L"V"));
}

}  // namespace

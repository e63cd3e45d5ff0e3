/*
 * Checks the rules that turn stored or missing settings into usable values: number parsing, the
 * first language, the settings marker, the start screen and the first-run defaults. The tests call
 * the functions directly with values, so they need no settings store and no order among
 * themselves.
 */
#include "suite/config/settings.h"

#include <gtest/gtest.h>

using namespace veltrane::app;

namespace {

// Parsing stops at the ends of int32_t: 2147483647 is read, one more is refused and does not wrap.
// Blanks around the number and a sign are accepted, a sign alone is not. The value is compared
// only after a success.
TEST(SettingsRules, WholeNumbersOfTheVersionRows) {
    const struct {
        const wchar_t* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {L"210", true, 210},       {L" 57 ", true, 57},          {L"-4", true, -4},
        {L"+9", true, 9},          {L"2147483647", true, 2147483647}, {L"-2147483648", true, INT32_MIN},
        {L"2147483648", false, 0}, {L"", false, 0},              {L"  ", false, 0},
        {L"-", false, 0},          {L"2.1", false, 0},           {L"12a", false, 0},
        {L"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(ParseWholeNumber(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(SettingsRules, FirstRunLanguageFromTheInstallerHint) {
    const struct {
        std::optional<int32_t> hint;
        int32_t language;
    } cases[] = {{1, 1}, {3, 3}, {4, 4}, {0, 2}, {5, 2}, {-3, 2}, {std::nullopt, 2}};
    // A null pointer stands for a missing hint, which gives language 2, the same as the hints 0, 5
    // and -3.
    for (const auto& c : cases) EXPECT_EQ(FirstRunLanguage(c.hint ? &*c.hint : nullptr), c.language);
}

TEST(SettingsRules, MarkerAndStartScreen) {
    const std::wstring exact = L"Veltrane_Configs", longer = L"Veltrane_Configs 2", lower = L"veltrane_configs";
    EXPECT_TRUE(HasSettingsMarker(&exact));
    // Text after the marker does no harm, but the case of its letters counts.
    EXPECT_TRUE(HasSettingsMarker(&longer));
    EXPECT_FALSE(HasSettingsMarker(&lower));
    EXPECT_FALSE(HasSettingsMarker(nullptr));
    EXPECT_EQ(StartScreen(14), 10);
    EXPECT_EQ(StartScreen(-3), 0);
    EXPECT_EQ(StartScreen(7), 7);
    // Being in range is not enough: 2 and 3 lead to screen 10 although 1 and 4 on either side are
    // kept.
    EXPECT_EQ(StartScreen(2), 10);
    EXPECT_EQ(StartScreen(3), 10);
    EXPECT_EQ(StartScreen(1), 1);
    EXPECT_EQ(StartScreen(4), 4);
}

TEST(SettingsRules, FirstRunDefaults) {
    const Settings s = FirstRunDefaults(3);
    EXPECT_EQ(s.CfgLanguage, 3);
    EXPECT_EQ(s.CfgWindowWidth, 900);
    EXPECT_EQ(s.CfgWindowHeight, 600);
    // A single blank is what SplitList reads as a list without entries.
    EXPECT_EQ(s.CfgScanPrioLoc, L" ");
    EXPECT_EQ(s.CfgAppSounds + s.CfgAppEffects + s.CfgPushMsgs + s.CfgHTIProgram, 4);
    EXPECT_EQ(s.CfgRTProtection + s.CfgScanAutoClean + s.CfgScanQuarantine + s.CfgUpdateMode + s.CfgFullScanRun +
                  s.CfgWarningMsgs + s.CfgAdBlocker + s.CfgParentalControl + s.CfgScanPowerScan + s.CfgAppAutoLaunch,
              0);
}

}  // namespace

// The button's window-free rules: access keys and the looks' defaults.
#include "libs/button/button_look.h"
#include "libs/button/button_rules.h"
#include "libs/button/colour_math.h"

#include <gtest/gtest.h>

namespace {

using namespace orbrin;

TEST(AccessKeyTest, TheFirstSingleAmpersandMarksTheKey) {
    struct Case {
        const wchar_t* caption;
        std::optional<wchar_t> key;
    } cases[] = {
        {L"&Open", L'o'},
        {L"Sc&an now", L'a'},
        {L"&&", std::nullopt},            // one escaped ampersand only
        {L"Save && &Exit", L'e'},         // an escaped pair, then the key
        {L"A && B", std::nullopt},        // only an escaped pair
        {L"Cancel&", std::nullopt},       // the first "&" at the end
        {L"&", std::nullopt},             // at most one character
        {L"", std::nullopt},
        {L"x&&y&&z", std::nullopt},       // the next "&" is escaped too
        {L"&&x&", std::nullopt},          // the next "&" at the end
        {L"No key", std::nullopt},
        {L"&\x00C4rger", L'\x00E4'},      // lower case beyond ASCII
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccessKeyOf(c.caption), c.key) << "caption \"" << testing::PrintToString(std::wstring(c.caption)) << "\"";
    }
}

TEST(StyleDefaultsTest, EachLookHasItsColoursAndFocusRectangle) {
    struct Case {
        LONG style;
        std::optional<OLE_COLOR> back;
        OLE_COLOR fore;
        bool focusRect;
    } cases[] = {
        {eStandard, 0x8000000F, 0x80000012, true},
        {eFlat, 0x8000000F, 0x80000012, true},
        {eClassicGradient, 0xE7EBEC, 0x80000012, false},
        {eSoftToolbar, 0xECF1F1, 0x80000012, false},
        {eGlassBlue, LightenBy(0xD4D4D4, 0.06f), 0x80000012, false},
        {eShadowOffset, 0xAA6D00, 0xFFFFFF, false},
        {eSplitGradient, 0xE1D6D5, 0x80000012, true},
        {eRibbonOrange, 0xFFD1AD, 0x80000012, false},
        {eGelButton, 0xFFD1AD, 0x80000012, false},
        {eBlueToolbar, 0x8000000F, 0x80000012, false},
        {eFlatBlueToolbar, 0x8000000F, 0x80000012, false},
        {e3DHover, 0x8000000F, 0x80000012, false},
        {eFlatHover, 0x8000000F, 0x80000012, false},
        {eVector, std::nullopt, 0x80000012, false},
        {ePlastic, std::nullopt, 0x80000012, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const StyleDefaults d = StyleDefaultsOf(c.style);
        EXPECT_EQ(d.backColor, c.back);
        EXPECT_EQ(d.foreColor, c.fore);
        EXPECT_EQ(d.showFocusRect, c.focusRect);
    }
    EXPECT_EQ(LightenBy(0xD4D4D4, 0.06f), RGB(227, 227, 227));  // 212 + 15.3
}

}  // namespace

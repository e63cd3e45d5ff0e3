// The dialogs' rectangle rule on the one text routine, on a plain form:
// with xOffset 0 every text pixel lies within x 10 .. W - 20 (xOffset + 10
// .. W - 2 x (xOffset + 10) for any other), every text sets its font, the
// top is top + addition, and a wrapped text whose words break into more lines than
// the width estimate still shows its last line (the reported bottom stays
// the estimate).
#include "libs/forms/form.h"
#include "libs/forms/form_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PlainForm final : public forms::Form {
protected:
    const wchar_t* ClassName() const override { return L"VeltraneDialogTextForm"; }
};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr LONG kWrapped = 0x40015;  // centred, word break, word ellipsis

class DialogTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(form.Load(L"Text", 450, 300, forms::FormOptions{WS_POPUP, 0, nullptr, POINT{0, 0}}));
        form.SetBackColor(RGB(255, 255, 255));
        form.Cls();
    }
    void TearDown() override {
        form.Unload();
        CoUninitialize();
    }
    // The rows and columns holding ink.
    RECT Ink() const {
        RECT ink{form.ScaleWidth(), form.ScaleHeight(), -1, -1};
        const forms::BackBuffer& s = form.Surface();
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x)
                if (s.PixelAt(x, y) != kWhite) {
                    ink.left = std::min<LONG>(ink.left, x);
                    ink.right = std::max<LONG>(ink.right, x);
                    ink.top = std::min<LONG>(ink.top, y);
                    ink.bottom = std::max<LONG>(ink.bottom, y);
                }
        return ink;
    }
    LONG Paint(const std::wstring& text, LONG flags, LONG xOffset = 0, LONG size = 12) {
        return forms::PaintFormText({form}, forms::TextRectRule::Dialog, {text, L"Arial", size, 0, xOffset, 80, 10},
                                    flags);
    }
    PlainForm form;
};

TEST_F(DialogTextTest, EveryLineOfAWrappedTextIsDrawnBetweenTenAndWidthLessTwenty) {
    // Words a little wider than half the rectangle: one word a line, where
    // the estimate from the whole width counts little more than half as many.
    Paint(L"m", kWrapped);
    const int available = form.ScaleWidth() - 20 - 10;
    std::wstring word;
    while (form.TextWidth(word) < available * 0.55) word += L'm';
    std::wstring text;
    for (int i = 0; i < 5; ++i) text += (i ? L" " : L"") + word;
    form.Cls();
    LONG flags = kWrapped;
    const LONG bottom = Paint(text, flags);
    const int lineHeight = form.TextHeight(text);
    const int estimatedLines = form.TextWidth(text) / available + 1;
    ASSERT_LT(estimatedLines, 5);
    EXPECT_EQ(bottom, 90 + estimatedLines * lineHeight);
    const RECT ink = Ink();
    EXPECT_GE(ink.left, 10);
    EXPECT_LT(ink.right, form.ScaleWidth() - 20);
    EXPECT_GE(ink.top, 90);
    // All five lines are there: ink well below the estimated bottom.
    EXPECT_GT(ink.bottom, bottom + lineHeight / 2);
    EXPECT_LE(ink.bottom, 90 + 5 * lineHeight);
}

TEST_F(DialogTextTest, ASingleLineTextIsCutOnOneLine) {
    LONG flags = 0x40025;
    const std::wstring title(120, L'W');
    const LONG bottom = Paint(title, flags);
    EXPECT_EQ(bottom, 90 + form.TextHeight(title));
    const RECT ink = Ink();
    EXPECT_GE(ink.left, 10);
    EXPECT_LT(ink.right, form.ScaleWidth() - 20);
    EXPECT_GT(ink.right, form.ScaleWidth() - 60);
    EXPECT_LT(ink.bottom, bottom);
}

TEST_F(DialogTextTest, EveryXOffsetSetsTheFontAndMovesTheMargins) {
    for (LONG xOffset : {0, 5, 20}) {
        SCOPED_TRACE(xOffset);
        form.Cls();
        Paint(L"x", 0x40025, 0, 30);  // a large font left from an earlier text
        form.Cls();
        LONG flags = 0x40025;
        const std::wstring title(120, L'W');
        const LONG bottom = Paint(title, flags, xOffset, 12);
        EXPECT_EQ(bottom, 90 + form.TextHeight(title));
        EXPECT_LT(form.TextHeight(title), 30) << "the 12-point font is set";
        const RECT ink = Ink();
        EXPECT_GE(ink.left, xOffset + 10);
        EXPECT_LT(ink.right, form.ScaleWidth() - 2 * (xOffset + 10));
    }
}

}  // namespace

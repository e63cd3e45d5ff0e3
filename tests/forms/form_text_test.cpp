// The text routine on a real window: the target chosen by the 0x80 bit (and
// the bit cleared in the caller's flags), the font and colour it sets, the
// text drawn inside the rectangle, and the bottom it reports.
#include "libs/forms/font_object.h"
#include "libs/forms/form.h"
#include "libs/forms/form_text.h"
#include "libs/forms/picture_box.h"

#include <gtest/gtest.h>

#include <olectl.h>

namespace {

// The size a font object of this face and size reports (the platform may
// give back the size of the font it made).
LONGLONG SizeOf(const wchar_t* asked, double points) {
    comkit::ComPtr<IFont> font;
    if (FAILED(forms::MakeFont(asked, points)->QueryInterface(IID_IFont, reinterpret_cast<void**>(font.Put()))))
        return -1;
    CY size{};
    if (FAILED(font->get_Size(&size))) return -1;
    return size.int64;
}

class PlainForm final : public forms::Form {
protected:
    const wchar_t* ClassName() const override { return L"VeltraneTestTextForm"; }
};

constexpr uint32_t kWhite = 0xFFFFFF;

// The face name a font object of this name reports.
std::wstring FaceOf(const wchar_t* asked) {
    comkit::ComPtr<IFont> font;
    if (FAILED(forms::MakeFont(asked, 12)->QueryInterface(IID_IFont, reinterpret_cast<void**>(font.Put())))) return {};
    BSTR name = nullptr;
    if (FAILED(font->get_Name(&name))) return {};
    std::wstring text = name ? name : L"";
    SysFreeString(name);
    return text;
}

class FormTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(form.Load(L"Text", 600, 400, forms::FormOptions{WS_POPUP, 0, nullptr, POINT{0, 0}}));
        form.SetBackColor(RGB(255, 255, 255));
        ASSERT_TRUE(box.Create(form.Window(), L"PicHead", RECT{4, 83, 304, 283}));
        box.SetBackColor(RGB(255, 255, 255));
        box.Cls();
    }
    void TearDown() override {
        form.Unload();
        CoUninitialize();
    }
    // Pixels of a surface that are not the white background, inside an area.
    static int Inked(const forms::BackBuffer& surface, const RECT& area) {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) count += surface.PixelAt(x, y) != kWhite;
        return count;
    }
    static bool HasColour(const forms::BackBuffer& surface, uint32_t rgb) {
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x)
                if (surface.PixelAt(x, y) == rgb) return true;
        return false;
    }
    PlainForm form;
    forms::PictureBox box;
};

TEST_F(FormTextTest, TheContentBoxBitChoosesTheBoxAndIsClearedInTheCallersFlags) {
    LONG flags = 0x400a4;
    const LONG bottom = forms::PaintFormText({form, &box}, forms::TextRectRule::MainWindow,
                                             {L"Content box text", L"Arial", 14, RGB(0, 0, 255), 1, 20, 30}, flags);
    EXPECT_EQ(flags, 0x40024);
    EXPECT_EQ(bottom, 20 + box.TextHeight(L"Content box text"));
    EXPECT_GT(Inked(box.Surface(), RECT{30, 20, 290, bottom}), 20);
    EXPECT_EQ(Inked(box.Surface(), RECT{0, 0, 30, 200}), 0) << "nothing left of x";
    EXPECT_EQ(Inked(form.Surface(), RECT{0, 0, 600, 400}), 0) << "nothing on the form";
    EXPECT_TRUE(HasColour(box.Surface(), 0x0000FF)) << "drawn in the given colour";

    flags = 0x40024;
    forms::PaintFormText({form, &box}, forms::TextRectRule::MainWindow,
                         {L"Form text", L"Arial", 14, RGB(0, 0, 0), 1, 300, 30}, flags);
    EXPECT_EQ(flags, 0x40024);
    EXPECT_GT(Inked(form.Surface(), RECT{30, 300, 590, 340}), 20);
}

TEST_F(FormTextTest, SetsTheTargetsFontNameAndSizeButKeepsItsWeight) {
    form.SetFont(forms::MakeFont(L"Segoe UI", 8, true));
    ASSERT_NE(FaceOf(L"Segoe UI"), FaceOf(L"Calibri")) << "two faces the test can tell apart";
    LONG flags = 0x24;
    forms::PaintFormText({form, &box}, forms::TextRectRule::MainWindow,
                         {L"Title", L"Calibri", 12, 0, 1, 0, 10}, flags);
    comkit::ComPtr<IFont> font;
    ASSERT_HRESULT_SUCCEEDED(form.Font()->QueryInterface(IID_IFont, reinterpret_cast<void**>(font.Put())));
    BSTR name = nullptr;
    ASSERT_HRESULT_SUCCEEDED(font->get_Name(&name));
    // The name as the platform gives it back for that face (it may stand in another).
    EXPECT_STREQ(name, FaceOf(L"Calibri").c_str());
    SysFreeString(name);
    CY size{};
    ASSERT_HRESULT_SUCCEEDED(font->get_Size(&size));
    EXPECT_EQ(size.int64, SizeOf(L"Calibri", 12)) << "as a new 12-point font of that face reports it";
    BOOL bold = FALSE;
    ASSERT_HRESULT_SUCCEEDED(font->get_Bold(&bold));
    EXPECT_TRUE(bold);
    EXPECT_EQ(form.ForeColor(), 0u);

    // Anchor 5 draws in the font the caller left on the target.
    flags = 0x24;
    forms::PaintFormText({form, &box}, forms::TextRectRule::MainWindow, {L"Kept", L"Courier New", 9, 0, 5, 0, 10},
                         flags);
    ASSERT_HRESULT_SUCCEEDED(font->get_Name(&name));
    EXPECT_STREQ(name, FaceOf(L"Calibri").c_str());
    SysFreeString(name);
}

TEST_F(FormTextTest, AWrappedTextReportsWholeLinesAndStaysInItsRectangle) {
    const std::wstring text =
        L"A long description that is much wider than the narrow rectangle it is given, so it wraps.";
    box.SetFont(forms::MakeFont(L"Arial", 10));
    const int width = box.TextWidth(text);
    const int height = box.TextHeight(text);
    // Rectangle from x to the box's width - 10.
    const LONG x = box.ScaleWidth() - 10 - 120;
    LONG flags = 0x80 | 0x10;
    const LONG bottom = forms::PaintFormText({form, &box}, forms::TextRectRule::MainWindow,
                                             {text, L"Arial", 10, 0, 1, 5, x}, flags);
    EXPECT_EQ(bottom, 5 + (width / 120 + 1) * height);
    EXPECT_GT(Inked(box.Surface(), RECT{x, 5, x + 120, bottom}), 50);
    EXPECT_EQ(Inked(box.Surface(), RECT{0, 0, x, box.ScaleHeight()}), 0);
    EXPECT_EQ(Inked(box.Surface(), RECT{x + 121, 0, box.ScaleWidth(), box.ScaleHeight()}), 0);

    // No positive width: one line, no division.
    flags = 0x90;
    EXPECT_EQ(forms::PaintFormText({form, &box}, forms::TextRectRule::MainWindow,
                                   {text, L"Arial", 10, 0, 1, 5, box.ScaleWidth()}, flags),
              5 + height);
}

TEST_F(FormTextTest, TheDialogRuleCentresOnTheFormWhateverTheFlags) {
    LONG flags = 0x24;  // left-aligned, one line: the dialog rule still uses the centred rectangle
    const LONG bottom = forms::PaintFormText({form, nullptr}, forms::TextRectRule::Dialog,
                                             {L"Dialog", L"Arial", 12, 0, 30, 10, 5}, flags);
    EXPECT_EQ(bottom, 15 + form.TextHeight(L"Dialog"));
    EXPECT_GT(Inked(form.Surface(), RECT{40, 15, 520, bottom}), 10);
    EXPECT_EQ(Inked(form.Surface(), RECT{0, 0, 40, 400}), 0);
    // A 0x80 text of a window without a content box goes on the window.
    flags = 0x80 | 0x24;
    forms::PaintFormText({form, nullptr}, forms::TextRectRule::Dialog, {L"Also here", L"Arial", 12, 0, 30, 100, 0},
                         flags);
    EXPECT_EQ(flags, 0x24);
    EXPECT_GT(Inked(form.Surface(), RECT{40, 100, 520, 130}), 10);
}

}  // namespace

// BtnCob's own surface read back through WM_PRINTCLIENT: the soft toolbar
// look against the image its rules give, the window region on the real
// window, the default look following the form's default button, pictures
// kept in the property bag as objects.
#include "tests/button/btncob_fixture.h"
#include "tests/button/expected_image.h"

#include "libs/button/colour_math.h"
#include "libs/forms/property_bag.h"
#include "libs/win32/scoped_handles.h"

#include <olectl.h>

using namespace veltrane::testing;

namespace {

constexpr int kW = 100, kH = 30;
constexpr COLORREF kSoft = RGB(241, 241, 236);

COLORREF Soft(float amount) {
    return orbrin::LightenBy(kSoft, amount);
}

// Every pixel of the control's surface but the four corners the region cuts.
std::string SurfaceDifferences(HWND window, const ExpectedImage& expected) {
    DibSurface surface(kW, kH, 0);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc()), PRF_CLIENT);
    return Differences(surface, expected, {{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}});
}

TEST_F(BtnCobTest, TheSoftToolbarSurfaceMatchesItsRules) {
    Put(L"ButtonStyle", comkit::LongValue(3));
    PutText(L"Caption", L"");
    EXPECT_EQ(SurfaceDifferences(Window(), ExpectedImage(kW, kH, kSoft)), "");

    // The region of the real window: the corners are cut.
    veltrane::win32::ScopedGdiObject region(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetWindowRgn(Window(), static_cast<HRGN>(region.get())), ERROR);
    EXPECT_FALSE(PtInRegion(static_cast<HRGN>(region.get()), 0, 0));
    EXPECT_FALSE(PtInRegion(static_cast<HRGN>(region.get()), kW - 1, kH - 1));
    EXPECT_TRUE(PtInRegion(static_cast<HRGN>(region.get()), 1, 1));

    // Pressed with the mouse over it.
    RECT formRect{};
    GetWindowRect(form.Window(), &formRect);
    SetCursorPos(formRect.right + 50, formRect.bottom + 50);
    Send(WM_MOUSEMOVE);
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    ExpectedImage down(kW, kH, Soft(-0.05f));
    down.Row(1, 1, kW - 2, Soft(-0.12f));
    down.Row(2, 1, kW - 2, Soft(-0.08f));
    down.Row(kH - 2, 1, kW - 2, Soft(-0.01f));
    down.Row(kH - 1, 1, kW - 2, Soft(-0.02f));
    down.Frame(0, 0, kW, kH, Soft(-0.3f));
    down.CornerDots(Soft(-0.1f));
    EXPECT_EQ(SurfaceDifferences(Window(), down), "");
    ReleaseCapture();
}

TEST_F(BtnCobTest, TheDefaultLookFollowsTheFormsDefaultButton) {
    PutText(L"Caption", L"");
    const auto rightEdge = [&] { return WindowPixels(Window()).At(kW - 1, 10); };
    EXPECT_NE(rightEdge(), 0u);
    form.SetDefaultButton(button);  // no property set: the ambient-change notice redraws
    EXPECT_EQ(rightEdge(), 0u);     // the black frame of the default button
    form.SetDefaultButton(nullptr);
    EXPECT_NE(rightEdge(), 0u);
}

comkit::ComPtr<IPictureDisp> IconPicture() {
    PICTDESC description{};
    description.cbSizeofstruct = sizeof(description);
    description.picType = PICTYPE_ICON;
    description.icon.hicon = LoadIconW(nullptr, IDI_WARNING);
    comkit::ComPtr<IPictureDisp> picture;
    OleCreatePictureIndirect(&description, IID_IPictureDisp, FALSE, picture.PutVoid());
    return picture;
}

TEST_F(BtnCobTest, PicturesAreKeptInTheBagAsObjects) {
    const comkit::ComPtr<IPictureDisp> icon = IconPicture();
    ASSERT_TRUE(icon);
    ASSERT_HRESULT_SUCCEEDED(button->PutRef(L"Picture", icon.Get()));
    ASSERT_HRESULT_SUCCEEDED(button->PutRef(L"MouseIcon", icon.Get()));
    EXPECT_EQ(GetLong(L"MousePointer"), 99);  // a mouse icon makes the pointer custom
    comkit::ComPtr<forms::PropertyBag> bag = forms::PropertyBag::Make();
    ASSERT_TRUE(button->Save(*bag.Get()));
    EXPECT_TRUE(bag->Has(L"Picture"));
    EXPECT_TRUE(bag->Has(L"MouseIcon"));
    forms::HostedControl* copy = Add(L"Copy", 0, 20, 60, 100, 40, bag.Get());
    ASSERT_NE(copy, nullptr);
    comkit::Variant picture = Get(L"Picture", copy);
    ASSERT_EQ(picture.get().vt, VT_DISPATCH);
    comkit::ComPtr<IPictureDisp> same;
    picture.get().pdispVal->QueryInterface(IID_IPictureDisp, same.PutVoid());
    EXPECT_EQ(same.Get(), icon.Get());
    EXPECT_EQ(GetLong(L"MousePointer", copy), 99);

    // No picture: nothing stored, and the copy reads none.
    ASSERT_HRESULT_SUCCEEDED(button->PutRef(L"Picture", nullptr));
    comkit::ComPtr<forms::PropertyBag> without = forms::PropertyBag::Make();
    ASSERT_TRUE(button->Save(*without.Get()));
    EXPECT_FALSE(without->Has(L"Picture"));
}

TEST_F(BtnCobTest, TheShadowLookFollowsTheFormsBackColour) {
    Put(L"ButtonStyle", comkit::LongValue(5));  // eShadowOffset stands on the form's colour
    form.SetBackColor(RGB(12, 34, 56));         // only the ambient-change notice redraws
    EXPECT_EQ(WindowPixels(Window()).At(kW - 1, 0), Rgb(12, 34, 56));
    form.SetBackColor(RGB(200, 100, 50));
    EXPECT_EQ(WindowPixels(Window()).At(kW - 1, 0), Rgb(200, 100, 50));
}

}  // namespace

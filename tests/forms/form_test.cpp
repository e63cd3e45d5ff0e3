// The form layer: the order of the form events, cancelling an unload,
// the persistent surface, timers, modal showing, the message pump, twips,
// and the property bag that carries controls' stored properties.
#include "libs/forms/form.h"

#include "libs/forms/font_object.h"
#include "libs/win32/message_pump.h"
#include "libs/forms/property_bag.h"
#include "libs/forms/twips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ComApartment {
public:
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
};

class RecordingForm final : public forms::Form {
public:
    std::vector<std::wstring> log;
    bool refuseUnload = false;

protected:
    const wchar_t* ClassName() const override { return L"VeltraneTestRecordingForm"; }
    void OnLoad() override { log.push_back(L"Load"); }
    void OnActivate() override { log.push_back(L"Activate"); }
    void OnResize() override { log.push_back(L"Resize"); }
    bool OnQueryUnload(forms::UnloadMode mode) override {
        log.push_back(L"QueryUnload" + std::to_wstring(static_cast<int>(mode)));
        return refuseUnload;
    }
    void OnUnload() override { log.push_back(L"Unload"); }
};

bool Contains(const std::vector<std::wstring>& log, const std::wstring& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

class FormTest : public ::testing::Test {
protected:
    ComApartment apartment;
};

}  // namespace

TEST_F(FormTest, EventsArriveInTheirOrder) {
    RecordingForm form;
    ASSERT_TRUE(form.Load(L"Events", 300, 200));
    ASSERT_FALSE(form.log.empty());
    EXPECT_EQ(form.log.back(), L"Load");
    form.Show();
    SetForegroundWindow(form.Window());
    veltrane::win32::DoEvents();
    form.log.clear();
    SetWindowPos(form.Window(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(Contains(form.log, L"Resize"));
    form.log.clear();
    EXPECT_TRUE(form.Unload());
    EXPECT_EQ(form.log, (std::vector<std::wstring>{L"QueryUnload1", L"Unload"}));
    EXPECT_FALSE(form.Loaded());
}

TEST_F(FormTest, QueryUnloadCanRefuse) {
    RecordingForm form;
    ASSERT_TRUE(form.Load(L"Refuses", 300, 200));
    form.refuseUnload = true;
    EXPECT_FALSE(form.Unload());
    // Closing from the window's menu asks too, with its own reason.
    SendMessageW(form.Window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(form.Loaded());
    EXPECT_TRUE(Contains(form.log, L"QueryUnload0"));
    EXPECT_FALSE(Contains(form.log, L"Unload"));
    form.refuseUnload = false;
    SendMessageW(form.Window(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(form.Loaded());
    EXPECT_TRUE(Contains(form.log, L"Unload"));
}

TEST_F(FormTest, SurfaceKeepsWhatWasDrawnAndClearsToTheBackColour) {
    RecordingForm form;
    ASSERT_TRUE(form.Load(L"Surface", 120, 80));
    form.SetBackColor(RGB(10, 20, 30));
    EXPECT_EQ(form.Surface().PixelAt(60, 40), 0x0A141Eu);
    RECT square{5, 5, 15, 15};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(form.Dc(), &square, red);
    DeleteObject(red);
    // Growing the window keeps the drawing; the new part is there to draw on.
    SetWindowPos(form.Window(), nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(form.Surface().PixelAt(10, 10), 0xFF0000u);
    EXPECT_GE(form.Surface().Width(), 200);
    form.Cls();
    EXPECT_EQ(form.Surface().PixelAt(10, 10), 0x0A141Eu);
}

TEST_F(FormTest, TimersTickUntilKilled) {
    RecordingForm form;
    ASSERT_TRUE(form.Load(L"Timers", 100, 100));
    int ticks = 0;
    ASSERT_TRUE(form.SetTimer(7, 10, [&] {
        if (++ticks == 3) form.KillTimer(7);
    }));
    EXPECT_TRUE(veltrane::win32::WaitUntil([&] { return ticks >= 3; }, 5000));
    veltrane::win32::WaitWithMessages(60);
    EXPECT_EQ(ticks, 3);
}

TEST_F(FormTest, ModalShowDisablesTheOwnerUntilTheFormGoes) {
    RecordingForm owner, dialog;
    ASSERT_TRUE(owner.Load(L"Owner", 200, 200));
    ASSERT_TRUE(dialog.Load(L"Dialog", 100, 100));
    owner.Show();
    bool ownerDisabledMeanwhile = false;
    dialog.SetTimer(1, 20, [&] {
        ownerDisabledMeanwhile = !IsWindowEnabled(owner.Window());
        dialog.Unload();
    });
    dialog.ShowModal(owner.Window());
    EXPECT_TRUE(ownerDisabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(owner.Window()));
    EXPECT_FALSE(dialog.Loaded());
}

TEST_F(FormTest, WaitKeepsMessagesFlowingAndStopsAtQuit) {
    RecordingForm form;
    ASSERT_TRUE(form.Load(L"Pump", 100, 100));
    bool posted = false;
    PostMessageW(form.Window(), WM_NULL, 0, 0);
    form.SetTimer(2, 5, [&] {
        posted = true;
        form.KillTimer(2);
    });
    EXPECT_TRUE(veltrane::win32::WaitWithMessages(100));
    EXPECT_TRUE(posted);
    PostQuitMessage(3);
    EXPECT_FALSE(veltrane::win32::WaitWithMessages(1000));
    // The quit is put back for the loop that owns it.
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(FormTest, TwipsAndPixelsAtTheScreensResolution) {
    const float perPixel = forms::TwipsPerPixelX();
    EXPECT_FLOAT_EQ(perPixel, 15.0f) << "the test display runs at 96 dots per inch";
    EXPECT_EQ(forms::PixelsToTwipsX(100), 1500);
    EXPECT_EQ(forms::TwipsToPixelsY(1500), 100);
    EXPECT_EQ(forms::TwipsToPixelsX(7), 0);   // 0.47 pixels
    EXPECT_EQ(forms::TwipsToPixelsX(8), 1);   // 0.53 pixels
    EXPECT_EQ(forms::RoundHalfEven(2.5), 2);  // halves to even
    EXPECT_EQ(forms::RoundHalfEven(3.5), 4);
}

TEST_F(FormTest, TextExtentGrowsWithTheText) {
    RecordingForm form;
    ASSERT_TRUE(form.Load(L"Text", 100, 100));
    form.SetFont(forms::MakeFont(L"Tahoma", 10));
    EXPECT_GT(form.TextWidth(L"WWWW"), form.TextWidth(L"WW"));
    EXPECT_GT(form.TextHeight(L""), 8);
}

TEST(PropertyBag, KeysIgnoreCaseAndAbsentKeysFail) {
    auto bag = forms::PropertyBag::Make();
    VARIANT number;
    number.vt = VT_I4;
    number.lVal = 42;
    ASSERT_HRESULT_SUCCEEDED(bag->Write(L"DefaultSize", &number));
    number.lVal = 43;
    ASSERT_HRESULT_SUCCEEDED(bag->Write(L"DEFAULTSIZE", &number));  // the same key
    EXPECT_EQ(bag->Count(), 1u);
    VARIANT read;
    VariantInit(&read);
    read.vt = VT_BSTR;  // asks for text: converted
    ASSERT_HRESULT_SUCCEEDED(bag->Read(L"defaultsize", &read, nullptr));
    EXPECT_EQ(std::wstring(read.bstrVal), L"43");
    VariantClear(&read);
    EXPECT_EQ(bag->Read(L"Caption", &read, nullptr), E_INVALIDARG);
}

TEST(PropertyBag, StoredFontIsACopy) {
    ComApartment apartment;
    auto bag = forms::PropertyBag::Make();
    auto font = forms::MakeFont(L"Tahoma", 12, true);
    VARIANT value;
    value.vt = VT_DISPATCH;
    value.pdispVal = font.Get();
    ASSERT_HRESULT_SUCCEEDED(bag->Write(L"Font", &value));
    // Changing the original afterwards does not change what was stored.
    comkit::ComPtr<IFont> plain;
    font->QueryInterface(IID_IFont, plain.PutVoid());
    plain->put_Bold(FALSE);
    VARIANT read;
    VariantInit(&read);
    ASSERT_HRESULT_SUCCEEDED(bag->Read(L"font", &read, nullptr));
    ASSERT_EQ(read.vt, VT_DISPATCH);
    comkit::ComPtr<IFontDisp> stored;
    read.pdispVal->QueryInterface(IID_IFontDisp, stored.PutVoid());
    EXPECT_TRUE(forms::SameFont(stored.Get(), forms::MakeFont(L"Tahoma", 12, true).Get()));
    EXPECT_FALSE(forms::SameFont(stored.Get(), font.Get()));
    VariantClear(&read);
}

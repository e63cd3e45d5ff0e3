// The form layer: the order of the form events, cancelling an unload,
// the persistent surface, timers, modal showing, the message pump, twips,
// and the property bag that carries controls' stored properties.
#include "libs/forms/form.h"

#include "libs/forms/font_object.h"
#include "libs/win32/message_pump.h"
#include "libs/forms/property_bag.h"
#include "libs/forms/twips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Ties COM initialisation to an object's lifetime. As a fixture member it is built before a test
// body and destroyed after it, so the forms and fonts local to the test are released while COM is
// still available.
class ComApartment {
public:
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
};

// Logs its own events in the order they arrive. QueryUnload carries the reason as a number: the
// tests see 1 for a call to Unload and 0 for a closed window.
class RecordingForm final : public forms::Form {
public:
    std::vector<std::wstring> log;
    bool refuseUnload = false;

protected:
    const wchar_t* ClassName() const override { return L"VeltraneTestRecordingForm"; }
    void OnLoad() override { log.push_back(L"Load"); }
    void OnActivate() override { log.push_back(L"Activate"); }
    void OnResize() override { log.push_back(L"Resize"); }
    // Returning true refuses the unload and keeps the form loaded.
    bool OnQueryUnload(forms::UnloadMode mode) override {
        log.push_back(L"QueryUnload" + std::to_wstring(static_cast<int>(mode)));
        return refuseUnload;
    }
    void OnUnload() override { log.push_back(L"Unload"); }
};

// Compares whole entries, so looking for "Unload" does not match "QueryUnload0". It suits the
// places where other events may arrive in between.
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
    // Checks the last entry only: other events may come before Load, but nothing may follow it
    // until the form is shown.
    EXPECT_EQ(form.log.back(), L"Load");
    form.Show();
    SetForegroundWindow(form.Window());
    // Handles the messages that showing and activating left in the queue, so that they do not turn
    // up after the log is cleared.
    veltrane::win32::DoEvents();
    form.log.clear();
    // A size change is sent to the window directly, so Resize is in the log when the call returns
    // and no pumping is needed.
    SetWindowPos(form.Window(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(Contains(form.log, L"Resize"));
    form.log.clear();
    EXPECT_TRUE(form.Unload());
    // An exact comparison: the question comes first, then the unload, and nothing else.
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
    // The log was not cleared, so this covers both refused attempts, the call to Unload and the
    // close message.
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
    // The surface takes the new colour at once, without waiting for a paint message. RGB(10, 20,
    // 30) is 0x0A141E in the surface's red-first order.
    EXPECT_EQ(form.Surface().PixelAt(60, 40), 0x0A141Eu);
    RECT square{5, 5, 15, 15};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Fills pixels 5 to 14 in both directions, so the point (10, 10) checked below lies inside the
    // square.
    FillRect(form.Dc(), &square, red);
    DeleteObject(red);
    // Growing the window keeps the drawing; the new part is there to draw on.
    SetWindowPos(form.Window(), nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(form.Surface().PixelAt(10, 10), 0xFF0000u);
    // The window is 300 wide including its frame, so the drawing area is somewhat smaller; the
    // check asks for clearly more than the original 120.
    EXPECT_GE(form.Surface().Width(), 200);
    form.Cls();
    EXPECT_EQ(form.Surface().PixelAt(10, 10), 0x0A141Eu);
}

TEST_F(FormTest, TimersTickUntilKilled) {
    RecordingForm form;
    ASSERT_TRUE(form.Load(L"Timers", 100, 100));
    int ticks = 0;
    // The third tick kills the timer from inside its own handler, so the form must allow a timer
    // to be removed while its callback runs.
    ASSERT_TRUE(form.SetTimer(7, 10, [&] {
        if (++ticks == 3) form.KillTimer(7);
    }));
    EXPECT_TRUE(veltrane::win32::WaitUntil([&] { return ticks >= 3; }, 5000));
    // Six more periods pass, enough for a fourth tick to show if the timer were still alive.
    veltrane::win32::WaitWithMessages(60);
    EXPECT_EQ(ticks, 3);
}

TEST_F(FormTest, ModalShowDisablesTheOwnerUntilTheFormGoes) {
    RecordingForm owner, dialog;
    ASSERT_TRUE(owner.Load(L"Owner", 200, 200));
    ASSERT_TRUE(dialog.Load(L"Dialog", 100, 100));
    owner.Show();
    bool ownerDisabledMeanwhile = false;
    // Set before ShowModal, which does not return until the dialog is gone. The owner's state has
    // to be noted inside the modal loop, because afterwards the owner is enabled again; unloading
    // the dialog is what ends the loop.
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
    // True means the full time passed. The timer callback runs only if messages are handled during
    // the wait.
    EXPECT_TRUE(veltrane::win32::WaitWithMessages(100));
    EXPECT_TRUE(posted);
    PostQuitMessage(3);
    // False means a quit message arrived, which ends the wait instead of letting the whole second
    // pass.
    EXPECT_FALSE(veltrane::win32::WaitWithMessages(1000));
    // The quit is put back for the loop that owns it.
    MSG message;
    // The wait must not swallow the quit. The exit code 3 travels in wParam, so this also shows
    // that it was kept when the message was put back.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(FormTest, TwipsAndPixelsAtTheScreensResolution) {
    const float perPixel = forms::TwipsPerPixelX();
    // A twip is 1/1440 inch, so at 96 dots per inch a pixel is 1440 / 96 = 15 twips. The fixed
    // numbers below hold only at this resolution.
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
    // Ten points are about 13 pixels at 96 dots per inch, so even an empty string has a line
    // height above 8.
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
    // The second write replaced the first value instead of adding an entry, so the read below
    // gives 43 and not 42.
    EXPECT_EQ(bag->Count(), 1u);
    VARIANT read;
    VariantInit(&read);
    // The type set before the call is a request. The bag holds a long and has to hand back the
    // text "43", which the caller then owns and must free.
    read.vt = VT_BSTR;  // asks for text: converted
    ASSERT_HRESULT_SUCCEEDED(bag->Read(L"defaultsize", &read, nullptr));
    EXPECT_EQ(std::wstring(read.bstrVal), L"43");
    // Frees the string and sets the type back to empty, so the next read asks for no particular
    // type.
    VariantClear(&read);
    EXPECT_EQ(bag->Read(L"Caption", &read, nullptr), E_INVALIDARG);
}

TEST(PropertyBag, StoredFontIsACopy) {
    ComApartment apartment;
    auto bag = forms::PropertyBag::Make();
    auto font = forms::MakeFont(L"Tahoma", 12, true);
    VARIANT value;
    value.vt = VT_DISPATCH;
    // Borrows the pointer without adding a reference, so this variant must not be cleared: that
    // would release a reference still held by font.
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
    // The stored font still matches a fresh bold one and, below, no longer matches the changed
    // original. Together the two checks show that the bag stored a copy and not the shared object.
    EXPECT_TRUE(forms::SameFont(stored.Get(), forms::MakeFont(L"Tahoma", 12, true).Get()));
    EXPECT_FALSE(forms::SameFont(stored.Get(), font.Get()));
    // Unlike the variant used for writing, this one owns the reference it was given.
    VariantClear(&read);
}

namespace {

// Hears another form's events, as a window host does.
class Listener final : public forms::FormEvents {
public:
    std::vector<std::wstring> log;
    bool cancel = false;
    void FormLoad(forms::Form&) override { log.push_back(L"Load"); }
    void FormResize(forms::Form& form) override {
        // Asks the form for its state inside the event, so the new state must already be in place
        // when Resize is raised.
        log.push_back(form.State() == forms::WindowState::Minimized ? L"Resize(min)" : L"Resize");
    }
    void FormQueryUnload(forms::Form&, forms::UnloadMode, bool& cancelUnload) override {
        log.push_back(L"QueryUnload");
        // Keeps a refusal that is already set, so this listener can add a refusal but cannot take
        // one back.
        cancelUnload = cancelUnload || cancel;
    }
    void FormUnload(forms::Form&) override { log.push_back(L"Unload"); }
    void FormMouseDown(forms::Form&, const forms::MouseArgs& a) override {
        log.push_back(L"Down " + std::to_wstring(a.button) + L" " + std::to_wstring(static_cast<int>(a.x)) + L"," +
                      std::to_wstring(static_cast<int>(a.y)));
    }
    void FormMouseMove(forms::Form&, const forms::MouseArgs& a) override {
        log.push_back(L"Move " + std::to_wstring(a.button) + L" " + std::to_wstring(static_cast<int>(a.x)));
    }
    void FormMouseUp(forms::Form&, const forms::MouseArgs& a) override { log.push_back(L"Up " + std::to_wstring(a.button)); }
    void FormDblClick(forms::Form&) override { log.push_back(L"DblClick"); }
};

// A frameless window at a fixed place, so the window and client sizes are equal and positions can
// be compared exactly.
forms::FormOptions Popup(POINT at) {
    forms::FormOptions options;
    options.style = WS_POPUP;
    options.position = at;
    return options;
}

}  // namespace

TEST_F(FormTest, ListenersHearTheEventsAfterTheFormAndMayCancel) {
    RecordingForm form;
    Listener listener;
    // Added before Load, since the Load event would otherwise be missed.
    form.AddEventListener(listener);
    ASSERT_TRUE(form.Load(L"Heard", 200, 100, Popup({100, 100})));
    EXPECT_EQ(listener.log, (std::vector<std::wstring>{L"Load"}));
    form.Show();
    listener.log.clear();
    SendMessageW(form.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 34));
    SendMessageW(form.Window(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(15, 34));
    SendMessageW(form.Window(), WM_LBUTTONUP, 0, MAKELPARAM(15, 34));
    SendMessageW(form.Window(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(15, 34));
    SendMessageW(form.Window(), WM_LBUTTONUP, 0, MAKELPARAM(15, 34));
    // The double-click message gives two events, MouseDown at its position and then DblClick. The
    // release that follows raises MouseUp as usual.
    EXPECT_EQ(listener.log, (std::vector<std::wstring>{L"Down 1 12,34", L"Move 1 15", L"Up 1", L"Down 1 15,34",
                                                       L"DblClick", L"Up 1"}));
    listener.log.clear();
    listener.cancel = true;
    // The form itself allows the unload here, so the refusal comes from the listener alone.
    EXPECT_FALSE(form.Unload());
    EXPECT_EQ(form.log.back(), L"QueryUnload1");  // the form asked first
    listener.cancel = false;
    form.RemoveEventListener(listener);
    EXPECT_TRUE(form.Unload());
    // The one entry comes from the refused attempt; after its removal the listener heard nothing
    // of the unload that succeeded.
    EXPECT_EQ(listener.log, (std::vector<std::wstring>{L"QueryUnload"}));
}

TEST_F(FormTest, PlaceInTwipsStateEnabledAndCaption) {
    RecordingForm form;
    Listener listener;
    form.AddEventListener(listener);
    forms::FormOptions options = Popup({30, 40});
    options.exStyle = WS_EX_APPWINDOW;
    ASSERT_TRUE(form.Load(L"Placed", 200, 100, options));
    EXPECT_TRUE(GetWindowLongPtrW(form.Window(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    // The size of one pixel in twips, so the expected values follow the screen's resolution. At 15
    // twips per pixel, a left edge of 30 pixels is 450.
    const LONG twipsX = forms::PixelsToTwipsX(1), twipsY = forms::PixelsToTwipsY(1);
    EXPECT_EQ(form.Left(), 30 * twipsX);
    EXPECT_EQ(form.Top(), 40 * twipsY);
    EXPECT_EQ(form.Width(), 200 * twipsX);
    EXPECT_EQ(form.Height(), 100 * twipsY);
    form.Move(50 * twipsX, 60 * twipsY, 300 * twipsX, 120 * twipsY);
    RECT place{};
    GetWindowRect(form.Window(), &place);
    EXPECT_EQ(place.left, 50);
    EXPECT_EQ(place.top, 60);
    EXPECT_EQ(place.right - place.left, 300);
    form.Move(70 * twipsX, 80 * twipsY);  // position only
    GetWindowRect(form.Window(), &place);
    EXPECT_EQ(place.left, 70);
    // The height is still 120 from the first Move, so leaving out the size keeps it.
    EXPECT_EQ(place.bottom - place.top, 120);

    form.Show();
    listener.log.clear();
    form.SetState(forms::WindowState::Minimized);
    EXPECT_EQ(form.State(), forms::WindowState::Minimized);
    EXPECT_TRUE(Contains(listener.log, L"Resize(min)"));  // Resize comes when minimized too
    form.SetState(forms::WindowState::Normal);
    EXPECT_EQ(form.State(), forms::WindowState::Normal);

    form.SetEnabled(false);
    EXPECT_FALSE(form.Enabled());
    form.SetEnabled(true);
    EXPECT_TRUE(form.Enabled());
    form.SetCaption(L"Veltrane");
    EXPECT_EQ(form.Caption(), L"Veltrane");
    // The listener is declared after the form and so is destroyed first. The form is still loaded
    // here and must not be left with a reference to a dead listener when it goes.
    form.RemoveEventListener(listener);
}

TEST_F(FormTest, AnotherFormAsModalOwnerIsDisabledWhileShown) {
    RecordingForm owner;
    RecordingForm dialog;
    ASSERT_TRUE(owner.Load(L"Owner", 200, 100, Popup({10, 10})));
    ASSERT_TRUE(dialog.Load(L"Dialog", 100, 50, Popup({20, 20})));
    owner.Show();
    bool ownerDisabled = false;
    HWND ownerSeen = nullptr;
    dialog.SetTimer(1, 20, [&] {
        ownerDisabled = !owner.Enabled();
        // Read while the dialog is up, for its window no longer exists once ShowModal returns.
        ownerSeen = GetWindow(dialog.Window(), GW_OWNER);
        dialog.Unload();
    });
    dialog.ShowModal(owner);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(ownerSeen, owner.Window());
    EXPECT_TRUE(owner.Enabled());
}

TEST_F(FormTest, AFormDestroyedWithItsWindowLetsGoOfIt) {
    auto form = std::make_unique<RecordingForm>();
    ASSERT_TRUE(form->Load(L"Gone", 100, 50, Popup({10, 10})));
    HWND window = form->Window();
    // The window carries a pointer to its form, so the two lifetimes have to be kept in step.
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(form.get()));
    // Destroyed from outside: the form hears its last message and forgets it.
    DestroyWindow(window);
    EXPECT_FALSE(form->Loaded());
    // The window is already gone, so the form's destructor must cope with having none to destroy.
    form.reset();
    EXPECT_FALSE(IsWindow(window));
}

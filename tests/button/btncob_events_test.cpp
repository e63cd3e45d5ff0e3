// BtnCob on a test form: the events its input rules raise for the mouse,
// the keyboard, access keys, the real cursor entering and leaving under the
// X server, and the form's activation.
#include "tests/button/btncob_fixture.h"

#include "libs/forms/font_object.h"
#include "MultiBtnCtrl.h"
#include "libs/win32/message_pump.h"

#include <algorithm>

using namespace veltrane::testing;

namespace {

// The thread's keyboard state with Alt held (or not), as a real Alt key sets it.
class AltHeld {
public:
    AltHeld() {
        GetKeyboardState(saved_);
        BYTE held[256];
        std::copy(std::begin(saved_), std::end(saved_), held);
        held[VK_MENU] = 0x80;
        SetKeyboardState(held);
    }
    ~AltHeld() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256];
};

constexpr LPARAM kAltFlag = 0x20000000;

TEST_F(BtnCobTest, ALeftReleaseStrictlyInsideClicks) {
    struct Case {
        int x, y;
        int clicks;
    } cases[] = {{10, 10, 1}, {0, 10, 0}, {10, 0, 0}, {99, 29, 1}, {100, 10, 0}, {10, 30, 0}, {-5, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        form.events.clear();
        Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        Send(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<short>(c.x), static_cast<short>(c.y)));
        EXPECT_EQ(form.Count(kBtnClick), c.clicks);
        EXPECT_EQ(form.Count(kBtnMouseDown), 1);
        EXPECT_EQ(form.Count(kBtnMouseUp), 1);
    }
}

TEST_F(BtnCobTest, TheRightButtonRaisesMouseUpButNoMouseDownOrClick) {
    Send(WM_RBUTTONDOWN, MK_RBUTTON);
    Send(WM_RBUTTONUP);
    EXPECT_EQ(form.Count(kBtnMouseDown), 0);
    EXPECT_EQ(form.Count(kBtnClick), 0);
    ASSERT_EQ(form.Count(kBtnMouseUp), 1);
    EXPECT_EQ(form.events.back().arguments.at(0), 2);  // Button: right
}

TEST_F(BtnCobTest, ADoubleClickPressesAgainAndKeyPressIsNeverRaised) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    Send(WM_LBUTTONUP);
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON);
    Send(WM_LBUTTONUP);
    EXPECT_EQ(Ids(), (std::vector<DISPID>{kBtnMouseDown, kBtnClick, kBtnMouseUp, kBtnMouseDown, kBtnDblClick,
                                          kBtnClick, kBtnMouseUp}));
    // The right button's double click is no double click.
    form.events.clear();
    Send(WM_RBUTTONDOWN, MK_RBUTTON);
    Send(WM_RBUTTONUP);
    Send(WM_RBUTTONDBLCLK, MK_RBUTTON);
    Send(WM_RBUTTONUP);
    EXPECT_EQ(Ids(), (std::vector<DISPID>{kBtnMouseUp, kBtnMouseUp}));
    form.events.clear();
    Send(WM_CHAR, 'a');
    EXPECT_TRUE(form.events.empty());
}

TEST_F(BtnCobTest, AClickInToggleModeTurnsTheValue) {
    Put(L"CheckBoxMode", comkit::BoolValue(true));
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    Send(WM_LBUTTONUP);
    EXPECT_NE(GetLong(L"Value"), 0);
    SetFocus(Window());
    Send(WM_KEYDOWN, VK_SPACE);  // space turns it at once, the release clicks
    EXPECT_EQ(GetLong(L"Value"), 0);
    Send(WM_KEYUP, VK_SPACE);
    EXPECT_EQ(form.Count(kBtnClick), 2);
}

TEST_F(BtnCobTest, EnterClicksAndSpaceClicksOnItsRelease) {
    SetFocus(Window());
    Send(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(form.Count(kBtnClick), 1);
    EXPECT_EQ(form.Count(kBtnKeyDown), 1);
    form.events.clear();
    UseVectorLook();
    Send(WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(form.Count(kBtnClick), 0);
    EXPECT_EQ(Face(), Rgb(192, 192, 192));  // pressed while held
    EXPECT_EQ(GetCapture(), Window());
    Send(WM_KEYUP, VK_SPACE);
    EXPECT_EQ(form.Count(kBtnClick), 1);
    EXPECT_EQ(Ids(), (std::vector<DISPID>{kBtnKeyDown, kBtnClick, kBtnKeyUp}));
    EXPECT_EQ(Face(), AsRgb(kVectorFace));
    // KeyUp is raised for the space bar only.
    form.events.clear();
    Send(WM_KEYDOWN, 'A');
    Send(WM_KEYUP, 'A');
    EXPECT_EQ(Ids(), (std::vector<DISPID>{kBtnKeyDown}));
}

TEST_F(BtnCobTest, AltWithSpaceRaisesNoKeyDownButAltWithALetterDoes) {
    SetFocus(Window());
    {
        AltHeld alt;
        Send(WM_SYSKEYDOWN, VK_SPACE, kAltFlag);
        EXPECT_EQ(form.Count(kBtnKeyDown), 0);
        Send(WM_SYSKEYDOWN, 'X', kAltFlag);
    }
    ASSERT_EQ(form.Count(kBtnKeyDown), 1);
    EXPECT_EQ(form.events.back().arguments, (std::vector<double>{'X', 4}));
}

TEST_F(BtnCobTest, ArrowKeysMoveTheFocusAndStillRaiseKeyDown) {
    forms::HostedControl* second = Add(L"Cmd", 1, 20, 60, 100, 30);
    ASSERT_NE(second, nullptr);
    SetFocus(Window());
    Send(WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(GetFocus(), Window(second));
    EXPECT_EQ(form.Count(kBtnKeyDown), 1);
    SendMessageW(Window(second), WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(GetFocus(), Window());
}

TEST_F(BtnCobTest, TheAccessKeyAndTheDefaultAndCancelButtonsClick) {
    PutText(L"Caption", L"&Open");
    forms::HostedControl* other = Add(L"Cmd", 1, 20, 60, 100, 30);
    PutText(L"Caption", L"Save && &Exit", other);
    SetFocus(Window(other));
    // Alt+O from wherever the focus is reaches the button with that key.
    SendMessageW(Window(other), WM_SYSCHAR, 'o', kAltFlag);
    ASSERT_EQ(form.Count(kBtnClick), 1);
    EXPECT_EQ(form.events.back().index, 0);
    SendMessageW(Window(other), WM_SYSCHAR, 'E', kAltFlag);
    ASSERT_EQ(form.Count(kBtnClick), 2);
    EXPECT_EQ(form.events.back().index, 1);
    SendMessageW(Window(other), WM_SYSCHAR, 's', kAltFlag);  // "S" is no key: the escaped pair skips it
    EXPECT_EQ(form.Count(kBtnClick), 2);

    // Enter and Escape reach the default and the cancel button.
    form.SetDefaultButton(button);
    form.SetCancelButton(other);
    SetFocus(form.Window());
    form.events.clear();
    SendMessageW(form.Window(), WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(form.Window(), WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(form.Count(kBtnClick), 2);
    EXPECT_EQ(form.events[0].index, 0);
    EXPECT_EQ(form.events[1].index, 1);
    // Escape on a focused button reaches the cancel button too.
    SetFocus(Window());
    form.events.clear();
    Send(WM_KEYDOWN, VK_ESCAPE);
    ASSERT_EQ(form.Count(kBtnClick), 1);
    EXPECT_EQ(form.events.back().index, 1);
    EXPECT_EQ(form.Count(kBtnKeyDown), 1);
}

// The form decides on the button's answers (a refused key goes on to the
// system), so the host hands them back rather than dropping them.
TEST_F(BtnCobTest, TheHostPassesOnTheButtonsAnswersToKeysAndAmbientNotices) {
    EXPECT_EQ(button->PressAccessKey(VK_RETURN), S_OK);
    EXPECT_EQ(form.Count(kBtnClick), 1);
    EXPECT_EQ(button->NotifyAmbientChanged(L"DisplayAsDefault"), S_OK);
    EXPECT_EQ(button->NotifyAmbientChanged(L"BackColor"), S_OK);
}

TEST_F(BtnCobTest, AToggleButtonIgnoresEnterAndEscapeFromTheForm) {
    Put(L"CheckBoxMode", comkit::BoolValue(true));
    form.SetDefaultButton(button);
    SetFocus(form.Window());
    SendMessageW(form.Window(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(form.Count(kBtnClick), 0);
    EXPECT_EQ(GetLong(L"Value"), 0);
    PutText(L"Caption", L"&Toggle");
    SendMessageW(form.Window(), WM_SYSCHAR, 't', kAltFlag);
    EXPECT_EQ(form.Count(kBtnClick), 1);
    EXPECT_NE(GetLong(L"Value"), 0);
}

POINT CentreOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(BtnCobTest, TheRealCursorEntersAndLeaves) {
    UseVectorLook();
    RECT formRect{};
    GetWindowRect(form.Window(), &formRect);
    SetCursorPos(formRect.right - 20, formRect.bottom - 20);
    veltrane::win32::WaitWithMessages(100);
    form.events.clear();

    const POINT inside = CentreOf(Window());
    SetCursorPos(inside.x, inside.y);
    ASSERT_TRUE(PumpUntil([&] { return form.Count(kBtnMouseEnter) > 0; }, 3000));
    // The window's own handling comes first: MouseMove, then MouseEnter.
    const std::vector<DISPID> ids = Ids();
    const auto move = std::find(ids.begin(), ids.end(), kBtnMouseMove);
    const auto enter = std::find(ids.begin(), ids.end(), kBtnMouseEnter);
    EXPECT_LT(move - ids.begin(), enter - ids.begin());
    EXPECT_EQ(Face(), Rgb(224, 224, 224));

    SetCursorPos(formRect.right - 20, formRect.bottom - 20);
    ASSERT_TRUE(PumpUntil([&] { return form.Count(kBtnMouseLeave) > 0; }, 3000));
    EXPECT_EQ(Face(), AsRgb(kVectorFace));

    // With the space bar held the button keeps its look and says nothing.
    SetCursorPos(inside.x, inside.y);
    ASSERT_TRUE(PumpUntil([&] { return form.Count(kBtnMouseEnter) > 1; }, 3000));
    SetFocus(Window());
    Send(WM_KEYDOWN, VK_SPACE);
    const int leaves = form.Count(kBtnMouseLeave);
    SetCursorPos(formRect.right - 20, formRect.bottom - 20);
    veltrane::win32::WaitWithMessages(400);
    EXPECT_EQ(form.Count(kBtnMouseLeave), leaves);
    EXPECT_EQ(Face(), Rgb(192, 192, 192));
    Send(WM_KEYUP, VK_SPACE);
}

TEST_F(BtnCobTest, DeactivatingTheFormReturnsAPressedButtonToNormal) {
    UseVectorLook();
    // The real cursor away from the form; the button is told the mouse is over it.
    RECT formRect{};
    GetWindowRect(form.Window(), &formRect);
    SetCursorPos(formRect.right + 50, formRect.bottom + 50);
    veltrane::win32::WaitWithMessages(50);
    Send(WM_MOUSEMOVE);
    ASSERT_EQ(form.Count(kBtnMouseEnter), 1);
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    EXPECT_EQ(Face(), Rgb(192, 192, 192));
    ReleaseCapture();
    EXPECT_EQ(Face(), Rgb(192, 192, 192));
    // The form's deactivation alone: the normal look.
    SendMessageW(form.Window(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(Face(), AsRgb(kVectorFace));

    // Another window really activated: the focus goes too, and with the
    // mouse (said to be) over the button it shows the hover look, not pressed.
    SendMessageW(form.Window(), WM_ACTIVATE, WA_ACTIVE, 0);
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    ReleaseCapture();
    EXPECT_EQ(Face(), Rgb(192, 192, 192));
    ButtonForm other;
    ASSERT_TRUE(other.Load(L"Other", 100, 100, PopupForm()));
    other.Show();
    SetActiveWindow(other.Window());
    EXPECT_NE(GetActiveWindow(), form.Window());
    EXPECT_TRUE(PumpUntil([&] { return Face() != Rgb(192, 192, 192); }, 3000));
    EXPECT_EQ(Face(), Rgb(224, 224, 224));
    other.Unload();
}

// A container inside the form (a page): its controls' form is the form's
// top-level window, whose activation they watch.
class PageContainer final : public forms::ControlContainer {
public:
    PageContainer(forms::Form& form, HWND page) : form_(form), page_(page) {}
    HWND ContainerWindow() const override { return page_; }
    std::wstring AmbientDisplayName(const forms::HostedControl&) const override { return L"OnPage"; }
    comkit::ComPtr<IFontDisp> AmbientFont() const override { return forms::CloneFont(form_.Font()); }
    OLE_COLOR AmbientBackColor() const override { return form_.BackColor(); }
    OLE_COLOR AmbientForeColor() const override { return form_.ForeColor(); }
    void ControlEvent(forms::HostedControl&, DISPID, DISPPARAMS&) override {}

private:
    forms::Form& form_;
    HWND page_;
};

TEST_F(BtnCobTest, AButtonOnAPageWatchesTheFormsTopLevelWindow) {
    HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 100, 300, 80,
                                form.Window(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(page);
    PageContainer container(form, page);
    comkit::ComPtr<forms::HostedControl> onPage = forms::HostedControl::Create(
        container, L"MultiBtnCtrl.BtnCob", L"OnPage", forms::Form::kNoIndex, {150, 150, 1500, 450});
    ASSERT_TRUE(onPage);
    ASSERT_HRESULT_SUCCEEDED(onPage->Control()->InitProperties());
    UseVectorLook(onPage.Get());
    RECT formRect{};
    GetWindowRect(form.Window(), &formRect);
    SetCursorPos(formRect.right + 50, formRect.bottom + 50);
    SendMessageW(onPage->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    SendMessageW(onPage->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ReleaseCapture();
    EXPECT_EQ(Face(onPage.Get()), Rgb(192, 192, 192));
    // The page hears nothing of activation; the form's window does.
    SendMessageW(page, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(Face(onPage.Get()), Rgb(192, 192, 192));
    SendMessageW(form.Window(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(Face(onPage.Get()), AsRgb(kVectorFace));
    onPage->Destroy();
    DestroyWindow(page);
}

// A site that cannot name the form's window: the button falls back to the
// top-level window of its parent and watches WM_NCACTIVATE there.
class SiteWithoutForm final : public IControlSite {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = iid == IID_IUnknown || iid == IID_IControlSite ? static_cast<IControlSite*>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE AmbientDisplayName(BSTR* name) override {
        return comkit::AssignBstr(name, std::wstring(L"Lone"));
    }
    HRESULT STDMETHODCALLTYPE AmbientFont(IFontDisp** font) override {
        *font = forms::MakeFont(L"Tahoma", 8).Detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AmbientBackColor(OLE_COLOR* colour) override { return *colour = 0xFFFFFF, S_OK; }
    HRESULT STDMETHODCALLTYPE AmbientForeColor(OLE_COLOR* colour) override { return *colour = 0, S_OK; }
    HRESULT STDMETHODCALLTYPE AmbientUserMode(VARIANT_BOOL* running) override { return *running = VARIANT_TRUE, S_OK; }
    HRESULT STDMETHODCALLTYPE PropertyChanged(BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AmbientDisplayAsDefault(VARIANT_BOOL* isDefault) override {
        return *isDefault = VARIANT_FALSE, S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetAccessKeys(BSTR) override { return accessKeysAnswer; }
    HRESULT STDMETHODCALLTYPE FormWindow(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MoveFocus(VARIANT_BOOL) override { return E_NOTIMPL; }

    HRESULT accessKeysAnswer = S_OK;
};

TEST_F(BtnCobTest, ASiteThatCannotNameTheFormFallsBackToNonClientActivation) {
    SiteWithoutForm site;
    comkit::ComPtr<IHostedControl> lone;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_BtnCob, nullptr, CLSCTX_INPROC_SERVER, IID_IHostedControl,
                                              lone.PutVoid()));
    ASSERT_HRESULT_SUCCEEDED(
        lone->Create(&site, static_cast<LONG>(reinterpret_cast<LONG_PTR>(form.Window())), 150, 1500, 1500, 450));
    ASSERT_HRESULT_SUCCEEDED(lone->InitProperties());
    LONG handle = 0;
    lone->Window(&handle);
    const HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle));
    comkit::ComPtr<IDispatch> object = lone.As<IDispatch>(IID_IDispatch);
    comkit::LatePut(object.Get(), L"ButtonStyle", comkit::LongValue(13));
    comkit::LatePut(object.Get(), L"BackColor", comkit::LongValue(kVectorFace));
    RECT formRect{};
    GetWindowRect(form.Window(), &formRect);
    SetCursorPos(formRect.right + 50, formRect.bottom + 50);
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ReleaseCapture();
    EXPECT_EQ(WindowPixels(window).At(50, 3), Rgb(192, 192, 192));
    SendMessageW(form.Window(), WM_ACTIVATE, WA_INACTIVE, 0);  // not watched here
    EXPECT_EQ(WindowPixels(window).At(50, 3), Rgb(192, 192, 192));
    SendMessageW(form.Window(), WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(WindowPixels(window).At(50, 3), AsRgb(kVectorFace));
    lone->Destroy();
}

// A caption whose access key the site refuses is still kept and shown, and
// the setter says why the key does not work.
TEST_F(BtnCobTest, ACaptionWhoseAccessKeyTheSiteRefusesReportsTheSitesError) {
    SiteWithoutForm site;
    comkit::ComPtr<IHostedControl> lone;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_BtnCob, nullptr, CLSCTX_INPROC_SERVER, IID_IHostedControl,
                                              lone.PutVoid()));
    ASSERT_HRESULT_SUCCEEDED(
        lone->Create(&site, static_cast<LONG>(reinterpret_cast<LONG_PTR>(form.Window())), 150, 1500, 1500, 450));
    ASSERT_HRESULT_SUCCEEDED(lone->InitProperties());
    comkit::ComPtr<_BtnCob> button = lone.As<_BtnCob>(IID__BtnCob);
    ASSERT_TRUE(button);
    site.accessKeysAnswer = E_OUTOFMEMORY;
    comkit::Bstr caption(L"&Save");
    EXPECT_EQ(button->put_Caption(caption.Get()), E_OUTOFMEMORY);
    comkit::Bstr kept;
    ASSERT_HRESULT_SUCCEEDED(button->get_Caption(kept.Put()));
    EXPECT_EQ(comkit::Bstr::ToString(kept.Get()), L"&Save");
    // A reloaded button with the refusing site fails its load for the same reason.
    EXPECT_EQ(lone->InitProperties(), E_OUTOFMEMORY);
    site.accessKeysAnswer = S_OK;
    lone->Destroy();
}

}  // namespace

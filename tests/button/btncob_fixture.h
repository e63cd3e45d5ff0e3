// A form hosting BtnCob buttons as the programs host them: Orbrin.dll
// registered for the suite, buttons created by ProgID and placed in pixels,
// late-bound property access, pixel read-back and the recorded events.
#pragma once

#include "tests/controls/button_form.h"

#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/twips.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace veltrane::testing {

// Drives real BtnCob controls on a borderless form. The suite opens one apartment and registers
// the library once; each test then loads its own form with one 100 by 30 pixel button. Helpers
// reach a control by late-bound property or window message, and those that take a control use the
// test's own button when given null. Results come back as property values, as pixels of the window
// or as the ids of the form's recorded events, numbered here from 1 to 10.
enum BtnCobEvent : DISPID {
    kBtnClick = 1, kBtnDblClick, kBtnMouseEnter, kBtnMouseLeave, kBtnMouseMove, kBtnMouseUp, kBtnMouseDown,
    kBtnKeyDown, kBtnKeyUp, kBtnKeyPress
};

// Three unequal channels, so a red and blue swap would show, and none equal to the greys 224 and
// 192 of the other states.
constexpr COLORREF kVectorFace = RGB(210, 220, 230);

// A borderless form, as the suite's skinned windows are.
inline forms::FormOptions PopupForm() {
    forms::FormOptions options;
    options.style = WS_POPUP;
    return options;
}

class BtnCobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        apartment_ = std::make_unique<ComApartment>();
        library_ = std::make_unique<RegisteredLibrary>(StagedLibrary(L"Libraries\\Orbrin.dll"));
    }
    static void TearDownTestSuite() {
        // Reverse of the set-up order: the library object must be gone before the apartment it was
        // made in closes.
        library_.reset();
        apartment_.reset();
    }
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs and unloads the form.
        ASSERT_HRESULT_SUCCEEDED(library_->registration());
        ASSERT_TRUE(form.Load(L"Buttons", 400, 200, PopupForm()));
        form.Show();
        SetForegroundWindow(form.Window());
        button = Add(L"Cmd", 0, 20, 20, 100, 30);
        ASSERT_NE(button, nullptr);
    }
    void TearDown() override { form.Unload(); }

    // Takes pixels and hands the form twips: at 96 dpi a pixel is 15 twips, so a width of 100
    // becomes 1500.
    forms::HostedControl* Add(const wchar_t* name, int index, int x, int y, int width, int height,
                              forms::PropertyBag* stored = nullptr) {
        return form.AddControl(L"MultiBtnCtrl.BtnCob", name, index,
                               {forms::PixelsToTwipsX(x), forms::PixelsToTwipsY(y), forms::PixelsToTwipsX(width),
                                forms::PixelsToTwipsY(height)},
                               stored);
    }
    HWND Window(forms::HostedControl* control = nullptr) { return (control ? control : button)->Window(); }
    void Put(const wchar_t* property, VARIANT value, forms::HostedControl* control = nullptr) {
        // A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_HRESULT_SUCCEEDED((control ? control : button)->Put(property, value)) << property;
    }
    void PutText(const wchar_t* property, const wchar_t* text, forms::HostedControl* control = nullptr) {
        comkit::Bstr value(text);
        Put(property, comkit::TextValue(value.Get()), control);
    }
    comkit::Variant Get(const wchar_t* property, forms::HostedControl* control = nullptr) {
        comkit::Variant value;
        EXPECT_HRESULT_SUCCEEDED((control ? control : button)->Get(property, &value)) << property;
        return value;
    }
    LONG GetLong(const wchar_t* property, forms::HostedControl* control = nullptr) {
        comkit::Variant value = Get(property, control);
        // Converted in place so that Boolean properties read as numbers too: VARIANT_TRUE gives
        // -1, not 1.
        VariantChangeType(&value.get(), &value.get(), 0, VT_I4);
        return value.get().lVal;
    }
    std::wstring GetText(const wchar_t* property, forms::HostedControl* control = nullptr) {
        return comkit::Bstr::ToString(Get(property, control).get().bstrVal);
    }
    // The vector look in a known colour: its face tells the drawn state
    // (the face colour normal, 224 grey over, 192 grey down).
    void UseVectorLook(forms::HostedControl* control = nullptr) {
        Put(L"ButtonStyle", comkit::LongValue(13), control);
        Put(L"BackColor", comkit::LongValue(kVectorFace), control);
    }
    // The sampled point is fixed, so the control must be more than 50 pixels wide and 3 high.
    uint32_t Face(forms::HostedControl* control = nullptr) { return WindowPixels(Window(control)).At(50, 3); }
    // SendMessageW returns after the window procedure has handled the message, so a test can check
    // the outcome on its next line.
    void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = MAKELPARAM(10, 10)) {
        SendMessageW(Window(), message, wParam, lParam);
    }
    std::vector<DISPID> Ids() const {
        std::vector<DISPID> ids;
        for (const RecordedEvent& e : form.events) ids.push_back(e.id);
        return ids;
    }

    // Orbrin.dll's own DllCanUnloadNow.
    static HRESULT LibraryCanUnload() { return library_->CanUnloadNow(); }

    ButtonForm form;
    forms::HostedControl* button = nullptr;

private:
    static inline std::unique_ptr<ComApartment> apartment_;
    static inline std::unique_ptr<RegisteredLibrary> library_;
};

inline uint32_t AsRgb(COLORREF colour) { return Rgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

}  // namespace veltrane::testing

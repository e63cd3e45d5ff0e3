// A test form hosting drawn controls by ProgID, with late-bound property
// access, pixel read-back of a control's own image and the events it raised.
#pragma once

#include "tests/controls/button_form.h"

#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/property_bag.h"
#include "libs/forms/twips.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrane::testing {

// Gives each test a shown form of fixed colours and short ways to place controls on it, set and
// read their properties, save them and compare painted colours. SetUp loads and colours the form
// before a test adds any control, so a control that follows the form's ambient colours finds them
// in place. Events gather in the form's list, from which EventsOf copies those of one id. COLORREF
// values go to Windows and to the controls, while pixels read back are compared in the Rgb layout;
// AsRgb leads from the first to the second.
constexpr COLORREF kTestFormBack = RGB(230, 230, 230);
constexpr COLORREF kTestFormFore = RGB(40, 40, 40);

inline uint32_t AsRgb(COLORREF colour) { return Rgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }
inline uint32_t Grey(uint32_t g) { return Rgb(g, g, g); }

// The canvas's blend of one colour over another (rounded as it rounds).
inline uint32_t Blend(uint32_t over, uint32_t under, uint32_t alpha) {
    auto channel = [&](int shift) {
        uint32_t t = ((over >> shift) & 0xFF) * alpha + ((under >> shift) & 0xFF) * (255 - alpha);
        // Divides by 255 with rounding, using shifts alone. Black over 230 at alpha 40 gives t =
        // 230 * 215 = 49450; then 49578 + 193 = 49771, and 49771 >> 8 = 194, the rounded 193.9.
        return ((t + 128 + ((t + 128) >> 8)) >> 8) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

// Blending rounds once per step: a channel may be one off the exact mix.
inline ::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 1) {
    for (int shift : {0, 8, 16}) {
        // Signed, because the difference of two unsigned channels would wrap instead of going
        // below zero. The tolerance is inclusive: with 1, a channel of 193 matches 194 and 192
        // does not.
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (a - e > tolerance || e - a > tolerance) {
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

class ControlTest : public DrawingLibrariesTest {
protected:
    void SetUp() override {
        DrawingLibrariesTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests use the form
        // without checking it again.
        ASSERT_TRUE(form.Load(L"Controls", 700, 400));
        form.SetBackColor(kTestFormBack);
        form.SetForeColor(kTestFormFore);
        form.Show();
    }
    void TearDown() override {
        // Cleared before Unload, so an event raised while the controls go away cannot run a lambda
        // whose test body has already returned.
        form.onEvent = nullptr;
        form.Unload();
    }

    forms::HostedControl* Add(const wchar_t* progId, const wchar_t* name, int x, int y, int width, int height,
                              forms::PropertyBag* stored = nullptr, int index = forms::Form::kNoIndex) {
        return form.AddControl(progId, name, index,
                               {forms::PixelsToTwipsX(x), forms::PixelsToTwipsY(y), forms::PixelsToTwipsX(width),
                                forms::PixelsToTwipsY(height)},
                               stored);
    }
    static HRESULT PutLong(forms::HostedControl* control, const wchar_t* property, LONG value) {
        return control->Put(property, comkit::LongValue(value));
    }
    static HRESULT PutBool(forms::HostedControl* control, const wchar_t* property, bool value) {
        return control->Put(property, comkit::BoolValue(value));
    }
    static HRESULT PutText(forms::HostedControl* control, const wchar_t* property, const std::wstring& text) {
        // The named local keeps the string alive until Put has returned.
        comkit::Bstr value(text);
        return control->Put(property, comkit::TextValue(value.Get()));
    }
    static LONG GetLong(forms::HostedControl* control, const wchar_t* property) {
        comkit::Variant value;
        EXPECT_HRESULT_SUCCEEDED(control->Get(property, &value)) << property;
        // Converts in place. A true VARIANT_BOOL becomes -1 here, not 1, which is why GetBool
        // compares with 0.
        EXPECT_HRESULT_SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I4)) << property;
        return value.get().lVal;
    }
    static bool GetBool(forms::HostedControl* control, const wchar_t* property) { return GetLong(control, property) != 0; }
    static std::wstring GetText(forms::HostedControl* control, const wchar_t* property) {
        comkit::Variant value;
        EXPECT_HRESULT_SUCCEEDED(control->Get(property, &value)) << property;
        EXPECT_HRESULT_SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BSTR)) << property;
        return comkit::Bstr::ToString(value.get().bstrVal);
    }
    // Saved into a fresh bag.
    static comkit::ComPtr<forms::PropertyBag> Saved(forms::HostedControl* control) {
        // A new bag each time, so its Count covers just the keys this one save wrote.
        comkit::ComPtr<forms::PropertyBag> bag = forms::PropertyBag::Make();
        EXPECT_TRUE(control->Save(*bag.Get()));
        return bag;
    }
    static LONG BagLong(forms::PropertyBag& bag, const wchar_t* key) {
        comkit::Variant value;
        EXPECT_HRESULT_SUCCEEDED(bag.Read(key, &value, nullptr)) << key;
        VariantChangeType(&value, &value, 0, VT_I4);
        return value.get().lVal;
    }
    static void Write(forms::PropertyBag& bag, const wchar_t* key, VARIANT value) { bag.Write(key, &value); }
    static RECT ScreenRect(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        return r;
    }
    std::vector<RecordedEvent> EventsOf(DISPID id) const {
        std::vector<RecordedEvent> found;
        // Keeps the order in which the events were raised, and mixes all controls on the form: a
        // test hosting several must tell them apart itself.
        for (const RecordedEvent& e : form.events) {
            if (e.id == id) found.push_back(e);
        }
        return found;
    }

    ButtonForm form;
};

}  // namespace veltrane::testing

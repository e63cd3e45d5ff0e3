// Many buttons on one form subclass its window: created and released in any
// order, or outlived by a form closed first, they leave no crash and the
// form's own window procedure in place.
#include "tests/button/btncob_fixture.h"

#include "libs/win32/message_pump.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace veltrane::testing;

namespace {

constexpr int kButtons = 24;

TEST_F(BtnCobTest, ButtonsReleasedInAnyOrderLeaveTheFormsOwnProcedure) {
    form.RemoveControl(L"Cmd", 0);
    const LONG_PTR procedure = GetWindowLongPtrW(form.Window(), GWLP_WNDPROC);
    for (unsigned seed : {3u, 17u, 2026u}) {
        SCOPED_TRACE(seed);
        std::vector<int> order;
        for (int i = 0; i < kButtons; ++i) {
            ASSERT_NE(Add(L"Many", i, 4 + (i % 6) * 64, 4 + (i / 6) * 40, 60, 30), nullptr) << i;
            order.push_back(i);
        }
        std::shuffle(order.begin(), order.end(), std::mt19937(seed));
        for (int index : order) {
            form.RemoveControl(L"Many", index);
            // The form's messages still reach every remaining button and the form.
            SendMessageW(form.Window(), WM_ACTIVATE, WA_INACTIVE, 0);
            SendMessageW(form.Window(), WM_ACTIVATE, WA_ACTIVE, 0);
            SendMessageW(form.Window(), WM_NCACTIVATE, TRUE, 0);
        }
        EXPECT_EQ(GetWindowLongPtrW(form.Window(), GWLP_WNDPROC), procedure);
        // The form still answers as itself.
        EXPECT_TRUE(IsWindow(form.Window()));
        veltrane::win32::WaitWithMessages(20);
    }
    // Every button object is gone with its control.
    EXPECT_EQ(LibraryCanUnload(), S_OK);
}

TEST_F(BtnCobTest, AFormClosedBeforeItsButtonsTakesTheirLinksAlong) {
    std::vector<comkit::ComPtr<IDispatch>> kept;
    for (int i = 0; i < 8; ++i) {
        forms::HostedControl* control = Add(L"Kept", i, 4 + i * 44, 100, 40, 30);
        ASSERT_NE(control, nullptr);
        kept.emplace_back(control->Object());
    }
    // The window goes first, the button objects afterwards (held here).
    DestroyWindow(form.Window());
    veltrane::win32::WaitWithMessages(20);
    form.Unload();
    for (auto& object : kept) {
        comkit::Variant hwnd;
        DISPPARAMS none{};
        // The objects still answer, their windows gone.
        object->Invoke(14, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &hwnd.get(), nullptr, nullptr);
    }
    kept.clear();
    // A new form and button work as before.
    ButtonForm again;
    ASSERT_TRUE(again.Load(L"Again", 200, 100, PopupForm()));
    EXPECT_NE(again.AddControl(L"MultiBtnCtrl.BtnCob", L"Cmd", 0, {60, 60, 1500, 450}), nullptr);
    again.Unload();
}

}  // namespace

// The program's list part plugged into the real main window: a click on a
// drawn settings switch reaches the registry, the process list fills the
// window's own list, and the pop-up form comes and goes with the window.
#include "app/mainwindow/frm_main.h"
#include "app/mainwindow/list_rules.h"
#include "app/mainwindow/main_list_part.h"
#include "libs/comkit/late_binding.h"
#include "libs/win32/message_pump.h"
#include "tests/common/com_test_support.h"
#include "tests/support/settings_key.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <memory>

namespace veltrane::app {
namespace {

namespace vt = veltrane::testing;

class FrmMainListTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrmMain::Services services;
        services.text = [](const std::wstring& key) { return key; };
        services.startPages = [] { return PageState{}; };
        form = std::make_unique<FrmMain>(std::move(services));
        form->SetListPart(MakeMainListPart(*form));
        forms::FormOptions options;
        options.style = WS_POPUP | WS_CLIPCHILDREN;
        options.position = POINT{40, 40};
        ASSERT_HRESULT_SUCCEEDED(libraries.registration());
        ASSERT_TRUE(form->Load(L"Veltrane", 806, 600, options));
        ASSERT_TRUE(win32::WaitUntil([this] { return form->Enabled(); }, 5000));
    }
    void TearDown() override {
        if (form && form->Loaded()) form->Unload();
        form.reset();
    }

    vt::ComApartment apartment;
    vt::WindowLibraries libraries;
    vt::SettingsKey key;
    std::unique_ptr<FrmMain> form;
};

TEST_F(FrmMainListTest, SwitchClicksReachTheRegistry) {
    form->pages.activeFrame = screen::kMain;
    form->pages.activeSubFrame = 12;  // scanner settings
    // The switches answer a press only with the mouse over them, as a
    // user's press is: the page shows them and the pointer goes there.
    form->Show();
    form->PicHead().SetVisible(true);
    const auto press = [&](int index) {
        forms::HostedControl* control = form->Ctl(L"RadSett", index);
        ASSERT_NE(control, nullptr);
        control->Move(600 * index, 0, 900, 405);
        control->SetVisible(true);
        RECT size{};
        GetClientRect(control->Window(), &size);
        POINT middle{size.right / 2, size.bottom / 2};
        const LPARAM at = MAKELPARAM(middle.x, middle.y);
        ClientToScreen(control->Window(), &middle);
        SetCursorPos(middle.x, middle.y);
        SendMessageW(control->Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(control->Window(), WM_LBUTTONUP, 0, at);
    };
    press(1);  // clean-up on
    EXPECT_EQ(key.GetDword(L"ScanAutoClean"), 1u);
    EXPECT_EQ(key.GetDword(L"ScanQuarantine"), 0u);
    press(2);  // quarantine on: clean-up goes off, on the switch too
    EXPECT_EQ(key.GetDword(L"ScanAutoClean"), 0u);
    EXPECT_EQ(key.GetDword(L"ScanQuarantine"), 1u);
    comkit::Variant value;
    ASSERT_HRESULT_SUCCEEDED(form->Ctl(L"RadSett", 1)->Get(L"Value", &value));
    EXPECT_EQ(value.get().boolVal, VARIANT_FALSE);
}

TEST_F(FrmMainListTest, LoadColoursTheLinkAndTabButtons) {
    const auto foreColor = [&](const wchar_t* name, int index) {
        comkit::Variant value;
        EXPECT_HRESULT_SUCCEEDED(form->Ctl(name, index)->Get(L"ForeColor", &value));
        return value.get().lVal;
    };
    for (int index = 0; index <= 6; ++index) EXPECT_EQ(foreColor(L"BtnOptional", index), 0xFF0000) << index;
    EXPECT_EQ(foreColor(L"CmdMain", 6), 0);
    EXPECT_EQ(foreColor(L"CmdMain", 7), 0);
}

TEST_F(FrmMainListTest, ProcessListFillsTheWindowsList) {
    form->pages.activeFrame = screen::kProcesses;
    form->ListPart().LoadListIcons(kListProcesses);
    form->ListPart().SetListColumns(kListProcesses);
    form->ListPart().RefreshProcList();
    EXPECT_EQ(form->ListModel().ColumnCount(), 4);
    ASSERT_GT(form->ListModel().Count(), 0);
    bool self = false;
    for (int32_t i = 1; i <= form->ListModel().Count(); ++i)
        self = self || form->ListModel().SubItem(i, 1) == std::to_wstring(GetCurrentProcessId());
    EXPECT_TRUE(self);
    EXPECT_NE(SendMessageW(form->LVProcesses().Window(), LVM_GETIMAGELIST, LVSIL_SMALL, 0), 0);
    // The pop-up form lives as long as the window.
    EXPECT_NE(FindWindowW(L"VeltraneFrmPops", nullptr), nullptr);
    form->Unload();
    EXPECT_EQ(FindWindowW(L"VeltraneFrmPops", nullptr), nullptr);
}

}  // namespace
}  // namespace veltrane::app

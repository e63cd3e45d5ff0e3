// The language chooser on the real window: once another language is active,
// what the window set up at load speaks it too. The process list's pop-up
// menu, made when the window loaded, is popped by a right-click on a row of
// the processes screen and read while it is open.
#include "app/core/config/mod_config.h"
#include "app/core/shared/pending_dialog.h"
#include "app/mainwindow/main_list_part.h"
#include "tests/mainpages/road_window.h"
#include "tests/support/settings_key.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace veltrane::app::pages {
namespace {

namespace vt = veltrane::testing;

// The captions of the menus popped over a window while `click` runs: each
// menu is read as it opens, and closed once the menu loop waits for input.
class MenuReader {
public:
    explicit MenuReader(HWND owner) : owner_(owner) { SetWindowSubclass(owner_, &Hook, 1, reinterpret_cast<DWORD_PTR>(this)); }
    ~MenuReader() { RemoveWindowSubclass(owner_, &Hook, 1); }
    MenuReader(const MenuReader&) = delete;
    MenuReader& operator=(const MenuReader&) = delete;

    std::vector<std::vector<std::wstring>> menus;

private:
    static LRESULT CALLBACK Hook(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
        auto& reader = *reinterpret_cast<MenuReader*>(self);
        if (message == WM_INITMENUPOPUP && HIWORD(lParam) == 0) {
            const HMENU menu = reinterpret_cast<HMENU>(wParam);
            std::vector<std::wstring> captions;
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                wchar_t text[256] = {};
                GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
                captions.push_back(text);
            }
            reader.menus.push_back(std::move(captions));
        }
        if (message == WM_ENTERIDLE && wParam == MSGF_MENU) EndMenu();
        return DefSubclassProc(window, message, wParam, lParam);
    }
    HWND owner_;
};

class LanguageRoadTest : public ::testing::Test {
protected:
    void TearDown() override {
        window.Close();
        Config().settings() = saved;
    }

    vt::SettingsKey key;  // the transition stores the screen it leaves
    const Settings saved = Config().settings();
    std::wstring language = L"de";
    vt::RoadWindow window;
};

TEST_F(LanguageRoadTest, TheProcessMenuSpeaksTheLanguageChosen) {
    const auto text = [this](const std::wstring& key) { return language + L":" + key; };
    vt::RoadWindow::Options options;
    options.start = {screen::kMain, subscreen::kAppSettings, screen::kMain, subscreen::kSettingsMenu};
    options.text = text;
    options.listPart = [text](FrmMain& form) { return MakeMainListPart(form, text); };
    // The chooser activates the other language.
    int chooserShown = 0;
    options.showDialog = [&](int32_t dialog) {
        if (dialog == kDialogLang) {
            ++chooserShown;
            Config().settings().CfgLanguage += 1;
            language = L"en";
        }
        return 4;
    };
    ASSERT_NO_FATAL_FAILURE(window.Open(std::move(options)));
    FrmMain& form = window.Form();

    ASSERT_NO_FATAL_FAILURE(window.Click(L"CmdMain", 6));  // the language
    EXPECT_EQ(chooserShown, 1);
    ASSERT_TRUE(window.On(screen::kMain, subscreen::kAppSettings));
    ASSERT_TRUE(window.Settled());
    ASSERT_NO_FATAL_FAILURE(window.Click(L"TabEx", 2));
    ASSERT_TRUE(window.On(screen::kMain, subscreen::kExtrasMenu));
    ASSERT_NO_FATAL_FAILURE(window.Click(L"OptBtnSet", 0));
    ASSERT_TRUE(window.On(screen::kProcesses, 0));
    ASSERT_TRUE(window.Settled());
    ASSERT_GT(form.ListModel().Count(), 0);

    // A right-click on the first row, as a user's: the release waits in the
    // queue while the list runs its own loop inside the press.
    const HWND list = form.LVProcesses().Window();
    RECT row{LVIR_LABEL, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    const LPARAM at = MAKELPARAM(row.left + 5, (row.top + row.bottom) / 2);
    MenuReader reader(form.Window());
    PostMessageW(list, WM_RBUTTONUP, 0, at);
    SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, at);
    win32::WaitWithMessages(30);

    ASSERT_EQ(reader.menus.size(), 1u) << "the process menu popped";
    EXPECT_EQ(reader.menus[0], (std::vector<std::wstring>{L"en:TEXT_MENU_GOTOLOC", L"", L"en:TEXT_MENU_TP",
                                                          L"en:TEXT_MENU_TPT", L"", L"en:TEXT_MENU_TPI",
                                                          L"en:TEXT_MENU_TPP"}));
    EXPECT_EQ(form.LabelCaption(L"LabSubT"), L"en:TEXT_SUB_TITLE");
}

}  // namespace
}  // namespace veltrane::app::pages

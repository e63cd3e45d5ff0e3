// The dimming overlay FrmCG under Wine, over a plain owner window and over
// the real main window: the constant alpha read back with
// GetLayeredWindowAttributes at every tick (20 .. 140, 150, the dialog,
// 130 .. 10, 5), the overlay lying exactly over its owner, the owner taking
// no input while it is up, and the dispatch by PendingDialog: ids 0, 4, 6
// and 99 show the real message box through the program's hosts (a host
// start-up did not fill gets its window structure), the ids of dialogs not
// built yet show nothing and the overlay still fades out, and ids 1, 3, 5
// and 15 show the list editor, the language chooser, the about page and the
// intro.
#include "app/core/shared/app_resource_bag.h"
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/pending_dialog.h"
#include "app/core/startup/form_hosts.h"
#include "app/dialogs/dialog_forms.h"
#include "app/dialogs/frm_adv_scan.h"
#include "app/dialogs/frm_cg.h"
#include "app/mainwindow/frm_main.h"
#include "tests/controls/button_form.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/support/settings_key.h"
#include "tests/vfxform/modal_script.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace veltrane;
using namespace veltrane::app;
namespace vt = veltrane::testing;
using app::dialogs::FrmCG;

constexpr int kDialogShown = -1;  // marks the dialog's place in the alpha sequence

BYTE AlphaOf(HWND window) {
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) return 0;
    return alpha;
}

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(libraries.registration());
        ASSERT_TRUE(owner.Open(60, 50, 640, 420));
    }
    void TearDown() override {
        Hosts().ReleaseFormHosts();
        Hosts().DestroyHosts();
        ReleaseAppResourceBag();
        if (owner.Loaded()) owner.Unload();
    }

    vt::ComApartment apartment;
    vt::WindowLibraries libraries;
    vt::OwnerWindow owner;
};

TEST_F(OverlayTest, FadesInToOneFiftyShowsTheDialogOverItsOwnerAndFadesOutToFive) {
    std::vector<int> alphas;
    RECT overlayPlace{}, ownerPlace{};
    bool ownerEnabled = true;
    HWND overlayWindow = nullptr;
    int32_t shownId = -1;
    FrmCG overlay([&](int32_t id, HWND window) {
        shownId = id;
        overlayWindow = window;
        alphas.push_back(kDialogShown);
        GetWindowRect(window, &overlayPlace);
        GetWindowRect(owner.Window(), &ownerPlace);
        ownerEnabled = IsWindowEnabled(owner.Window()) != FALSE;
        EXPECT_EQ(AlphaOf(window), 150);
        EXPECT_TRUE(IsWindowVisible(window));
    });
    overlay.SetAlphaObserver([&](int32_t alpha) {
        EXPECT_EQ(AlphaOf(overlay.Window()), alpha);
        alphas.push_back(AlphaOf(overlay.Window()));
    });
    PendingDialog() = 4;
    ASSERT_TRUE(overlay.Run(owner.Window()));

    const std::vector<int> expected{20, 40, 60, 80, 100, 120, 140, 150, kDialogShown,
                                    130, 110, 90, 70, 50, 30, 10, 5};
    EXPECT_EQ(alphas, expected);
    EXPECT_EQ(shownId, 4);
    EXPECT_TRUE(EqualRect(&overlayPlace, &ownerPlace));
    EXPECT_FALSE(ownerEnabled);
    EXPECT_FALSE(overlay.Loaded());
    EXPECT_FALSE(IsWindow(overlayWindow));
    EXPECT_TRUE(IsWindowEnabled(owner.Window()));
}

TEST_F(OverlayTest, IsBlackAndInvisibleFromItsCreation) {
    uint32_t colour = 1;
    int ticks = 0;
    FrmCG overlay([&](int32_t, HWND window) { colour = vt::WindowPixels(window).At(10, 10); });
    overlay.SetAlphaObserver([&](int32_t) { ++ticks; });
    bool checkedBeforeTheFirstTick = false;
    HWND content = nullptr;
    vt::Script script({[&] {
                           if (!overlay.Loaded()) return false;
                           content = overlay.Window();
                           EXPECT_TRUE(GetWindowLongPtrW(overlay.Window(), GWL_EXSTYLE) & WS_EX_LAYERED);
                           if (ticks == 0) {
                               EXPECT_EQ(AlphaOf(overlay.Window()), 0);
                               checkedBeforeTheFirstTick = true;
                           }
                           return true;
                       }},
                      &content, 5000);
    PendingDialog() = 4;
    ASSERT_TRUE(overlay.Run(owner.Window()));
    EXPECT_TRUE(checkedBeforeTheFirstTick);
    EXPECT_EQ(colour, vt::Rgb(0, 0, 0));
}

TEST_F(OverlayTest, IdsOutsideTheTableShowTheMessageBoxThroughTheProgramsHosts) {
    dialogs::InstallDialogForms(Hosts());
    dialogs::FrmMsg& box = dialogs::MsgForm();
    for (int32_t id : {0, 4, 6, 99}) {
        SCOPED_TRACE(id);
        SetMsgBoxParams(L"Title", L"Shown by the overlay.", 0, L"OK", L"Cancel", L"");
        PendingDialog() = id;
        HWND overlayWindow = nullptr, boxOwner = nullptr, content = nullptr;
        FrmCG overlay;
        overlay.SetAlphaObserver([&](int32_t) { overlayWindow = overlay.Window(); });
        vt::Script script({[&] {
                               content = box.Window();
                               if (!box.Loaded() || !IsWindowVisible(box.Window()) ||
                                   Hosts().Host(FormHost::Msg).TimerRunning())
                                   return false;
                               // The box's backdrop is owned by the overlay.
                               boxOwner = GetWindow(Hosts().Host(FormHost::Msg).BGForm()->Window(), GW_OWNER);
                               vt::ClickWindow(box.Button(1)->Window());
                               return true;
                           }},
                          &content, 15000);
        ASSERT_TRUE(overlay.Run(owner.Window()));
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(boxOwner, overlayWindow);
        EXPECT_EQ(CurrentMessageBox().answer, 2);
        EXPECT_EQ(PendingDialog(), 0);
        // The host start-up never filled got the message box's structure.
        const vfx::HostSettings settings = Hosts().Host(FormHost::Msg).Settings();
        EXPECT_EQ(settings.width, 450);
        EXPECT_EQ(settings.height, 300);
        EXPECT_EQ(settings.kind, vfx::kDialog);
    }
}

TEST_F(OverlayTest, TheListEditorLanguageChooserAboutPageIntroAndCustomScanShowThroughTheProgramsHostsAndClose) {
    vt::SettingsKey key;  // the editor saves on every close
    dialogs::InstallDialogForms(Hosts());
    // The window a user presses to close each dialog once it offers one.
    const auto captionClose = [](dialogs::DialogForm& form) -> HWND {
        return vt::FirstVisibleChild(form.CaptionBox()->Window());
    };
    const auto introClose = [](dialogs::DialogForm&) -> HWND {
        forms::HostedControl* button = dialogs::IntroForm().CloseButton();
        return button && button->Visible() ? button->Window() : nullptr;
    };
    const struct {
        int32_t id;
        FormHost host;
        dialogs::DialogForm* form;
        int width, height;
        std::function<HWND(dialogs::DialogForm&)> closer;
    } cases[] = {{kDialogPrioExec, FormHost::PrioExec, &dialogs::PrioExecForm(), 600, 400, captionClose},
                 {kDialogLang, FormHost::Lang, &dialogs::LangForm(), 350, 300, captionClose},
                 {kDialogAbout, FormHost::About, &dialogs::AboutForm(), 860, 560, captionClose},
                 {kDialogAdvScan, FormHost::AdvScan, &dialogs::AdvScanForm(), 860, 560, captionClose},
                 {kDialogIntro, FormHost::Intro, &dialogs::IntroForm(), 640, 360, introClose}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(dialogs::HostOfDialog(c.id), c.host);
        PendingDialog() = c.id;
        HWND content = nullptr;
        SIZE size{};
        vt::Script script({[&] {
                               content = c.form->Window();
                               if (!c.form->Loaded() || !IsWindowVisible(content)) return false;
                               const HWND close = c.closer(*c.form);
                               if (!close) return false;
                               size = {c.form->ScaleWidth(), c.form->ScaleHeight()};
                               vt::ClickWindow(close);
                               return true;
                           }},
                          &content, 15000);
        FrmCG overlay;
        ASSERT_TRUE(overlay.Run(owner.Window()));
        EXPECT_TRUE(script.Finished());
        EXPECT_FALSE(script.TimedOut());
        EXPECT_EQ(size.cx, c.width);
        EXPECT_EQ(size.cy, c.height);
        EXPECT_FALSE(c.form->Loaded());
        EXPECT_EQ(PendingDialog(), 0);
    }
}

// The overlay over the real main window, shown through its own host: a
// one-shot timer opens the overlay once the window has faded in (a script
// step must not run a modal show itself).
FrmCG* g_overlay = nullptr;
HWND g_cover = nullptr;
void CALLBACK RunOverlay(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_overlay->Run(g_cover);
}

TEST_F(OverlayTest, CoversTheMainWindowExactlyAndTheMainWindowTakesNoInput) {
    FrmMain::Services services;
    services.text = [](const std::wstring& key) { return key; };
    FrmMain mainWindow(services);
    Hosts().SetContentForm(FormHost::Main, &mainWindow);
    vfx::VFXForm& mainHost = Hosts().Host(FormHost::Main);
    RECT overlayPlace{}, mainPlace{};
    bool mainEnabled = true, ran = false;
    FrmCG overlay([&](int32_t, HWND window) {
        GetWindowRect(window, &overlayPlace);
        GetWindowRect(mainWindow.Window(), &mainPlace);
        mainEnabled = IsWindowEnabled(mainWindow.Window()) != FALSE;
        ran = true;
    });
    g_overlay = &overlay;
    HWND content = nullptr;
    vt::Script script({[&] {
                           content = mainWindow.Window();
                           // The page slide of the load ends by enabling the window: wait for it.
                           if (!mainWindow.Loaded() || mainHost.TimerRunning() || !mainHost.Closing() ||
                               mainWindow.Sliding())
                               return false;
                           g_cover = mainWindow.Window();
                           SetTimer(nullptr, 0, 10, RunOverlay);
                           return true;
                       },
                       [&] {
                           if (!ran || overlay.Loaded()) return false;
                           EXPECT_TRUE(IsWindowEnabled(mainWindow.Window()));
                           mainWindow.Unload(forms::UnloadMode::Code);
                           return true;
                       }},
                      &content, 20000);
    Hosts().ShowMainWindow(L"Veltrane", 806, 600);
    g_overlay = nullptr;
    EXPECT_TRUE(script.Finished());
    ASSERT_TRUE(ran);
    EXPECT_TRUE(EqualRect(&overlayPlace, &mainPlace));
    EXPECT_EQ(mainPlace.right - mainPlace.left, 806);
    EXPECT_FALSE(mainEnabled);
}

}  // namespace

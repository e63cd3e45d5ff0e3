// The help panel in this process, with a recording stand-in for the page
// viewer: how it drives the viewer, when it filters the document window and
// what the filter lets through, and the panel shown through its host (place,
// size, topmost, the close button).
#include "helpviewer/program/frm_pop.h"
#include "helpviewer/program/mod_main.h"
#include "libs/forms/twips.h"
#include "outside/htmlview/html_view.h"
#include "tests/controls/button_form.h"
#include "tests/helpviewer/fake_page_view.h"
#include "tests/vfxform/modal_script.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace veltrane::testing {
namespace {

using quenlit::FrmPop;

constexpr wchar_t kPage[] = L"C:\\Veltrane\\Help\\en\\rtp.html";

class HelpPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        apartment_ = std::make_unique<ComApartment>();
        for (const wchar_t* dll : {L"Libraries\\Common.dll", L"Libraries\\Graph.dll", L"Libraries\\Orbrin.dll"})
            libraries_.push_back(std::make_unique<RegisteredLibrary>(StagedLibrary(dll)));
    }
    // Runs in the reverse order of the setup: the libraries go while the apartment they were
    // registered in still stands. Both are static members, so without these two lines they would
    // last until the process ends.
    static void TearDownTestSuite() {
        libraries_.clear();
        apartment_.reset();
    }
    // The libraries are registered once for the suite, but the result is checked before each test.
    // A failed registration then stops every test here, instead of letting it run into missing
    // controls.
    void SetUp() override {
        for (const auto& library : libraries_) ASSERT_HRESULT_SUCCEEDED(library->registration());
    }

    // A factory that makes the stand-in and keeps it for the test.
    quenlit::ViewFactory Factory(bool documentLater = false) {
        return [this, documentLater](HWND parent, IDispatch** view, HWND* window) -> HRESULT {
            ++created;
            // Two owners result: the fixture's pointer and the caller, for whom a reference is
            // added below. Without that second reference the panel's release would use up the
            // fixture's own and leave it pointing at a deleted object.
            fake = FakePageView::Make(parent, htmlview::kDocumentWindowClass, documentLater);
            *view = static_cast<IDispatch*>(fake.Get());
            (*view)->AddRef();
            // The window is an optional result; a caller that has no use for it passes null.
            if (window) *window = fake->OuterWindow();
            return S_OK;
        };
    }
    // Loads the panel without its host, so no fade-in or message loop runs and the tests raise the
    // page events themselves. A failed load is reported with EXPECT, because ASSERT cannot be used
    // in a function that returns a value. Each test unloads the panel itself.
    std::unique_ptr<FrmPop> LoadPanel(bool documentLater = false) {
        auto panel = std::make_unique<FrmPop>(kPage, Factory(documentLater), htmlview::kDocumentWindowClassA);
        forms::FormOptions options;
        options.style = WS_POPUP | WS_CLIPCHILDREN;
        EXPECT_TRUE(panel->Load(L"", 420, GetSystemMetrics(SM_CYSCREEN), options));
        return panel;
    }

    comkit::ComPtr<FakePageView> fake;
    // Counts factory calls; zero proves that the host gave up before it asked for a viewer.
    int created = 0;

private:
    static inline std::unique_ptr<ComApartment> apartment_;
    static inline std::vector<std::unique_ptr<RegisteredLibrary>> libraries_;
};

TEST_F(HelpPanelTest, SetsTheViewerUpByItsIdsThenNavigatesToThePage) {
    auto panel = LoadPanel();
    ASSERT_TRUE(fake);
    EXPECT_HRESULT_SUCCEEDED(panel->SetupFailure());
    EXPECT_TRUE(panel->CloseButton());
    EXPECT_TRUE(fake->Connected());
    // The order counts: entry i is compared with the viewer's call i, so moving a setting in the
    // panel means moving it here too.
    struct Expected {
        DISPID id;
        bool value;
    } settings[] = {{550, true}, {551, true}, {554, true}, {406, false}, {403, false}, {555, false}, {407, false}};
    const std::vector<ViewCall>& calls = fake->Calls();
    // Seven settings and one navigation make eight calls. This must be an ASSERT, since the loop
    // below indexes the calls and would read past the end of a shorter list.
    ASSERT_EQ(calls.size(), std::size(settings) + 1);
    for (size_t i = 0; i < std::size(settings); ++i) {
        SCOPED_TRACE(settings[i].id);
        EXPECT_EQ(calls[i].id, settings[i].id);
        EXPECT_EQ(calls[i].kind, DISPATCH_PROPERTYPUT);
        EXPECT_EQ(calls[i].type, VT_BOOL);
        EXPECT_EQ(calls[i].flag, settings[i].value);
    }
    EXPECT_EQ(calls.back().id, 500);  // Navigate2 with the page path alone
    EXPECT_EQ(calls.back().kind, DISPATCH_METHOD);
    EXPECT_EQ(calls.back().type, VT_BSTR);
    EXPECT_EQ(calls.back().text, kPage);
    // No input reaches the page before the filter is on it.
    EXPECT_FALSE(IsWindowEnabled(panel->PictureWindow()));
    EXPECT_FALSE(panel->Filter().Installed());
    panel->Unload();
}

// Any of the three events may come first, so each takes a turn at it on a new panel. The four
// events raised after it include that first one twice, and the install count must still be 1.
TEST_F(HelpPanelTest, EachNavigationEventInstallsTheFilterOnceOnly) {
    for (DISPID first : std::initializer_list<DISPID>{htmlview::kEventNavigateComplete2, htmlview::kEventDocumentComplete,
                         htmlview::kEventNavigateError}) {
        SCOPED_TRACE(first);
        auto panel = LoadPanel();
        fake->Raise(first);
        EXPECT_TRUE(panel->Filter().Installed());
        EXPECT_EQ(panel->Filter().PaneWindow(), fake->DocumentWindow());
        EXPECT_TRUE(IsWindowEnabled(panel->PictureWindow()));
        EXPECT_TRUE(GetWindowLongPtrW(panel->Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
        for (DISPID again : std::initializer_list<DISPID>{htmlview::kEventNavigateComplete2, htmlview::kEventDocumentComplete,
                             htmlview::kEventNavigateError, first})
            fake->Raise(again);
        EXPECT_EQ(panel->FilterInstalls(), 1);
        panel->Unload();
    }
}

// The first event finds no document window. That attempt must neither count as an install nor keep
// the next event from trying again.
TEST_F(HelpPanelTest, ADocumentWindowMadeLateIsFilteredAtTheNextEvent) {
    auto panel = LoadPanel(true);
    fake->Raise(htmlview::kEventNavigateComplete2);
    EXPECT_FALSE(panel->Filter().Installed());
    fake->MakeDocument();
    fake->Raise(htmlview::kEventDocumentComplete);
    EXPECT_TRUE(panel->Filter().Installed());
    EXPECT_EQ(panel->Filter().PaneWindow(), fake->DocumentWindow());
    EXPECT_EQ(panel->FilterInstalls(), 1);
    panel->Unload();
}

TEST_F(HelpPanelTest, TheFilterSwallowsMenusKeysAndRightClicksAndPassesTheRest) {
    auto panel = LoadPanel();
    fake->Raise(htmlview::kEventDocumentComplete);
    ASSERT_TRUE(panel->Filter().Installed());
    const HWND document = fake->DocumentWindow();
    for (UINT swallowed : std::initializer_list<UINT>{WM_CONTEXTMENU, WM_KEYDOWN, WM_KEYUP, 0x108u, WM_INITMENU, WM_INITMENUPOPUP,
                                                      WM_RBUTTONDOWN, WM_RBUTTONUP}) {
        fake->ForgetMessages();
        // SendMessageW returns after the window's procedure chain has run, so the record is
        // complete at once. An empty record means the filter answered by itself, and 0 is the
        // answer it must give.
        EXPECT_EQ(SendMessageW(document, swallowed, VK_BACK, 0), 0);
        EXPECT_TRUE(fake->DocumentMessages().empty()) << std::hex << swallowed;
    }
    for (UINT passed : std::initializer_list<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEWHEEL, WM_CHAR, WM_MBUTTONDOWN, WM_SYSKEYDOWN,
                        WM_MOUSEMOVE, WM_VSCROLL}) {
        fake->ForgetMessages();
        SendMessageW(document, passed, 0, 0);
        // Comparing the whole list shows that the message arrived exactly once and brought no
        // other with it.
        EXPECT_EQ(fake->DocumentMessages(), std::vector<UINT>{passed}) << std::hex << passed;
    }
    panel->Unload();
}

// Hears the panel's unload after its own handler, while its windows exist.
struct UnloadProbe final : forms::FormEvents {
    // Must be set before the probe is added to a form: FormUnload calls it unchecked, and an empty
    // std::function throws.
    std::function<void()> onUnload;
    void FormUnload(forms::Form&) override { onUnload(); }
};

TEST_F(HelpPanelTest, TheFilterIsGoneWhenThePanelUnloads) {
    auto panel = LoadPanel();
    fake->Raise(htmlview::kEventNavigateError);
    ASSERT_TRUE(panel->Filter().Installed());
    std::vector<UINT> reached;
    // Starts as true so that the test fails if the probe is not called at all.
    bool installed = true;
    UnloadProbe probe;
    probe.onUnload = [&] {
        installed = panel->Filter().Installed();
        fake->ForgetMessages();
        // Both messages are ones the installed filter swallows, so their arrival shows that the
        // document window has its own procedure back. They have to be sent from within the unload,
        // while the window still exists.
        SendMessageW(fake->DocumentWindow(), WM_RBUTTONDOWN, MK_RBUTTON, 0);
        SendMessageW(fake->DocumentWindow(), WM_KEYDOWN, VK_F5, 0);
        reached = fake->DocumentMessages();
    };
    panel->AddEventListener(probe);
    panel->Unload();
    // The probe is declared after the panel and so is destroyed before it; left registered, it
    // would leave the panel with a dangling listener.
    panel->RemoveEventListener(probe);
    EXPECT_FALSE(installed);
    EXPECT_EQ(reached, (std::vector<UINT>{WM_RBUTTONDOWN, WM_KEYDOWN}));
}

struct ClassSearch {
    const wchar_t* name;
    HWND found;
};

BOOL CALLBACK MatchClass(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<ClassSearch*>(data);
    // Zeroed, so a failed GetClassNameW leaves an empty name that does not match.
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (wcscmp(name, search->name) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

// Finds the first top-level window of this class on the calling thread, or nullptr. It can see the
// panel because the host runs on the test's own thread.
HWND ThreadWindowOfClass(const wchar_t* className) {
    ClassSearch search{className, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &MatchClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The rectangle is mapped as two points. A child at screen x 1519 in a parent whose client area
// begins at 1515 gets left 4.
RECT ClientPlaceIn(HWND child, HWND parent) {
    RECT place{};
    GetWindowRect(child, &place);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

TEST_F(HelpPanelTest, ThePanelStandsTopmostAgainstTheRightEdgeAndClosesWithItsButton) {
    // On a screen 1920 wide the panel must reach from 1515 to 1935, which leaves 405 of its 420
    // columns in view.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    HWND panel = nullptr;
    // Filled in by the script while the windows exist and checked after the host has returned. An
    // empty value means that its step was not reached, which a zero rectangle could not tell.
    std::optional<RECT> rest, box, picture;
    bool panelTopmost = false, backdropUnder = false;
    uint32_t boxFace = 0, pictureFace = 0;
    Script script(
        {[&] { return (panel = ThreadWindowOfClass(L"VeltraneHelpPanel")) != nullptr; },
         // At rest once the fade-in has ended and the panel takes input.
         [&] { return IsWindowVisible(panel) && IsWindowEnabled(panel); },
         [&] {
             RECT r{};
             GetWindowRect(panel, &r);
             rest = r;
             panelTopmost = GetWindowLongPtrW(panel, GWL_EXSTYLE) & WS_EX_TOPMOST;
             const HWND backdrop = ThreadWindowOfClass(L"VeltraneFrmBG");
             // Wine keeps the owner of a topmost window right under it
             // without the flag of its own.
             backdropUnder = backdrop && GetWindow(panel, GW_HWNDNEXT) == backdrop;
             fake->Raise(htmlview::kEventDocumentComplete);
             return true;
         },
         [&] {
             // The close button and the viewer's container, read back from
             // their own surfaces.
             for (HWND child = GetWindow(panel, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                 // Among the panel's direct children a width of 25 marks the close button, and
                 // anything else is taken for the container. A further child of another width
                 // could overwrite the container's values.
                 const RECT place = ClientPlaceIn(child, panel);
                 if (place.right - place.left == 25) {
                     box = place;
                     boxFace = WindowPixels(child).At(2, 2);
                     // The face is read before this click, which closes the panel. The walk then
                     // continues from the same child, so the windows have to outlive both
                     // messages; otherwise GetWindow would find no next child.
                     SendMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
                     SendMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
                 } else {
                     picture = place;
                     // Rows count from 0, so height minus 1 is the last one; this is the bottom
                     // left pixel, away from the close button.
                     pictureFace = WindowPixels(child).At(0, place.bottom - place.top - 1);
                 }
             }
             return true;
         }},
        &panel, 15000);
    // Returns once the script's click has closed the panel, so the script must be in place
    // beforehand.
    const bool shown = quenlit::RunHelpViewer(L"7|en", L"C:\\Veltrane", Factory(), htmlview::kDocumentWindowClassA);
    EXPECT_FALSE(script.TimedOut());
    EXPECT_TRUE(shown);
    ASSERT_TRUE(rest);
    // 420 pixels wide against the right edge, its rightmost 15 beyond it.
    EXPECT_EQ(rest->left, screenWidth - 420 + 15);
    EXPECT_EQ(rest->top, 0);
    EXPECT_EQ(rest->right - rest->left, 420);
    EXPECT_EQ(rest->bottom - rest->top, screenHeight);
    EXPECT_TRUE(panelTopmost);
    EXPECT_TRUE(backdropUnder);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->left, 4);
    EXPECT_EQ(box->top, 4);
    EXPECT_EQ(box->bottom - box->top, 25);
    EXPECT_EQ(boxFace, Rgb(255, 0, 0));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->left, 0);
    EXPECT_EQ(picture->top, 0);
    EXPECT_EQ(picture->right, 405);  // what is on the screen
    EXPECT_EQ(picture->bottom, screenHeight);
    EXPECT_EQ(pictureFace, Rgb(240, 240, 240));
    ASSERT_TRUE(fake);
    // The navigation must be the last call even here, after a page event: installing the filter
    // adds no call to the viewer.
    EXPECT_EQ(fake->Calls().back().text, L"C:\\Veltrane\\Help\\en\\rtp.html");
}

TEST_F(HelpPanelTest, ARefusedCommandLineShowsNothing) {
    // In turn: nothing at all, no separator, a topic past 13, an empty folder, parent steps, a
    // drive and a slash in the folder. No script is needed, as a refusal returns without waiting
    // for a click.
    for (const wchar_t* arguments : {L"", L"7", L"14|en", L"7|", L"7|..\\..", L"7|C:\\x", L"7|en/x"}) {
        EXPECT_FALSE(quenlit::RunHelpViewer(arguments, L"C:\\Veltrane", Factory(), htmlview::kDocumentWindowClassA))
            << arguments;
    }
    EXPECT_EQ(created, 0);
    EXPECT_FALSE(ThreadWindowOfClass(L"VeltraneHelpPanel"));
}

}  // namespace
}  // namespace veltrane::testing

// The real Quenlit.dll, started the way the main program's help buttons start
// it (OpenHelpPage through a ClassExec runner): it shows the topic's page of
// the language's folder in the topmost panel against the right edge, ends
// with its close button, and at most one runs; a refused command line ends
// it without a window. The page shown is told by its pixels: the panel's
// part of the screen against the same page drawn here by the page viewer.
#include "app/core/shared/help_page.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/win32/scoped_handles.h"
#include "outside/htmlview/html_view.h"
#include "suite/exec/class_exec.h"
#include "tests/common/com_test_support.h"
#include "tests/support/program_folder.h"

#include <gtest/gtest.h>

#include <exdisp.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace veltrane::testing {
namespace {

using Pixels = std::vector<uint32_t>;

struct PanelSearch {
    DWORD processId;
    HWND panel;
};

BOOL CALLBACK MatchPanel(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<PanelSearch*>(data);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (wcscmp(name, L"VeltraneHelpPanel") != 0 || (search->processId && owner != search->processId)) return TRUE;
    search->panel = window;
    return FALSE;
}

// The panel of the process (of any process for id 0), nullptr when none.
HWND PanelOf(DWORD processId) {
    PanelSearch search{processId, nullptr};
    EnumWindows(&MatchPanel, reinterpret_cast<LPARAM>(&search));
    return search.panel;
}

// Copies a screen rectangle (what the X server shows there).
Pixels ScreenPixels(const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    Pixels pixels(static_cast<size_t>(width) * height);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    win32::ScopedWindowDc screen(nullptr);
    win32::ScopedMemoryDc dc(CreateCompatibleDC(screen.get()));
    void* bits = nullptr;
    win32::ScopedGdiObject bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc || !bitmap || !bits) return pixels;
    {
        win32::ScopedSelection selection(dc.get(), bitmap.get());
        BitBlt(dc.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY);
        GdiFlush();
    }
    const auto* source = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = source[i] & 0xFFFFFF;
    return pixels;
}

class PageReference {
public:
    // The page drawn by the page viewer at the panel's pane size.
    static Pixels Draw(const std::filesystem::path& page, int width, int height) {
        Pixels pixels(static_cast<size_t>(width) * height);
        HWND parent = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, -4000, 0, width, height, nullptr,
                                      nullptr, nullptr, nullptr);
        comkit::ComPtr<IDispatch> view;
        HWND document = nullptr;
        if (SUCCEEDED(htmlview::CreateHtmlView(parent, view.Put(), &document))) {
            comkit::ComPtr<comkit::EventSink> events = comkit::EventSink::Make(DIID_DWebBrowserEvents2);
            EXPECT_HRESULT_SUCCEEDED(events->Connect(view.Get()));
            comkit::Bstr path(page.wstring().c_str());
            EXPECT_HRESULT_SUCCEEDED(comkit::LateInvokeId(view.Get(), htmlview::kDispidNavigate2, DISPATCH_METHOD,
                                                          {comkit::TextValue(path.Get())}));
            // The page loads from the window's queue.
            EXPECT_TRUE(PumpUntil([&] { return events->Count(htmlview::kEventDocumentComplete) > 0; }, 5000));
            events->Disconnect();
            BITMAPINFO info{};
            info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            win32::ScopedWindowDc screen(nullptr);
            win32::ScopedMemoryDc dc(CreateCompatibleDC(screen.get()));
            void* bits = nullptr;
            win32::ScopedGdiObject bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
            if (dc && bitmap && bits) {
                win32::ScopedSelection selection(dc.get(), bitmap.get());
                SendMessageW(document, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
                GdiFlush();
                const auto* source = static_cast<const uint32_t*>(bits);
                for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = source[i] & 0xFFFFFF;
            }
        }
        view.Reset();
        DestroyWindow(parent);
        return pixels;
    }
};

// Share of equal pixels in the page's text area (clear of the close button
// and the scroll bar).
double Likeness(const Pixels& a, const Pixels& b, int width, int height) {
    int same = 0, all = 0;
    for (int y = 40; y < std::min(height, 600); ++y)
        for (int x = 40; x < width - 30; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            same += a[i] == b[i];
            ++all;
        }
    return all ? static_cast<double>(same) / all : 0;
}

class HelpViewerProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        apartment_ = std::make_unique<ComApartment>();
        for (const wchar_t* dll : {L"Libraries\\Common.dll", L"Libraries\\Graph.dll", L"Libraries\\Orbrin.dll"})
            libraries_.push_back(std::make_unique<RegisteredLibrary>(StagedLibrary(dll)));
    }
    static void TearDownTestSuite() {
        libraries_.clear();
        apartment_.reset();
    }
    void SetUp() override {
        for (const auto& library : libraries_) ASSERT_HRESULT_SUCCEEDED(library->registration());
        ASSERT_TRUE(std::filesystem::exists(folder / L"Quenlit.dll"));
    }
    void TearDown() override { runner.Terminate(); }

    // The panel of the runner's viewer once its fade-in has ended.
    // nullptr when no panel of the runner's viewer became visible and enabled.
    HWND PanelAtRest() {
        HWND panel = nullptr;
        // Made enabled and hidden, disabled at its load, shown for the
        // fade-in and enabled again once it has ended.
        const bool atRest = PumpUntil(
            [&] {
                return (panel = PanelOf(runner.ProcessId())) && IsWindowVisible(panel) && IsWindowEnabled(panel);
            },
            10000);
        return atRest ? panel : nullptr;
    }
    // The process held open while it runs (the runner holds it too, so an
    // ended child can still be opened while the runner keeps it).
    static win32::ScopedHandle Hold(DWORD processId) {
        return win32::ScopedHandle(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    }
    // The exit code once the process has ended; nothing when it runs on or
    // cannot be watched.
    static std::optional<DWORD> ExitCode(const win32::ScopedHandle& process, DWORD timeoutMs) {
        DWORD code = 0;
        if (!process || WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(process.get(), &code))
            return std::nullopt;
        return code;
    }

    const std::filesystem::path folder = StagedProgramFolder();
    app::ClassExec runner;

private:
    static inline std::unique_ptr<ComApartment> apartment_;
    static inline std::vector<std::unique_ptr<RegisteredLibrary>> libraries_;
};

TEST_F(HelpViewerProgramTest, ShowsTheTopicsPageInTheTopmostPanelAndEndsWithItsCloseButton) {
    ASSERT_TRUE(app::OpenHelpPage(runner, folder.wstring(), 7, L"en"));
    const HWND panel = PanelAtRest();
    ASSERT_TRUE(panel);

    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT place{};
    GetWindowRect(panel, &place);
    // 420 pixels wide, as high as the screen, its rightmost 15 beyond the screen's edge.
    EXPECT_EQ(place.right - place.left, 420);
    EXPECT_EQ(place.bottom - place.top, screenHeight);
    EXPECT_EQ(place.top, 0);
    EXPECT_EQ(place.right, screenWidth + 15);
    EXPECT_TRUE(GetWindowLongPtrW(panel, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // The page on the screen is rtp.html of "en", not another topic's.
    const int paneWidth = 405;
    const Pixels rtp = PageReference::Draw(folder / L"Help\\en\\rtp.html", paneWidth, screenHeight);
    const Pixels welcome = PageReference::Draw(folder / L"Help\\en\\welcome.html", paneWidth, screenHeight);
    Pixels shown;
    // A busy machine may paint late: look again for a while.
    PumpUntil(
        [&] {
            shown = ScreenPixels({place.left, 0, screenWidth, screenHeight});
            return Likeness(shown, rtp, paneWidth, screenHeight) > 0.99;
        },
        5000);
    EXPECT_GT(Likeness(shown, rtp, paneWidth, screenHeight), 0.99);
    EXPECT_LT(Likeness(shown, welcome, paneWidth, screenHeight), 0.97);

    // Its close button: the 25-pixel child in the top-left corner.
    HWND close = nullptr;
    for (HWND child = GetWindow(panel, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT box{};
        GetWindowRect(child, &box);
        if (box.right - box.left == 25 && box.bottom - box.top == 25 && box.left == place.left + 4 && box.top == 4)
            close = child;
    }
    ASSERT_TRUE(close);
    const win32::ScopedHandle process = Hold(runner.ProcessId());
    ASSERT_TRUE(process);
    // A real click where the button is: it lies above the page.
    RECT box{};
    GetWindowRect(close, &box);
    const POINT middle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    EXPECT_EQ(WindowFromPoint(middle), close);
    SetCursorPos(middle.x, middle.y);
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    EXPECT_EQ(SendInput(2, clicks, sizeof(INPUT)), 2u);
    EXPECT_EQ(ExitCode(process, 5000), std::optional<DWORD>(0));
    EXPECT_FALSE(runner.Running());
}

struct ProcessWindowSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK MatchProcessWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<ProcessWindowSearch*>(data);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || wcscmp(name, search->className) != 0 || !IsWindowVisible(window)) return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK MatchDocument(HWND window, LPARAM data) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (wcscmp(name, htmlview::kDocumentWindowClass) == 0) *reinterpret_cast<HWND*>(data) = window;
    return TRUE;
}

// A shown pop-up menu of the process (class "#32768"), nullptr when none.
HWND MenuOf(DWORD processId) {
    ProcessWindowSearch search{processId, L"#32768", nullptr};
    EnumWindows(&MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST_F(HelpViewerProgramTest, ThePageTakesTheWheelButNoKeysOrContextMenu) {
    ASSERT_TRUE(app::OpenHelpPage(runner, folder.wstring(), 1, L"en"));  // the test page, longer than the screen
    const HWND panel = PanelAtRest();
    ASSERT_TRUE(panel);
    // The viewer's document window, wherever it lies below the panel.
    HWND document = nullptr;
    EnumChildWindows(panel, &MatchDocument, reinterpret_cast<LPARAM>(&document));
    ASSERT_TRUE(document);
    // Its container takes input from the first page event on, with the
    // filter in place.
    ASSERT_TRUE(PumpUntil([&] { return IsWindowEnabled(GetParent(document)) != FALSE; }, 5000));
    // What the page shows: the panel's part of the screen (another
    // process's scroll position cannot be read).
    RECT place{};
    GetWindowRect(panel, &place);
    const int width = GetSystemMetrics(SM_CXSCREEN) - place.left, height = place.bottom;
    const RECT pane{place.left, 0, place.left + width, height};
    auto settled = [&] {
        Pixels now = ScreenPixels(pane);
        PumpUntil(
            [&] {
                Pixels again = ScreenPixels(pane);
                const bool same = again == now;
                now = std::move(again);
                return same;
            },
            2000);
        return now;
    };
    const Pixels top = settled();

    // The wheel scrolls the page.
    PostMessageW(document, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(1000, 300));
    Pixels scrolled;
    ASSERT_TRUE(PumpUntil([&] { return (scrolled = ScreenPixels(pane)) != top; }, 5000));
    scrolled = settled();
    // Home would scroll back to the top, F5 reload the page, Backspace go
    // back: the filter takes them.
    for (WPARAM key : {VK_HOME, VK_F5, VK_BACK}) {
        PostMessageW(document, WM_KEYDOWN, key, 1);
        PostMessageW(document, WM_KEYUP, key, 0xC0000001);
    }
    // No context menu opens, by request or by right click.
    PostMessageW(document, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(document), MAKELPARAM(1000, 300));
    PostMessageW(document, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(50, 50));
    PostMessageW(document, WM_RBUTTONUP, 0, MAKELPARAM(50, 50));
    EXPECT_FALSE(PumpUntil([&] { return MenuOf(runner.ProcessId()) != nullptr; }, 500));
    // Still the same page, still where the wheel left it.
    EXPECT_GT(Likeness(settled(), scrolled, width, height), 0.999);
}

TEST_F(HelpViewerProgramTest, StartingAgainEndsTheViewerOfTheEarlierCall) {
    ASSERT_TRUE(app::OpenHelpPage(runner, folder.wstring(), 2, L"de"));
    const win32::ScopedHandle first = Hold(runner.ProcessId());
    ASSERT_TRUE(first);
    ASSERT_TRUE(PanelAtRest());
    ASSERT_TRUE(app::OpenHelpPage(runner, folder.wstring(), 10, L"de"));
    // Ended by the runner, as the second start ends the first.
    EXPECT_TRUE(ExitCode(first, 5000).has_value());
    ASSERT_TRUE(PanelAtRest());
    EXPECT_EQ(PanelOf(0), PanelOf(runner.ProcessId()));
}

TEST_F(HelpViewerProgramTest, ARefusedCommandLineEndsWithoutAWindow) {
    // Each ends by itself, normally (exit code 0), and not by a crash.
    for (const auto& [topic, helpFolder] : std::vector<std::pair<int, const wchar_t*>>{
             {7, L".."}, {7, L"en\\..\\.."}, {7, L"C:"}, {7, L"abcdefghijklmnopqrstu"}, {14, L"en"}}) {
        ASSERT_TRUE(app::OpenHelpPage(runner, folder.wstring(), topic, helpFolder)) << helpFolder;
        const DWORD processId = runner.ProcessId();
        const win32::ScopedHandle process = Hold(processId);
        ASSERT_TRUE(process) << helpFolder;
        EXPECT_EQ(ExitCode(process, 5000), std::optional<DWORD>(0)) << topic << " " << helpFolder;
        EXPECT_FALSE(PanelOf(processId)) << helpFolder;
    }
}

}  // namespace
}  // namespace veltrane::testing

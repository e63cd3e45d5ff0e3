#include "suite/exec/class_exec.h"
#include "app/core/shared/app_sound.h"
#include "suite/window/form_icon.h"
#include "app/core/shared/help_page.h"
#include "libs/win32/program_paths.h"
#include "app/core/shared/timed_wait.h"
#include "app/core/shared/window_routines.h"

#include "tests/support/temp_folder.h"

#include <windows.h>

#include <commctrl.h>
#include <mmsystem.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace veltrane::app;
using veltrane::testing::ReadWholeFile;
using veltrane::testing::TempFolder;

namespace {

// A plain top-level window of this thread, destroyed with the object.
class PlainWindow {
public:
    explicit PlainWindow(const wchar_t* className = L"STATIC") {
        window_ = CreateWindowExW(0, className, L"plain", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    }
    ~PlainWindow() {
        if (window_) DestroyWindow(window_);
    }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
};

std::filesystem::path TestProgramFolder() { return std::filesystem::path(veltrane::win32::ProgramFolder()); }

TEST(WindowRoutines, TopMostWithoutMovingOrSizing) {
    PlainWindow window;
    ASSERT_TRUE(window.get());
    RECT before{}, after{};
    GetWindowRect(window.get(), &before);
    SetTopMost(window.get());
    GetWindowRect(window.get(), &after);
    EXPECT_TRUE(GetWindowLongW(window.get(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(EqualRect(&before, &after));
    FlashForm(window.get());  // reports nothing; must simply not disturb the window
    EXPECT_TRUE(IsWindow(window.get()));
}

// Wine keeps no UI state for list views, so the test watches the request
// itself arrive at a window that records it.
WPARAM g_uiStateRequest = 0;
LRESULT CALLBACK RecordUiState(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHANGEUISTATE) g_uiStateRequest = wParam;
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(WindowRoutines, ExplorerThemeAsksToHideFocusRectangles) {
    WNDCLASSW cls{};
    cls.lpfnWndProc = RecordUiState;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = L"AppcoreUiStateRecorder";
    RegisterClassW(&cls);
    PlainWindow window(L"AppcoreUiStateRecorder");
    ASSERT_TRUE(window.get());
    g_uiStateRequest = 0;
    SetExplorerTheme(window.get());
    EXPECT_EQ(LOWORD(g_uiStateRequest), UIS_SET);
    EXPECT_EQ(HIWORD(g_uiStateRequest), UISF_HIDEFOCUS);
}

TEST(FormIcon, BigAndSmallIconsGoToTheWindowAndItsTopmostOwner) {
    PlainWindow top;
    HWND middle = CreateWindowExW(0, L"STATIC", L"middle", WS_POPUP, 0, 0, 10, 10, top.get(), nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    HWND window = CreateWindowExW(0, L"STATIC", L"owned", WS_POPUP, 0, 0, 10, 10, middle, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(middle && window);
    SetFormIcon(window, L"APPICON");
    for (HWND w : {top.get(), window}) {
        EXPECT_NE(SendMessageW(w, WM_GETICON, ICON_BIG, 0), 0);
        EXPECT_NE(SendMessageW(w, WM_GETICON, ICON_SMALL, 0), 0);
    }
    EXPECT_EQ(SendMessageW(middle, WM_GETICON, ICON_BIG, 0), 0);  // only the topmost owner
    const auto big = SendMessageW(window, WM_GETICON, ICON_BIG, 0);
    const auto small = SendMessageW(window, WM_GETICON, ICON_SMALL, 0);
    EXPECT_NE(big, small);  // two sizes
    DestroyWindow(window);
    DestroyWindow(middle);
}

TEST(WindowRoutines, WorkAreaInTwips) {
    RECT pixels{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &pixels, 0));
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    WorkArea area;
    ASSERT_TRUE(GetWorkArea(area));
    EXPECT_GT(area.width, 0);
    // Back to pixels, the twips give the work area the system reports.
    EXPECT_EQ((area.width * dpiX + 720) / 1440, pixels.right - pixels.left);
    EXPECT_EQ((area.height * dpiY + 720) / 1440, pixels.bottom - pixels.top);
    EXPECT_EQ((area.left * dpiX + 720) / 1440, pixels.left);
}

TEST(TimedWait, CounterDifferenceSurvivesTheWrap) {
    EXPECT_EQ(MillisecondsBetween(0xFFFFFF00u, 0x00000100u), 0x200u);
    EXPECT_EQ(MillisecondsBetween(5, 5), 0u);
}

int g_ticks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }

TEST(TimedWait, MessagesRunWhileWaiting) {
    g_ticks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, CountTick);
    const DWORD start = timeGetTime();
    WaitSeconds(1);
    const DWORD passed = timeGetTime() - start;
    KillTimer(nullptr, timer);
    EXPECT_GT(passed, 1000u);  // the wait lasts at least its time
    EXPECT_GT(g_ticks, 0);     // and the timer ran inside it

    // No wait at all for zero or less: far less than the second that one
    // unit takes, even on a busy machine.
    for (const int32_t seconds : {0, -1}) {
        const DWORD zeroStart = timeGetTime();
        WaitSeconds(seconds);
        EXPECT_LT(timeGetTime() - zeroStart, 500u) << seconds;
    }
}

TEST(AppSound, SilentWhenSoundsAreOffOrFileMissing) {
    EXPECT_EQ(SoundFilePath(L"C:\\P", L"__load.wav"), L"C:\\P\\Media\\Sounds\\__load.wav");
    EXPECT_FALSE(PlayAppSound(L"__load.wav", 0));
    EXPECT_FALSE(PlayAppSound(L"no-such-sound-file.wav", 1));
}

TEST(HelpPage, OneViewerAtATime) {
    // The exec helper stands in for the viewer: given "topic|folder" it notes
    // its command line and stays until ended.
    TempFolder folder;
    std::filesystem::copy_file(TestProgramFolder() / L"appcore_exec_helper.exe", folder.path() / L"Quenlit.dll");
    ClassExec helpProc;
    ASSERT_TRUE(OpenHelpPage(helpProc, folder.wpath(), 5, L"en"));
    EXPECT_TRUE(helpProc.CommandLine().ends_with(L"Quenlit.dll 5|en")) << helpProc.CommandLine();
    HANDLE first = OpenProcess(SYNCHRONIZE, FALSE, helpProc.ProcessId());
    ASSERT_TRUE(first);
    ASSERT_TRUE(OpenHelpPage(helpProc, folder.wpath(), 7, L"de"));
    EXPECT_EQ(WaitForSingleObject(first, 20000), WAIT_OBJECT_0);
    CloseHandle(first);
    EXPECT_TRUE(helpProc.Running());
    // The viewer got the topic and the folder as its arguments.
    std::string noted;
    for (int i = 0; i < 200 && noted.empty(); ++i) {
        noted = ReadWholeFile(folder.path() / L"viewer-arguments.txt");
        if (noted.empty()) Sleep(25);
    }
    EXPECT_EQ(noted, "7|de");
    helpProc.Terminate();
}

}  // namespace

// Drovask.exe itself, started from a private program folder with the stub
// engine and a private Windows folder: one instance, the ways it ends at
// start-up, site blocking at start, engines that follow the setting, and
// the quick settings panel, read from the screen, following the settings
// switched elsewhere and applying their stored state on a click.
// The program protects every drive that answers; the stub engine does
// nothing with its drive, so the tests follow the engine of drive C.
#include "suite/processes/program_processes.h"
#include "suite/window/quoted_program.h"
#include "libs/win32/scoped_handles.h"
#include "tests/background/background_fixture.h"
#include "tests/images/registered_libraries.h"
#include "tests/rtp/rtp_screen.h"
#include "tests/support/child_process.h"
#include "tests/support/message_box_finder.h"
#include "tests/support/settings_key.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <type_traits>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltrane::testing {
namespace {

constexpr int kDriveC = 'c';

// The shell's own answer: a modify that changes nothing succeeds only for an
// icon the notification area holds.
bool ShellHoldsIcon(HWND iconWindow) {
    NOTIFYICONDATAW record{};
    record.cbSize = sizeof(record);
    record.hWnd = iconWindow;
    record.uID = 100;
    return Shell_NotifyIconW(NIM_MODIFY, &record) != FALSE;
}

// The program's icon as the notification area draws it (the icon the
// program hands over, drawn at the small icon size on the area's own
// background), looked for in the area's pixels. Under Xvfb the area is
// Wine's stand-alone tray window.
bool TrayShowsIcon(const std::filesystem::path& program) {
    const HWND tray = FindWindowW(nullptr, L"Wine System Tray");
    if (!tray) return false;
    const ScreenImage shown = CaptureClientArea(tray);
    win32::ScopedModule module(LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    const std::unique_ptr<std::remove_pointer_t<HICON>, decltype(&DestroyIcon)> icon(
        static_cast<HICON>(LoadImageW(module.get(), L"APPICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)), &DestroyIcon);
    if (!icon || shown.width < cx || shown.height < cy) return false;
    DibSurface expected(cx, cy, shown.At(0, 0));
    DrawIconEx(expected.dc(), 0, 0, icon.get(), cx, cy, 0, nullptr, DI_NORMAL);
    GdiFlush();
    for (int top = 0; top + cy <= shown.height; ++top)
        for (int left = 0; left + cx <= shown.width; ++left) {
            bool same = true;
            for (int y = 0; y < cy && same; ++y)
                for (int x = 0; x < cx && same; ++x)
                    same = (expected.At(x, y) & 0xFFFFFF) == shown.At(left + x, top + y);
            if (same) return true;
        }
    return false;
}

// The tips the notification area hands its tooltips, read from the area's
// own tooltip windows (their tools live in the area's process, so the
// questions and answers pass through memory there). Under Xvfb the area is
// Wine's stand-alone tray window.
std::vector<std::wstring> TipsTheTrayHolds() {
    std::vector<std::wstring> tips;
    const HWND tray = FindWindowW(nullptr, L"Wine System Tray");
    if (!tray) return tips;
    DWORD areaProcess = 0;
    GetWindowThreadProcessId(tray, &areaProcess);
    const win32::ScopedHandle area(
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, areaProcess));
    if (!area) return tips;
    constexpr size_t kTextChars = 256;
    const auto release = [&area](void* memory) { VirtualFreeEx(area.get(), memory, 0, MEM_RELEASE); };
    const std::unique_ptr<void, decltype(release)> remote(
        VirtualAllocEx(area.get(), nullptr, sizeof(TTTOOLINFOW) + kTextChars * sizeof(wchar_t),
                       MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE),
        release);
    if (!remote) return tips;
    auto* remoteInfo = static_cast<TTTOOLINFOW*>(remote.get());
    auto* remoteText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote.get()) + sizeof(TTTOOLINFOW));
    for (HWND tooltip : WindowsOfProcess(areaProcess, TOOLTIPS_CLASSW)) {
        const auto tools = static_cast<UINT>(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0));
        for (UINT index = 0; index < tools; ++index) {
            TTTOOLINFOW info{};
            info.cbSize = sizeof(info);
            if (!WriteProcessMemory(area.get(), remoteInfo, &info, sizeof(info), nullptr) ||
                !SendMessageW(tooltip, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(remoteInfo)) ||
                !ReadProcessMemory(area.get(), remoteInfo, &info, sizeof(info), nullptr))
                continue;
            info.lpszText = remoteText;
            std::vector<wchar_t> text(kTextChars, L'\0');
            if (!WriteProcessMemory(area.get(), remoteText, text.data(), kTextChars * sizeof(wchar_t), nullptr) ||
                !WriteProcessMemory(area.get(), remoteInfo, &info, sizeof(info), nullptr))
                continue;
            SendMessageW(tooltip, TTM_GETTEXTW, kTextChars, reinterpret_cast<LPARAM>(remoteInfo));
            if (ReadProcessMemory(area.get(), remoteText, text.data(), (kTextChars - 1) * sizeof(wchar_t), nullptr))
                tips.emplace_back(text.data());
        }
    }
    return tips;
}

HWND FormOf(DWORD processId) { return WindowOfProcess(processId, L"Veltrane.Drovask.FrmMain"); }

HWND TrayOf(DWORD processId) { return WindowOfProcess(processId, L"Veltrane.Drovask.SysTray"); }

// The quick settings panel's switches, top to bottom: real-time protection,
// parental control, ad blocker (its drawn controls 60 pixels wide; the
// close button is narrower).
BOOL CALLBACK CollectSwitch(HWND window, LPARAM found) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    RECT place{};
    GetWindowRect(window, &place);
    if (std::wstring(name) == L"VeltraneDrawnControl" && place.right - place.left == 60)
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

std::vector<HWND> PanelSwitches(HWND panel) {
    std::vector<HWND> switches;
    EnumChildWindows(panel, CollectSwitch, reinterpret_cast<LPARAM>(&switches));
    const auto top = [](HWND window) {
        RECT place{};
        GetWindowRect(window, &place);
        return place.top;
    };
    std::sort(switches.begin(), switches.end(), [&](HWND a, HWND b) { return top(a) < top(b); });
    return switches;
}

// What a switch shows on the screen: on with its knob on the right in blue,
// off with it on the left in grey (the other end of the track light);
// nothing while it shows neither.
std::optional<bool> SwitchShown(HWND control) {
    const ScreenImage image = CaptureClientArea(control);
    if (image.width < 60 || image.height < 27) return std::nullopt;
    const auto channel = [](uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    const auto blue = [&](uint32_t p) { return channel(p, 0) > channel(p, 16) + 80 && channel(p, 0) > channel(p, 8) + 40; };
    const auto grey = [&](uint32_t p) {
        return std::abs(channel(p, 16) - channel(p, 8)) < 8 && std::abs(channel(p, 8) - channel(p, 0)) < 8 &&
               channel(p, 16) < 0xB0;
    };
    const auto light = [&](uint32_t p) { return channel(p, 16) > 0xC0 && channel(p, 8) > 0xC0 && channel(p, 0) > 0xC0; };
    constexpr int kLeftKnob = 13, kRightKnob = 46, kMiddle = 13;
    const uint32_t left = image.At(kLeftKnob, kMiddle), right = image.At(kRightKnob, kMiddle);
    if (blue(right) && light(left)) return true;
    if (grey(left) && light(right)) return false;
    return std::nullopt;
}

// The drawing and control libraries the panel is built from, registered
// for the program while a test lives.
class PanelLibraries {
public:
    HRESULT registration() const { return libraries_.registration(); }

private:
    ComApartment apartment_;
    WindowLibraries libraries_;
};

// A press and release on a window of another process with the cursor over
// it, as a user's click (the switches click only under the cursor); the
// click has been handled when it returns.
void PressWindow(HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

class DrovaskProgramTest : public ::testing::Test {
protected:
    DrovaskProgramTest() : program_(true), windowsOverride_(windows_.path()) {
        settings_.SetDword(L"RTProtection", 0);
        settings_.SetDword(L"AdBlocker", 0);
        settings_.SetDword(L"ParentalControl", 0);
    }
    ~DrovaskProgramTest() override { app::EndProgramProcesses(program_.wpath(), L"Engine.dll", 5000); }

    std::unique_ptr<ChildProcess> Start() {
        return std::make_unique<ChildProcess>(program_.path() / "Drovask.exe", L"-Embedding", program_.path());
    }
    // Started and its hidden form is up.
    std::unique_ptr<ChildProcess> StartRunning() {
        auto drovask = Start();
        EXPECT_TRUE(drovask->started());
        EXPECT_TRUE(WaitWhilePumping([&] { return FormOf(drovask->id()) != nullptr; }));
        return drovask;
    }
    // Closed as the session end or a close request would: the form unloads.
    void Close(ChildProcess& drovask) {
        PostMessageW(FormOf(drovask.id()), WM_CLOSE, 0, 0);
        EXPECT_EQ(drovask.WaitForExit(15000), std::optional<DWORD>(0));
    }
    // The icon's click opens the panel; its switches once it is fully shown
    // (it takes input only then).
    // Opens the panel and waits for the end of its fade-in, as the panel
    // tells it: shown and enabled. (Enabled alone is also the moment between
    // the window's creation and its disabling for the fade, before any
    // switch is on it.)
    std::vector<HWND> OpenPanel(ChildProcess& drovask) {
        EXPECT_TRUE(PostMessageW(TrayOf(drovask.id()), 0x200, 100, WM_LBUTTONDOWN));
        HWND panel = nullptr;
        EXPECT_TRUE(WaitWhilePumping([&] {
            panel = WindowOfProcess(drovask.id(), L"Veltrane.Drovask.FrmPop");
            return panel && IsWindowVisible(panel) && IsWindowEnabled(panel);
        }));
        return panel ? PanelSwitches(panel) : std::vector<HWND>();
    }
    DWORD WaitForEngineOfC(DWORD other = 0) {
        DWORD id = 0;
        WaitWhilePumping([&] {
            for (DWORD mark : program_.EngineMarks(kDriveC))
                if (mark != other && ProcessRunning(mark)) id = mark;
            return id != 0;
        });
        return id;
    }

    BackgroundProgramFolder program_;
    PrivateWindowsFolder windows_;
    WindowsFolderOverride windowsOverride_;
    SettingsKey settings_;
};

TEST_F(DrovaskProgramTest, ASecondInstanceEndsAtOnceAndTheFirstRunsOn) {
    auto first = StartRunning();
    auto second = Start();
    ASSERT_TRUE(second->started());
    EXPECT_EQ(second->WaitForExit(15000), std::optional<DWORD>(0));
    EXPECT_TRUE(first->Running());
    Close(*first);
}

TEST_F(DrovaskProgramTest, WithoutTheConfigurationDatabaseItEndsSilently) {
    std::filesystem::remove(program_.path() / "config.sys");
    auto drovask = Start();
    ASSERT_TRUE(drovask->started());
    EXPECT_EQ(drovask->WaitForExit(15000), std::optional<DWORD>(0));
}

TEST_F(DrovaskProgramTest, WithoutTheQueueDatabaseItShowsOneErrorBoxAndEnds) {
    std::filesystem::remove(program_.path() / "trtexp.sys");
    auto drovask = Start();
    ASSERT_TRUE(drovask->started());
    const auto box = WaitForMessageBox(drovask->id(), 15000);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, L"Error!");
    EXPECT_EQ(box->text, L"Error Loading Drovask!");
    CloseMessageBox(*box);
    EXPECT_EQ(drovask->WaitForExit(15000), std::optional<DWORD>(1));
}

TEST_F(DrovaskProgramTest, TheSiteBlockIsAppliedAtStartAndFollowsTheSetting) {
    std::filesystem::remove(windows_.hosts());
    settings_.SetDword(L"AdBlocker", 1);
    auto drovask = StartRunning();
    const std::string begin = "#--------------------------SiteBlockBoundEx_v51.2.1.256\r\n";
    EXPECT_TRUE(WaitWhilePumping([&] {
        return std::filesystem::exists(windows_.hosts()) && ReadWholeFile(windows_.hosts()).find(begin) == 2;
    }));
    settings_.SetDword(L"AdBlocker", 0);
    EXPECT_TRUE(WaitWhilePumping([&] { return ReadWholeFile(windows_.hosts()).empty(); }));
    Close(*drovask);
}

// At start the program shows its icon (the icon's own window) with its
// whole tip and runs the updater's version check once, whatever UpdateMode
// says; the updater is the stub, which leaves its command line.
TEST_F(DrovaskProgramTest, ItShowsItsIconAndRunsOneVersionCheckAtStart) {
    std::filesystem::copy_file(TestProgramsFolder() / "background_stub_program.exe", program_.path() / "Update.exe");
    settings_.SetDword(L"UpdateMode", 0);
    auto drovask = StartRunning();
    // The form exists before its load has come to the icon.
    HWND iconWindow = nullptr;
    ASSERT_TRUE(WaitWhilePumping([&] { return (iconWindow = TrayOf(drovask->id())) != nullptr; }));
    // The shell holds the icon and the notification area shows its pixels.
    EXPECT_TRUE(WaitWhilePumping([&] { return ShellHoldsIcon(iconWindow); }));
    EXPECT_TRUE(WaitWhilePumping([&] { return TrayShowsIcon(program_.path() / "Drovask.exe"); }));
    // The area's tooltip holds the whole tip: the product's full name.
    std::vector<std::wstring> tips;
    EXPECT_TRUE(WaitWhilePumping([&] {
        tips = TipsTheTrayHolds();
        return std::find(tips.begin(), tips.end(), L"Veltrane - Malware Security Suite") != tips.end();
    })) << ::testing::PrintToString(tips);
    std::filesystem::path mark;
    ASSERT_TRUE(WaitWhilePumping([&] {
        for (const auto& entry : std::filesystem::directory_iterator(program_.path()))
            if (entry.path().filename().wstring().rfind(L"Update-", 0) == 0 && entry.path().extension() == L".started")
                mark = entry.path();
        return !mark.empty();
    }));
    const std::string bytes = ReadWholeFile(mark);
    const std::wstring commandLine(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    EXPECT_EQ(commandLine, app::QuotedProgram((program_.path() / "Update.exe").wstring()) + L" 0/0/0/0");
    // (The icon leaves with the control as the form unloads, just before the
    // process ends; the shell forgets an ended process's icons on its own,
    // so only the control's own test can tell the two apart.)
    Close(*drovask);
}

// Drovask killed at every step of the hosts-file replacement it makes at
// start: the next start leaves a complete hosts file with the user's lines
// and the block the settings call for, and nothing of the swap beside it.
TEST_F(DrovaskProgramTest, AKillAtAnyStepOfTheHostsSwapLosesNoLine) {
    const std::string user = "# the user's own\r\n10.0.0.7 intranet.example\r\n";
    const std::string begin = "\r\n#--------------------------SiteBlockBoundEx_v51.2.1.256\r\n";
    const std::string end = "\r\n#--------------------------SiteBlockBoundEx_v51.2.1.256[END]\r\n";
    for (const wchar_t* point :
         {L"half:hosts.veltrane.bak.tmp", L"rename:hosts.veltrane.bak.tmp", L"renamed:hosts.veltrane.bak.tmp",
          L"half:hosts.veltrane.new.tmp", L"rename:hosts.veltrane.new.tmp", L"renamed:hosts.veltrane.new.tmp",
          L"rename:hosts.veltrane.new", L"renamed:hosts.veltrane.new"}) {
        SCOPED_TRACE(std::filesystem::path(point).string());
        for (const auto& entry : std::filesystem::directory_iterator(windows_.etc()))
            std::filesystem::remove(entry.path());
        std::ofstream(windows_.hosts(), std::ios::binary) << user;
        settings_.SetDword(L"AdBlocker", 1);
        SetEnvironmentVariableW(L"VELTRANE_CRASH_POINT", point);
        {
            auto killed = Start();
            SetEnvironmentVariableW(L"VELTRANE_CRASH_POINT", nullptr);
            ASSERT_TRUE(killed->started());
            // 86 is the crash point's own exit code: anything else ended it
            // before the point.
            ASSERT_EQ(killed->WaitForExit(15000), std::optional<DWORD>(86)) << "never reached the point";
        }
        // The other list: the restart writes the file again.
        settings_.SetDword(L"AdBlocker", 0);
        settings_.SetDword(L"ParentalControl", 1);
        auto drovask = StartRunning();
        EXPECT_TRUE(WaitWhilePumping([&] {
            const std::string hosts = ReadWholeFile(windows_.hosts());
            return hosts.size() > user.size() + begin.size() + end.size() &&
                   hosts.compare(hosts.size() - end.size(), end.size(), end) == 0;
        }));
        Close(*drovask);
        settings_.SetDword(L"ParentalControl", 0);
        const std::string hosts = ReadWholeFile(windows_.hosts());
        EXPECT_EQ(hosts.substr(0, user.size() + begin.size()), user + begin);
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(windows_.etc()))
            files.insert(entry.path().filename().string());
        EXPECT_EQ(files, (std::set<std::string>{"hosts", "hosts.veltrane.bak"}));
        EXPECT_EQ(ReadWholeFile(windows_.etc() / "hosts.veltrane.bak").substr(0, user.size()), user);
    }
}

TEST_F(DrovaskProgramTest, EnginesFollowProtectionAndAKilledOneIsRestarted) {
    settings_.SetDword(L"RTProtection", 1);
    auto drovask = StartRunning();
    const DWORD first = WaitForEngineOfC();
    ASSERT_NE(first, 0u);
    KillProcess(first);
    const DWORD second = WaitForEngineOfC(first);
    EXPECT_NE(second, 0u);

    settings_.SetDword(L"RTProtection", 0);
    EXPECT_TRUE(WaitWhilePumping([&] { return app::FindProgramProcesses(program_.wpath(), L"Engine.dll").empty(); }));

    settings_.SetDword(L"RTProtection", 1);
    const DWORD third = WaitForEngineOfC(second);
    EXPECT_NE(third, 0u);
    Close(*drovask);
    EXPECT_TRUE(app::FindProgramProcesses(program_.wpath(), L"Engine.dll").empty());
}

// Engines left by an earlier run that was ended from outside are ended
// before the first start.
TEST_F(DrovaskProgramTest, EnginesOfAnEarlierRunAreEndedAtStart) {
    ChildProcess leftover(program_.path() / "Engine.dll", L"-Embedding 121", program_.path());
    ASSERT_TRUE(leftover.started());
    ASSERT_TRUE(WaitWhilePumping([&] { return !program_.EngineMarks('y').empty(); }));
    auto drovask = StartRunning();
    EXPECT_TRUE(leftover.WaitForExit(15000).has_value());
    Close(*drovask);
}

// The open panel follows each setting switched elsewhere (the main window
// writes it to the settings key), off and on again, within the time the
// main window's settings pages take to show it.
TEST_F(DrovaskProgramTest, TheOpenPanelShowsSettingsSwitchedElsewhere) {
    const PanelLibraries libraries;
    ASSERT_HRESULT_SUCCEEDED(libraries.registration());
    const wchar_t* const settings[] = {L"RTProtection", L"ParentalControl", L"AdBlocker"};  // top to bottom
    for (const wchar_t* name : settings) settings_.SetDword(name, 1);
    auto drovask = StartRunning();
    ASSERT_TRUE(WaitWhilePumping([&] { return TrayOf(drovask->id()) != nullptr; }));
    const std::vector<HWND> switches = OpenPanel(*drovask);
    ASSERT_EQ(switches.size(), 3u);
    for (HWND control : switches) EXPECT_TRUE(WaitWhilePumping([&] { return SwitchShown(control) == true; }));
    for (const bool on : {false, true}) {
        for (size_t index = 0; index < 3; ++index) {
            SCOPED_TRACE(std::filesystem::path(settings[index]).string() + (on ? " on" : " off"));
            settings_.SetDword(settings[index], on ? 1 : 0);
            EXPECT_TRUE(WaitWhilePumping([&] { return SwitchShown(switches[index]) == on; }));
        }
    }
    Close(*drovask);
}

// Parental control switched on in the main window while the panel shows it
// off, then the ad blocker switched off in the panel before the settings
// watch has looked: the click applies the stored parental control, so the
// hosts file goes straight from the ad list to the parental list (the file
// the program writes for parental control alone), never to no block.
TEST_F(DrovaskProgramTest, APanelClickAppliesTheStoredValueOfTheOtherSiteSwitch) {
    const PanelLibraries libraries;
    ASSERT_HRESULT_SUCCEEDED(libraries.registration());
    const std::string user = "127.0.0.1 localhost\r\n";
    const std::string begin = "#--------------------------SiteBlockBoundEx_v51.2.1.256\r\n";
    std::ofstream(windows_.hosts(), std::ios::binary) << user;
    const auto blocked = [&] { return ReadWholeFile(windows_.hosts()).find(begin) != std::string::npos; };
    settings_.SetDword(L"ParentalControl", 1);
    std::string parentalOnly;
    {
        auto first = StartRunning();
        ASSERT_TRUE(WaitWhilePumping(blocked));
        parentalOnly = ReadWholeFile(windows_.hosts());
        Close(*first);
    }
    settings_.SetDword(L"ParentalControl", 0);
    settings_.SetDword(L"AdBlocker", 1);
    auto drovask = StartRunning();
    ASSERT_TRUE(WaitWhilePumping([&] { return blocked() && ReadWholeFile(windows_.hosts()) != parentalOnly; }));
    ASSERT_TRUE(WaitWhilePumping([&] { return TrayOf(drovask->id()) != nullptr; }));
    const std::vector<HWND> switches = OpenPanel(*drovask);
    ASSERT_EQ(switches.size(), 3u);
    ASSERT_TRUE(WaitWhilePumping([&] { return SwitchShown(switches[2]) == true; }));
    ASSERT_EQ(SwitchShown(switches[1]), std::optional<bool>(false));

    settings_.SetDword(L"ParentalControl", 1);  // the main window's switch
    PressWindow(switches[2]);                   // the panel's ad blocker, off
    EXPECT_EQ(settings_.GetDword(L"AdBlocker"), 0u);
    EXPECT_EQ(settings_.GetDword(L"ParentalControl"), 1u);
    // (Compared whole, told by size: the lists are long.)
    const auto parentalListAlone = [&] {
        const std::string hosts = ReadWholeFile(windows_.hosts());
        return ::testing::AssertionResult(hosts == parentalOnly)
               << hosts.size() << " bytes, the parental list alone " << parentalOnly.size();
    };
    EXPECT_TRUE(parentalListAlone()) << "the block the click applied";
    EXPECT_TRUE(WaitWhilePumping([&] { return SwitchShown(switches[1]) == true; }));
    EXPECT_EQ(SwitchShown(switches[2]), std::optional<bool>(false));
    Close(*drovask);
    EXPECT_TRUE(parentalListAlone()) << "the settings watch kept it";
}

}  // namespace
}  // namespace veltrane::testing

/*
 * Starts the real Veltrane.exe from a folder of its own and judges it from outside: by the windows
 * and boxes it shows, its exit code, the registry and the arguments noted for the background
 * program. Each process test builds a ProgramFixture, calls Prepare to place the program in it,
 * and only then starts the ChildProcess. Exit code 0 marks a run that went through; 1 marks both a
 * fatal error and a refused command line, so further checks tell those apart. One test starts no
 * process and pins the error texts that the failure test relies on.
 */
#include "app/core/shared/fatal_error_text.h"
#include "tests/appcore/program_fixture.h"
#include "tests/common/com_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/message_box_finder.h"
#include "tests/support/program_folder.h"
#include "tests/support/settings_key.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace veltrane::testing;
using veltrane::app::FatalErrorText;

namespace {

// One minute, applied to each wait separately, so a test with several waits can take a multiple of
// it.
constexpr DWORD kStartMs = 60000;

// Travels through EnumWindows as the LPARAM: processId goes in, found comes back.
struct MainWindowSearch {
    DWORD processId;
    HWND found = nullptr;
};

// TRUE lets the enumeration go on and FALSE ends it at the first match. Process, class and
// visibility must all fit, so a window created but not yet shown is passed over.
BOOL CALLBACK FindMainWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<MainWindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (owner != search.processId || std::wstring(name) != L"VeltraneFrmMain" || !IsWindowVisible(window))
        return TRUE;
    search.found = window;
    return FALSE;
}

// The main window of a process once it is shown (nullptr when it does not
// show within the time).
HWND WaitForMainWindow(DWORD processId, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    do {
        MainWindowSearch search{processId};
        // The return value is no use here, as EnumWindows also returns FALSE when the callback
        // stops it; found holds the answer.
        EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(50);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

// Veltrane.exe copied into a private program folder, run as a real process.
class StartupTest : public ::testing::Test {
protected:
    void Prepare(const ProgramFixture& folder) const {
        folder.AddProgram(StagedProgramFolder() / L"Veltrane.exe", L"Veltrane.exe");
    }
    // Reads the key's default value; a missing key and an unreadable value both give nullopt.
    std::optional<std::wstring> Marker() const {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Veltrane\\Config", 0, KEY_QUERY_VALUE, &key) != 0)
            return std::nullopt;
        wchar_t text[256] = {};
        // Holds back one character, 512 - 2 = 510 bytes, because a registry string may be stored
        // without its terminator; the zeroed last element then ends the text.
        DWORD size = sizeof text - sizeof(wchar_t), type = 0;
        const LONG rc = RegQueryValueExW(key, L"", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? std::optional<std::wstring>(text) : std::nullopt;
    }
    // Inside Marker the local HKEY of the same name hides this member.
    SettingsKey key;
};

// The main road: start-up shows the main window and runs the exit chain
// once the user has closed it.
TEST_F(StartupTest, EmptyCommandLineRunsTheWholeChain) {
    // The window's host, drawing, pictures and controls.
    const RegisteredLibrary libraries[] = {
        RegisteredLibrary(StagedLibrary(L"Libraries\\Common.dll")),
        RegisteredLibrary(StagedLibrary(L"Libraries\\Graph.dll")),
        RegisteredLibrary(StagedLibrary(L"Libraries\\Mirrask.dll")),
        RegisteredLibrary(StagedLibrary(L"Libraries\\Pallisk.dll")),
        RegisteredLibrary(StagedLibrary(L"Libraries\\Orbrin.dll")),
    };
    for (const RegisteredLibrary& library : libraries) ASSERT_HRESULT_SUCCEEDED(library.registration());
    ProgramFixture folder;
    Prepare(folder);
    ChildProcess program(folder.path() / L"Veltrane.exe", L"");
    ASSERT_TRUE(program.started());
    const HWND window = WaitForMainWindow(program.id(), kStartMs);
    ASSERT_NE(window, nullptr) << "the main window shows";
    EXPECT_TRUE(program.Running()) << "and stays until it is closed";
    // Posting returns at once, so a hung program is caught by the bounded wait that follows.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(kStartMs), 0u);
    EXPECT_EQ(Marker(), L"Veltrane_Configs");
    EXPECT_EQ(key.GetDword(L"WindowWidth"), 900u);
    EXPECT_EQ(folder.BackgroundArguments(), "-Embedding");
}

TEST_F(StartupTest, EachFailureShowsOneBoxWithItsCode) {
    const struct {
        const char* what;
        std::function<void(ProgramFixtureOptions&)> change;
        int32_t code;
    } cases[] = {
        {"no configuration database", [](auto& o) { o.configDatabase = false; }, 2},
        {"no background program", [](auto& o) { o.backgroundProgram = false; }, 2},
        {"configuration not validated",
         [](auto& o) { o.configRows[L"CONFIG_DATABASE_VALIDATE"] = L"Other"; }, 6},
        {"no language tables", [](auto& o) { o.languages.clear(); }, 4},
        {"damaged language table",
         [](auto& o) { o.languages[0].texts.push_back({"bad key", "x"}); }, 5},
    };
    for (const auto& c : cases) {
        ProgramFixtureOptions options;
        c.change(options);
        // Keeps only entry 0, the table just damaged, so no intact language is left beside it.
        if (c.code == 5) options.languages.resize(1);
        ProgramFixture folder(options);
        Prepare(folder);
        ChildProcess program(folder.path() / L"Veltrane.exe", L"");
        ASSERT_TRUE(program.started()) << c.what;
        const auto box = WaitForMessageBox(program.id(), kStartMs);
        ASSERT_TRUE(box) << c.what;
        EXPECT_EQ(box->title, L"Veltrane") << c.what;
        // Two cases share code 2, so the box cannot tell them apart; the case's name in the
        // failure message does.
        EXPECT_EQ(box->text, FatalErrorText(c.code)) << c.what;
        CloseMessageBox(*box);
        // One box only: the program ends once it is closed.
        EXPECT_EQ(program.WaitForExit(kStartMs), 1u) << c.what;
    }
}

// The code is written after "150" as text, not added to 1500: -1 gives "150-1", not 1499. Code 0
// has no message line.
TEST_F(StartupTest, FatalTextsPerCode) {
    const struct {
        int32_t code;
        const wchar_t* text;
    } cases[] = {
        {0, L"Err. Number: 1500\r\n"},
        {1, L"Err. Number: 1501\r\nUnexpected error!"},
        {2, L"Err. Number: 1502\r\nError loading configurations and settings!"},
        {3, L"Err. Number: 1503\r\nError loading languages!"},
        {4, L"Err. Number: 1504\r\nLanguage list is empty!"},
        {5, L"Err. Number: 1505\r\nLanguage table activation failed!"},
        {6, L"Err. Number: 1506\r\nConfiguration database reading error!"},
        {7, L"Err. Number: 1507\r\nUnknown error!"},
        {-1, L"Err. Number: 150-1\r\nUnknown error!"},
    };
    for (const auto& c : cases) EXPECT_EQ(FatalErrorText(c.code), c.text) << c.code;
}

TEST_F(StartupTest, RefusedCommandLinesEndWithoutWindowOrConfiguration) {
    ProgramFixture folder;
    Prepare(folder);
    // The quotes keep the path, which contains a space, together as one argument.
    const std::wstring missing = L"\"" + (folder.path() / L"missing folder").wstring() + L"\"";
    for (const std::wstring& arguments : {std::wstring(L"ab"), std::wstring(L"  abc  "), missing}) {
        ChildProcess program(folder.path() / L"Veltrane.exe", arguments);
        ASSERT_TRUE(program.started());
        // A box waiting for a click would keep the process alive past the limit and fail this
        // check.
        EXPECT_EQ(program.WaitForExit(kStartMs), 1u) << arguments;
        EXPECT_FALSE(Marker()) << arguments;  // the configuration was never opened
    }
    // One look after the loop covers all three runs, since they share the folder.
    EXPECT_EQ(folder.BackgroundArguments(0), "");
}

TEST_F(StartupTest, PathOnTheCommandLineTakesTheScanRoad) {
    ProgramFixture folder;
    Prepare(folder);
    folder.folder().WriteFile(L"to scan\\a.txt", "x");
    const std::wstring quoted = L"\"" + (folder.path() / L"to scan").wstring() + L"\"";
    ChildProcess program(folder.path() / L"Veltrane.exe", quoted);
    ASSERT_TRUE(program.started());
    // Where the component libraries are registered the scan window shows and
    // stays until it is closed; it is closed as soon as it shows.
    std::optional<DWORD> exitCode;
    const DWORD start = GetTickCount();
    // WaitForExit also paces the loop at up to 100 ms a turn. WM_CLOSE may be posted more than
    // once while the window lasts. If time runs out, exitCode stays empty and the comparison with
    // 0 fails.
    while (!(exitCode = program.WaitForExit(100)) && GetTickCount() - start < kStartMs)
        if (HWND window = WindowOfProcess(program.id(), L"VeltraneFrmRTP")) PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(Marker(), L"Veltrane_Configs");
    EXPECT_EQ(folder.BackgroundArguments(), "-Embedding");
}

}  // namespace

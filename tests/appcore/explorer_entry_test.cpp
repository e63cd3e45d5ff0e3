// The Explorer entry that the prefix install writes: the command read back
// from HKEY_CLASSES_ROOT for files and folders, and the verb started the way
// the shell starts it, which runs the installed Veltrane.exe with the path.
// The install folder (run-with-explorer-entry made it) holds only the
// installed Veltrane.exe; the test adds a private configuration beside it.
#include "tests/appcore/program_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/settings_key.h"
#include "uninstaller/program/registry_cleanup.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace veltrane::testing;

namespace {

constexpr DWORD kStartMs = 60000;

std::optional<std::wstring> ClassesRootText(const std::wstring& key) {
    wchar_t text[1024] = {};
    DWORD bytes = sizeof text;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(text);
}

bool ConfigurationOpened() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Veltrane\\Config", 0, KEY_QUERY_VALUE, &key) != 0) return false;
    wchar_t text[256] = {};
    DWORD size = sizeof text - sizeof(wchar_t), type = 0;
    const LONG rc = RegQueryValueExW(key, L"", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && std::wstring(text) == L"Veltrane_Configs";
}

struct Started {
    bool launched = false;
    std::wstring image;
    std::optional<DWORD> exitCode;
};

// Starts the verb "Veltrane" for the path with the class the shell gives
// it: "*" for a file, "Directory" for a folder.
Started InvokeVerb(const wchar_t* shellClass, const std::wstring& path) {
    const HANDLE process = StartExplorerVerb(shellClass, path);
    Started started;
    started.launched = process != nullptr;
    if (!started.launched) return started;
    wchar_t image[MAX_PATH * 2] = {};
    DWORD length = MAX_PATH * 2;
    if (QueryFullProcessImageNameW(process, 0, image, &length)) started.image.assign(image, length);
    // The scan window stays until it is closed: it is closed as soon as it
    // shows (the scan itself is the context-menu scan's own test).
    const DWORD start = GetTickCount();
    while (WaitForSingleObject(process, 100) == WAIT_TIMEOUT && GetTickCount() - start < kStartMs)
        if (HWND window = WindowOfProcess(GetProcessId(process), L"VeltraneFrmRTP")) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (GetExitCodeProcess(process, &code)) started.exitCode = code;
    } else {
        TerminateProcess(process, 99);
    }
    CloseHandle(process);
    return started;
}

std::vector<std::wstring> UninstallerClassRootKeys() {
    std::vector<std::wstring> keys;
    for (const auto& step : veltrane::uninstall::RegistryKeySteps())
        if (step.hive == 0x80000000u) keys.emplace_back(step.key);
    return keys;
}

std::vector<std::wstring> Subkeys(const std::wstring& key) {
    std::vector<std::wstring> names;
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(handle, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    RegCloseKey(handle);
    return names;
}

class ExplorerEntry : public ::testing::Test {
protected:
    // The uninstaller's steps in its order leave nothing of the entry (and
    // the shared prefix without it after this program).
    static void TearDownTestSuite() {
        for (const std::wstring& key : UninstallerClassRootKeys())
            EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str()), ERROR_SUCCESS) << key;
        for (const wchar_t* key : {L"*\\shell\\Veltrane", L"Directory\\shell\\Veltrane"}) {
            HKEY left = nullptr;
            EXPECT_NE(RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &left), ERROR_SUCCESS) << key;
        }
    }

    void SetUp() override {
        ASSERT_FALSE(install_.empty()) << "run through run-with-explorer-entry (VELTRANE_EXPLORER_INSTALL)";
        ASSERT_TRUE(std::filesystem::exists(install_ / L"Veltrane.exe"));
        // The private configuration, languages and background stand-in.
        for (const auto& entry : std::filesystem::directory_iterator(fixture_.path()))
            std::filesystem::copy(entry.path(), install_ / entry.path().filename(),
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
    }

    const std::filesystem::path install_ = InstallFolder();
    SettingsKey settings_;
    ProgramFixture fixture_;
};

// The install step leaves the installer's language value from the system's
// user interface language (English 1, German 2), and the first start takes
// it. Declared first: the first start removes the value.
TEST_F(ExplorerEntry, TheFirstStartComesUpInTheSystemsLanguage) {
    const DWORD expected = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_GERMAN ? 2 : 1;
    DWORD language = 0;
    DWORD bytes = sizeof language;
    ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\zTmpVeltrane", L"ATmp", RRF_RT_REG_DWORD, nullptr,
                           &language, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(language, expected);

    fixture_.folder().WriteFile(L"first start\\a file.txt", "nothing here");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Veltrane\\Config");
    const Started started = InvokeVerb(L"Directory", (fixture_.path() / L"first start").wstring());
    ASSERT_TRUE(started.launched);
    EXPECT_EQ(started.exitCode, std::optional<DWORD>(0));
    DWORD chosen = 0;
    bytes = sizeof chosen;
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Veltrane\\Config", L"Language", RRF_RT_REG_DWORD, nullptr,
                           &chosen, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(chosen, expected);
}

TEST_F(ExplorerEntry, CommandsStartTheInstalledProgramWithTheClickedPath) {
    // "%L": the path as the shell has it, not looked up again as a plain path.
    const std::wstring expected = L"\"" + (install_ / L"Veltrane.exe").wstring() + L"\" \"%L\"";
    for (const wchar_t* shellClass : {L"*", L"Directory"}) {
        const std::wstring key = std::wstring(shellClass) + L"\\shell\\Veltrane";
        const auto caption = ClassesRootText(key);
        ASSERT_TRUE(caption) << key;
        EXPECT_FALSE(caption->empty()) << key;
        EXPECT_EQ(ClassesRootText(key + L"\\command"), expected) << key;
    }
}

// The program accepts only a path that exists: it then opens its
// configuration and takes the scan road (exit code 0); a missing path ends
// start-up at once with 1, so the code shows which path arrived.
TEST_F(ExplorerEntry, TheVerbRunsVeltraneWithTheFileOrFolder) {
    fixture_.folder().WriteFile(L"to scan\\a file.txt", "nothing here");
    const std::filesystem::path data = fixture_.path() / L"to scan";
    const struct {
        const wchar_t* shellClass;
        std::wstring path;
        DWORD exitCode;
        bool configurationOpened;
    } cases[] = {
        {L"Directory", data.wstring(), 0, true},
        {L"*", (data / L"a file.txt").wstring(), 0, true},
        {L"*", (data / L"gone.txt").wstring(), 1, false},
    };
    for (const auto& c : cases) {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Veltrane\\Config");
        const Started started = InvokeVerb(c.shellClass, c.path);
        ASSERT_TRUE(started.launched) << c.path;
        EXPECT_EQ(std::filesystem::path(started.image).filename(), L"Veltrane.exe") << started.image;
        EXPECT_EQ(started.exitCode, c.exitCode) << c.path;
        EXPECT_EQ(ConfigurationOpened(), c.configurationOpened) << c.path;
    }
}

// The uninstaller's class-root steps are exactly the entry's keys, each
// subkey before its key, and the entry has no key beyond them.
TEST_F(ExplorerEntry, TheUninstallerStepsAreExactlyTheEntrysKeys) {
    EXPECT_EQ(UninstallerClassRootKeys(),
              (std::vector<std::wstring>{L"*\\shell\\Veltrane\\command", L"*\\shell\\Veltrane",
                                         L"Directory\\shell\\Veltrane\\command", L"Directory\\shell\\Veltrane"}));
    for (const wchar_t* key : {L"*\\shell\\Veltrane", L"Directory\\shell\\Veltrane"}) {
        EXPECT_EQ(Subkeys(key), std::vector<std::wstring>{L"command"}) << key;
        EXPECT_TRUE(Subkeys(std::wstring(key) + L"\\command").empty()) << key;
    }
}

}  // namespace

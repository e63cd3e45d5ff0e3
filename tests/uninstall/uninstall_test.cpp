// Uninstall.exe against a fake installation, and its steps in-process. Runs
// only in a Wine prefix of its own (run-in-private-prefix).
#include "libs/win32/scoped_handles.h"
#include "outside/regaccess/reg_access.h"
#include "suite/processes/process_control.h"
#include "tests/support/child_process.h"
#include "tests/support/linux_link.h"
#include "tests/support/message_box_finder.h"
#include "tests/support/temp_folder.h"
#include "tests/uninstall/fake_installation.h"
#include "uninstaller/program/com_registration_sweep.h"
#include "uninstaller/program/component_unregister.h"
#include "uninstaller/program/registry_cleanup.h"
#include "uninstaller/program/removal_sequence.h"
#include "uninstaller/program/temporary_copy.h"
#include "uninstaller/program/uninstall_paths.h"
#include "uninstaller/program/uninstall_texts.h"

#include <gtest/gtest.h>
#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

namespace veltrane::uninstall {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::FakeInstallation;

bool Exists(const fs::path& path) { return GetFileAttributesW(path.wstring().c_str()) != INVALID_FILE_ATTRIBUTES; }

bool SameText(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

bool PendingAtRestart(const fs::path& path) {
    const auto pending = testing::PendingRestartDeletions();
    return std::any_of(pending.begin(), pending.end(), [&](const std::wstring& p) { return SameText(p, path.wstring()); });
}

std::vector<DWORD> CopyProcesses() {
    std::vector<DWORD> ids;
    for (const app::ProcessEntry& entry : app::GetProcessList())
        if (SameText(entry.exeName, L"avuninst000.exe")) ids.push_back(entry.processId);
    return ids;
}

// The copy that the first instance started; waits for it to appear.
std::optional<DWORD> WaitForCopy(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    do {
        const auto ids = CopyProcesses();
        if (!ids.empty()) return ids.front();
        testing::PumpMessagesFor(50);
    } while (GetTickCount() - start < timeoutMs);
    return std::nullopt;
}

bool WaitUntilNoCopyRuns(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    do {
        if (CopyProcesses().empty()) return true;
        testing::PumpMessagesFor(100);
    } while (GetTickCount() - start < timeoutMs);
    return false;
}

// Pictures of the boxes go to VELTRANE_SHOT_DIR when it is set.
void Picture(HWND box, const wchar_t* name) {
    const std::wstring folder = GetEnvVar(L"VELTRANE_SHOT_DIR");
    if (folder.empty()) return;
    EXPECT_TRUE(testing::SaveWindowPicture(box, fs::path(folder) / name)) << fs::path(name).string();
}

std::wstring WindowText(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

void Answer(const testing::FoundMessageBox& box, int button) {
    PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    for (int tries = 0; tries < 100 && IsWindow(box.window); ++tries) testing::PumpMessagesFor(50);
}

testing::FoundMessageBox ExpectBox(DWORD processId, const wchar_t* text, DWORD timeoutMs) {
    const auto box = testing::WaitForMessageBox(processId, timeoutMs);
    if (!box) {
        ADD_FAILURE() << "no box";
        return {};
    }
    EXPECT_EQ(box->title, kBoxTitle);
    EXPECT_EQ(box->text, text);
    return *box;
}

// Runs the first instance, which hands over to the copy; returns once the copy has ended.
void RunSilently(const std::wstring& arguments = L"/SILENT") {
    ChildProcess first(testing::ProductFolder() / L"Uninstall.exe", arguments);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.WaitForExit(30000));
    ASSERT_TRUE(WaitUntilNoCopyRuns(180000));
}

void ExpectEverythingGone(const FakeInstallation& installation) {
    EXPECT_FALSE(Exists(testing::ProductFolder()));
    for (const fs::path& leftover : installation.leftovers()) EXPECT_FALSE(Exists(leftover)) << leftover.string();
    for (const fs::path& folder :
         {testing::ShellFolder(CSIDL_COMMON_STARTMENU) / L"Veltrane", testing::ShellFolder(CSIDL_COMMON_PROGRAMS) / L"Veltrane",
          testing::WindowsFolder() / L"Temp" / L"___avtemparch077"})
        EXPECT_FALSE(Exists(folder)) << folder.string();
    // Every key the installation made, its own list: the Explorer verbs with
    // their commands, the product's keys, the uninstall entry, and every
    // class id, ProgID, interface and type library entry (each locale) of
    // the libraries, the missing one's too. The two scheduled tasks cannot
    // be checked here: Wine's schtasks makes and deletes nothing.
    ASSERT_FALSE(installation.madeKeys().empty());
    for (const testing::MadeKey& made : installation.madeKeys())
        EXPECT_FALSE(testing::KeyExists(made.hive, made.key)) << fs::path(made.key).string();
    EXPECT_EQ(testing::ReadWholeFile(testing::HostsFile()), testing::kUserHostsText);
    EXPECT_FALSE(Exists(testing::HostsFile().wstring() + L".veltrane.bak"));
    for (const auto& sleeper : installation.productSleepers()) EXPECT_FALSE(sleeper->Running());
    EXPECT_TRUE(installation.outsideSleeper().Running()) << "the program of the same name elsewhere";
}

TEST(Uninstall, SilentRunRemovesTheWholeSuiteAndNothingElse) {
    FakeInstallation installation;
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // A registered library whose file is gone cannot unregister itself: its
    // classes must go all the same.
    const fs::path missing = testing::ProductFolder() / L"Libraries" / testing::RegisteredLibraryNames().back();
    ASSERT_TRUE(fs::remove(missing));
    // Any case, blanks around it.
    RunSilently(L"  /sIlEnT ");
    ExpectEverythingGone(installation);
    // The copy lies in a folder of its own, both left for the restart.
    const auto pending = testing::PendingRestartDeletions();
    const auto copy = std::find_if(pending.begin(), pending.end(), [](const std::wstring& p) {
        return fs::path(p).filename() == L"avuninst000.exe";
    });
    ASSERT_NE(copy, pending.end());
    EXPECT_TRUE(SameText(fs::path(*copy).parent_path().parent_path().wstring(),
                         (testing::WindowsFolder() / L"Temp").wstring()));
    EXPECT_EQ(fs::path(*copy).parent_path().filename().wstring().rfind(L"VeltraneUninstall-", 0), 0u);
    EXPECT_TRUE(PendingAtRestart(fs::path(*copy).parent_path()));
}

// Links where the removal works (the product folder, the work folders in
// Temp) lose nothing they point to, a folder link where the public desktop's
// shortcut file should be is left as it is, and a read-only file with a
// second name in the product folder keeps its flag under its other name.
// Wine shows only folder links as links (a file link made from Linux is a
// plain file to it): those are the links tested here.
TEST(Uninstall, LinksAndSecondNamesLeaveWhatTheyPointToAlone) {
    const fs::path target = L"C:\\LinkTarget";
    fs::create_directories(target / L"sub");
    for (const fs::path& file : {target / L"a.txt", target / L"sub" / L"b.txt", target / L"shared.txt"}) {
        std::ofstream(file) << "keep";
    }
    const fs::path shared = target / L"shared.txt";
    ASSERT_TRUE(SetFileAttributesW(shared.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    const std::vector<fs::path> links{testing::ProductFolder() / L"Data",
                                      testing::WindowsFolder() / L"Temp" / L"__qo_system_tmpuse_c",
                                      testing::WindowsFolder() / L"Temp" / L"___avtmpfile.buff"};
    const fs::path shortcutLink = testing::ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) / L"Veltrane.lnk";
    // A library whose unregistration hangs: the run gives up on it after its
    // wait, removes the class that points at it and ends.
    const fs::path hanging = testing::ProductFolder() / L"Libraries" / L"Kaldur.dll";
    const std::wstring hangingClass = L"CLSID\\{0B0E5D2C-6A1F-4C1B-9E57-3D2A1C0F9E11}";
    {
        FakeInstallation installation(false);
        for (const fs::path& link : links) {
            fs::create_directories(link.parent_path());
            ASSERT_TRUE(testing::MakeFolderLink(link, target)) << link.string();
        }
        fs::create_directories(shortcutLink.parent_path());
        ASSERT_TRUE(testing::MakeFolderLink(shortcutLink, target));
        const fs::path secondName = testing::ProductFolder() / L"shared.txt";
        ASSERT_TRUE(CreateHardLinkW(secondName.wstring().c_str(), shared.wstring().c_str(), nullptr));
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        fs::create_directories(hanging.parent_path());
        fs::copy_file(fs::path(self).parent_path() / L"hang_unregister.dll", hanging);
        const RegAccess registry;
        ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, hangingClass + L"\\InprocServer32", L"", hanging.wstring()));
        RunSilently();
        EXPECT_FALSE(testing::KeyExists(kHiveClassesRoot, hangingClass));
        // The copy kept it loaded under its hung worker: it may be left for the restart.
        if (Exists(hanging)) {
            EXPECT_TRUE(PendingAtRestart(hanging));
        }
        for (const fs::path& file : {target / L"a.txt", target / L"sub" / L"b.txt", shared})
            EXPECT_TRUE(Exists(file)) << file.string();
        EXPECT_TRUE(GetFileAttributesW(shared.wstring().c_str()) & FILE_ATTRIBUTE_READONLY);
        EXPECT_FALSE(Exists(testing::ProductFolder() / L"Uninstall.exe"));
        // A second name the system would not delete read-only is left for the restart.
        if (Exists(secondName)) {
            EXPECT_TRUE(PendingAtRestart(secondName));
        }
        for (const fs::path& link : links) {
            if (!Exists(link)) continue;
            // The system refused to remove the link now: it goes at the restart.
            EXPECT_TRUE(PendingAtRestart(link)) << link.string();
            EXPECT_TRUE(testing::RemoveFolderLink(link)) << link.string();
        }
        EXPECT_TRUE(Exists(shortcutLink));
        EXPECT_FALSE(PendingAtRestart(shortcutLink));
        EXPECT_TRUE(testing::RemoveFolderLink(shortcutLink));
        if (Exists(testing::ProductFolder())) {
            EXPECT_TRUE(PendingAtRestart(testing::ProductFolder()));
        }
        // Its flag is the shared file's: cleared for the clean-up only.
        SetFileAttributesW(secondName.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::error_code ignored;
        fs::remove(secondName, ignored);
    }
    EXPECT_TRUE(Exists(target / L"a.txt"));
    SetFileAttributesW(shared.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::error_code ignored;
    fs::remove_all(target, ignored);
}

// The all-users Start Menu and Desktop are the system's whatever
// ALLUSERSPROFILE says (any user can set it for the elevated removal), and a
// folder standing where the suite made its one shortcut file is not the
// suite's: both keep everything they hold.
TEST(Uninstall, RemovesOnlyTheShortcutsItMadeWhereTheSystemKeepsThem) {
    FakeInstallation installation(false);
    const testing::TempFolder user;
    const fs::path userMenuFile = user.WriteFile(L"Start Menu\\Veltrane\\x", "mine");
    const fs::path userShortcut = user.WriteFile(L"Desktop\\Veltrane.lnk", "mine");
    const fs::path systemMenu = testing::ShellFolder(CSIDL_COMMON_STARTMENU) / L"Veltrane";
    fs::create_directories(systemMenu);
    std::ofstream(systemMenu / L"Veltrane.lnk") << "shortcut";
    const fs::path desktopFolder = testing::ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) / L"Veltrane.lnk";
    fs::create_directories(desktopFolder);
    std::ofstream(desktopFolder / L"photo.jpg") << "photo";
    {
        const testing::ScopedEnvironmentValue allUsers(L"ALLUSERSPROFILE", user.wpath());
        RunSilently();
    }
    EXPECT_FALSE(Exists(systemMenu));
    EXPECT_EQ(testing::ReadWholeFile(userMenuFile), "mine");
    EXPECT_EQ(testing::ReadWholeFile(userShortcut), "mine");
    EXPECT_EQ(testing::ReadWholeFile(desktopFolder / L"photo.jpg"), "photo");
    for (const fs::path& kept : {userMenuFile.parent_path(), userShortcut, desktopFolder})
        EXPECT_FALSE(PendingAtRestart(kept)) << kept.string();
    std::error_code ignored;
    fs::remove_all(desktopFolder, ignored);
}

// A class or a type library version that also registers another product's
// file is that product's too: only the suite's server and platform entries
// go; the rest, with the ProgID and the interface that name them, stays.
TEST(Uninstall, KeysSharedWithAnotherProductKeepItsEntries) {
    FakeInstallation installation(false);
    const RegAccess registry;
    const std::wstring ours = (testing::ProductFolder() / L"Libraries" / L"Common.dll").wstring();
    const std::wstring theirServer = L"C:\\Program Files\\Other\\other.exe";
    const std::wstring theirLibrary = L"C:\\Program Files\\Other\\other64.tlb";
    const std::wstring clsid = L"{5A1E0004-0000-4000-8000-000000000001}";
    const std::wstring classKey = L"CLSID\\" + clsid;
    const std::wstring progId = L"Other.SharedClass";
    const std::wstring library = L"{5A1E0005-0000-4000-8000-000000000001}";
    const std::wstring versionKey = L"TypeLib\\" + library + L"\\1.0";
    const std::wstring interfaceKey = L"Interface\\{5A1E0006-0000-4000-8000-000000000001}";
    ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, classKey + L"\\InprocServer32", L"", ours));
    ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, classKey + L"\\LocalServer32", L"", theirServer));
    ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, classKey + L"\\ProgID", L"", progId));
    ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, progId + L"\\CLSID", L"", clsid));
    ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, versionKey + L"\\0\\win32", L"", ours));
    ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, versionKey + L"\\0\\win64", L"", theirLibrary));
    ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, interfaceKey + L"\\TypeLib", L"", library));
    ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, interfaceKey + L"\\TypeLib", L"Version", L"1.0"));

    RunSilently();

    EXPECT_FALSE(testing::KeyExists(kHiveClassesRoot, classKey + L"\\InprocServer32"));
    EXPECT_EQ(registry.ReadText(kHiveClassesRoot, classKey + L"\\LocalServer32", L""), theirServer);
    EXPECT_EQ(registry.ReadText(kHiveClassesRoot, progId + L"\\CLSID", L""), clsid);
    EXPECT_FALSE(testing::KeyExists(kHiveClassesRoot, versionKey + L"\\0\\win32"));
    EXPECT_EQ(registry.ReadText(kHiveClassesRoot, versionKey + L"\\0\\win64", L""), theirLibrary);
    EXPECT_TRUE(testing::KeyExists(kHiveClassesRoot, interfaceKey));

    for (const std::wstring& key : {classKey, progId, L"TypeLib\\" + library, interfaceKey})
        static_cast<void>(registry.DeleteKey(kHiveClassesRoot, key));
}

TEST(Uninstall, ConfirmationAnsweredNoChangesNothing) {
    FakeInstallation installation(false);
    ChildProcess first(testing::ProductFolder() / L"Uninstall.exe", L"");
    const auto box = ExpectBox(first.id(), kConfirmText, 20000);
    ASSERT_TRUE(box.window);
    Picture(box.window, L"uninstall-confirm.png");
    // The form that owns the box is never shown. (Its icons are not checked
    // here: Wine answers no WM_GETICON from another process.)
    const HWND form = GetWindow(box.window, GW_OWNER);
    ASSERT_TRUE(form);
    EXPECT_EQ(WindowText(form), kFormCaption);
    EXPECT_FALSE(IsWindowVisible(form));
    // A second start while the first still asks ends at once.
    ChildProcess second(testing::ProductFolder() / L"Uninstall.exe", L"");
    EXPECT_TRUE(second.WaitForExit(10000));
    Answer(box, IDNO);
    ASSERT_TRUE(first.WaitForExit(10000));
    EXPECT_TRUE(CopyProcesses().empty());
    EXPECT_TRUE(Exists(testing::ProductFolder() / L"Uninstall.exe"));
    EXPECT_TRUE(testing::KeyExists(0x80000002u, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrane"));
}

// Yes: the copy warns, removes and reports; a file held open makes the
// report say what is left for the restart.
TEST(Uninstall, ConfirmedRunWarnsAndReportsPartialRemoval) {
    for (const bool holdFile : {false, true}) {
        FakeInstallation installation;
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const fs::path held = testing::ProductFolder() / L"Locales" / L"01-english.lang";
        win32::ScopedHandle open;
        if (holdFile) {
            open.Reset(CreateFileW(held.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                   nullptr));
            ASSERT_TRUE(open);
        }
        ChildProcess first(testing::ProductFolder() / L"Uninstall.exe", L"");
        Answer(ExpectBox(first.id(), kConfirmText, 20000), IDYES);
        ASSERT_TRUE(first.WaitForExit(10000));
        const auto copy = WaitForCopy(10000);
        ASSERT_TRUE(copy);
        const auto warning = ExpectBox(*copy, kWarningText, 20000);
        if (!holdFile) Picture(warning.window, L"uninstall-warning.png");
        Answer(warning, IDOK);
        const auto result = ExpectBox(*copy, holdFile ? kPartialResultText : kResultText, 180000);
        Picture(result.window, holdFile ? L"uninstall-partial-result.png" : L"uninstall-result.png");
        Answer(result, IDOK);
        ASSERT_TRUE(WaitUntilNoCopyRuns(20000));
        if (holdFile) {
            EXPECT_TRUE(Exists(held));
            EXPECT_TRUE(PendingAtRestart(held));
            EXPECT_TRUE(PendingAtRestart(held.parent_path()));
            EXPECT_TRUE(PendingAtRestart(testing::ProductFolder()));
            EXPECT_FALSE(Exists(testing::ProductFolder() / L"Uninstall.exe"));
        } else {
            ExpectEverythingGone(installation);
        }
    }
}

// The copy does nothing unless told exactly "/u" or "/u /s".
TEST(Uninstall, CopyWithAnyOtherArgumentDoesNothing) {
    FakeInstallation installation(false);
    const fs::path folder = testing::WindowsFolder() / L"Temp" / L"VeltraneUninstall-argtest";
    fs::create_directories(folder);
    fs::copy_file(testing::ProductFolder() / L"Uninstall.exe", folder / L"avuninst000.exe",
                  fs::copy_options::overwrite_existing);
    for (const wchar_t* arguments : {L"/u  /s", L"", L"/SILENT", L"/s"}) {
        ChildProcess copy(folder / L"avuninst000.exe", arguments);
        EXPECT_TRUE(copy.WaitForExit(10000)) << fs::path(arguments).string();
        EXPECT_TRUE(Exists(testing::ProductFolder() / L"Uninstall.exe")) << fs::path(arguments).string();
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

std::wstring VersionText(const std::vector<char>& block, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || !value) return {};
    return static_cast<const wchar_t*>(value);
}

TEST(UninstallProgram, CarriesItsVersionBlockAndAskingForAdministratorRights) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path program = fs::path(self).parent_path().parent_path() / L"Veltrane" / L"Uninstall.exe";
    const DWORD size = GetFileVersionInfoSizeW(program.wstring().c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.wstring().c_str(), 0, size, block.data()));
    EXPECT_EQ(VersionText(block, L"FileDescription"), L"Veltrane Uninstaller");
    EXPECT_EQ(VersionText(block, L"InternalName"), L"Uninstall");
    EXPECT_EQ(VersionText(block, L"OriginalFilename"), L"Uninstall.exe");

    const win32::ScopedModule module(LoadLibraryExW(program.wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(module);
    EXPECT_TRUE(FindResourceW(module.get(), L"APPICON", RT_GROUP_ICON));
    const HRSRC manifest = FindResourceW(module.get(), MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_TRUE(manifest);
    const char* text = static_cast<const char*>(LockResource(LoadResource(module.get(), manifest)));
    const std::string xml(text, SizeofResource(module.get(), manifest));
    EXPECT_NE(xml.find("level=\"requireAdministrator\""), std::string::npos);
    EXPECT_NE(xml.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
}

TEST(UninstallSteps, RegistryKeysGoUnlessOthersKeepSubkeysAndTasksAreDeleted) {
    const RegAccess registry;
    for (const RegistryKeyStep& step : RegistryKeySteps()) ASSERT_TRUE(registry.WriteText(step.hive, step.key, L"x", L"y"));
    ASSERT_TRUE(registry.WriteText(kHiveLocalMachine, L"SOFTWARE\\Veltrane\\Other", L"x", L"y"));

    std::vector<std::wstring> started;
    const auto result = CleanRegistry([&](const std::wstring& command) { started.push_back(command); });
    EXPECT_EQ(started, (std::vector<std::wstring>{L"schtasks /delete /tn \"Morvalsched\" /f",
                                                  L"schtasks /delete /tn \"Morvalstart\" /f"}));
    EXPECT_EQ(result.keysLeft, std::vector<std::wstring>{L"SOFTWARE\\Veltrane"});
    EXPECT_TRUE(testing::KeyExists(kHiveLocalMachine, L"SOFTWARE\\Veltrane\\Other"));
    EXPECT_FALSE(testing::KeyExists(kHiveLocalMachine, L"SOFTWARE\\Veltrane\\Config"));
    EXPECT_FALSE(testing::KeyExists(kHiveClassesRoot, L"*\\shell\\Veltrane"));
    EXPECT_FALSE(testing::KeyExists(kHiveLocalMachine, L"SOFTWARE\\zTmpVeltrane"));

    ASSERT_TRUE(registry.DeleteKey(kHiveLocalMachine, L"SOFTWARE\\Veltrane\\Other"));
    EXPECT_TRUE(CleanRegistry(nullptr).keysLeft.empty());
    EXPECT_FALSE(testing::KeyExists(kHiveLocalMachine, L"SOFTWARE\\Veltrane"));
}

// The sweep takes only what is registered to a file inside the product
// folder, its path resolved as the system resolves it, and only the
// interfaces of the type library version it removed.
TEST(UninstallSteps, ComSweepTakesOnlyTheSuitesOwnRegistrations) {
    const RegAccess registry;
    const std::wstring product = testing::ProductFolder().wstring();
    struct Class {
        const wchar_t* clsid;
        std::wstring server;
        bool ours;
    };
    const Class classes[] = {
        {L"{5A1E0001-0000-4000-8000-000000000001}", product + L"\\Libraries\\Own.dll", true},
        {L"{5A1E0001-0000-4000-8000-000000000002}", L"\"" + product + L"\\System\\Own.dll\"", true},
        {L"{5A1E0001-0000-4000-8000-000000000003}", product + L"\\..\\Other\\other.dll", false},
        {L"{5A1E0001-0000-4000-8000-000000000004}", product + L"\\Libraries\\..\\..\\Other\\other.dll", false},
        {L"{5A1E0001-0000-4000-8000-000000000005}", product + L" Tools\\tool.dll", false},
        {L"{5A1E0001-0000-4000-8000-000000000006}", L"Libraries\\Own.dll", false},
        {L"{5A1E0001-0000-4000-8000-000000000007}", product + L"\\.\\Libraries\\Own.dll", true},
    };
    for (const Class& c : classes) {
        const std::wstring key = std::wstring(L"CLSID\\") + c.clsid;
        ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, key + L"\\InprocServer32", L"", c.server));
    }
    // One library GUID in two versions: 1.0 is another product's, 2.0 the suite's.
    const std::wstring library = L"{5A1E0002-0000-4000-8000-000000000001}";
    const std::wstring other = product + L"\\..\\Other\\other.tlb";
    ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, L"TypeLib\\" + library + L"\\1.0\\0\\win32", L"", other));
    ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, L"TypeLib\\" + library + L"\\2.0\\0\\win64", L"",
                                   product + L"\\Libraries\\Own.dll"));
    ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, L"TypeLib\\" + library + L"\\2.0\\409\\win32", L"",
                                   product + L"\\Libraries\\Own.dll"));
    struct Interface {
        const wchar_t* iid;
        const wchar_t* version;
        bool ours;
    };
    const Interface interfaces[] = {
        {L"{5A1E0003-0000-4000-8000-000000000001}", L"1.0", false},
        {L"{5A1E0003-0000-4000-8000-000000000002}", L"2.0", true},
        // Without a version: it may be the other product's, whose version stays.
        {L"{5A1E0003-0000-4000-8000-000000000003}", nullptr, false},
    };
    for (const Interface& i : interfaces) {
        const std::wstring key = std::wstring(L"Interface\\") + i.iid + L"\\TypeLib";
        ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, key, L"", library));
        if (i.version) {
            ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, key, L"Version", i.version));
        }
    }

    const ComSweepResult result = RemoveComRegistrationsIn(product);

    for (const Class& c : classes)
        EXPECT_EQ(testing::KeyExists(kHiveClassesRoot, std::wstring(L"CLSID\\") + c.clsid), !c.ours)
            << fs::path(c.server).string();
    EXPECT_TRUE(testing::KeyExists(kHiveClassesRoot, L"TypeLib\\" + library + L"\\1.0\\0\\win32"));
    EXPECT_FALSE(testing::KeyExists(kHiveClassesRoot, L"TypeLib\\" + library + L"\\2.0"));
    for (const Interface& i : interfaces)
        EXPECT_EQ(testing::KeyExists(kHiveClassesRoot, std::wstring(L"Interface\\") + i.iid), !i.ours)
            << fs::path(i.iid).string();
    EXPECT_EQ(result.classes, 3u);
    EXPECT_EQ(result.typeLibraries, 1u);
    EXPECT_EQ(result.interfaces, 1u);

    // Another product's registrations are not left to the next test.
    for (const Class& c : classes) static_cast<void>(registry.DeleteKey(kHiveClassesRoot, std::wstring(L"CLSID\\") + c.clsid));
    static_cast<void>(registry.DeleteKey(kHiveClassesRoot, L"TypeLib\\" + library));
    for (const Interface& i : interfaces)
        static_cast<void>(registry.DeleteKey(kHiveClassesRoot, std::wstring(L"Interface\\") + i.iid));
}

// The copy's folder is made with access for Administrators and SYSTEM only,
// taking nothing from "Temp": no other account may add a file beside the
// copy. Wine keeps no access list of a folder (it shows one made from the
// Linux permissions), so the list is read from the descriptor the folder is
// created with.
TEST(UninstallSteps, TheCopysFolderAdmitsOnlyAdministratorsAndSystem) {
    const win32::ScopedLocalMemory descriptor = CopyFolderSecurity();
    ASSERT_TRUE(descriptor);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor.get(), &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "inherits from Temp";
    BOOL present = FALSE, defaulted = FALSE;
    PACL access = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.get(), &present, &access, &defaulted));
    ASSERT_TRUE(present && access) << "no access list: everyone may write";
    std::vector<std::wstring> granted;
    for (DWORD i = 0; i < access->AceCount; ++i) {
        void* entry = nullptr;
        ASSERT_TRUE(GetAce(access, i, &entry));
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        ASSERT_EQ(header->AceType, ACCESS_ALLOWED_ACE_TYPE);
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        wchar_t* sidText = nullptr;
        ASSERT_TRUE(ConvertSidToStringSidW(const_cast<DWORD*>(&allowed->SidStart), &sidText));
        const win32::ScopedLocalMemory ownedText(sidText);
        granted.push_back(sidText);
        EXPECT_EQ(allowed->Mask, static_cast<DWORD>(FILE_ALL_ACCESS)) << fs::path(sidText).string();
        // For the folder and everything made in it.
        EXPECT_EQ(header->AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) << fs::path(sidText).string();
    }
    // Administrators, SYSTEM.
    EXPECT_EQ(granted, (std::vector<std::wstring>{L"S-1-5-32-544", L"S-1-5-18"}));

    // The folder is made with it, and the copy lies in it.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const auto copy = MakeTemporaryCopy(self, testing::WindowsFolder().wstring());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(Exists(copy->program));
    std::error_code ignored;
    fs::remove_all(copy->folder, ignored);
}

// The result may promise removal at the restart only for what the system
// took: a refused entry is kept as left behind for good.
TEST(UninstallSteps, EntryTheSystemRefusesToScheduleStaysReportedAsLeft) {
    const testing::TempFolder folder;
    const std::wstring file = folder.wpath() + L"\\in-use.dll";
    std::ofstream(folder.path() / L"in-use.dll") << "x";
    RestartRemoval later;
    EXPECT_TRUE(later.Schedule(file));
    // An empty name is no path the system can schedule.
    EXPECT_FALSE(later.Schedule(L""));
    EXPECT_TRUE(later.anyLeft());
    EXPECT_EQ(later.count(), 2u);
    EXPECT_EQ(later.unscheduled(), std::vector<std::wstring>{L""});
}

TEST(UninstallSteps, UnregistrationThatHangsIsLeftRunningAndGivesFalse) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path hanging = fs::path(self).parent_path() / L"hang_unregister.dll";
    const DWORD start = GetTickCount();
    const UnregisterResult result = UnregisterComponent(hanging.wstring());
    const DWORD spent = GetTickCount() - start;
    EXPECT_EQ(result.outcome, UnregisterOutcome::TimedOut);
    EXPECT_FALSE(result.succeeded());
    EXPECT_GE(spent, kUnregisterWaitMs - 100);
    // The library stays loaded under its running worker.
    EXPECT_NE(GetModuleHandleW(hanging.wstring().c_str()), nullptr);

    EXPECT_EQ(UnregisterComponent(L"C:\\no\\such\\library.dll", 1000).outcome, UnregisterOutcome::Missing);
    const fs::path noExport = testing::WindowsFolder() / L"System32" / L"version.dll";
    EXPECT_EQ(UnregisterComponent(noExport.wstring(), 1000).outcome, UnregisterOutcome::NoExport);
}

}  // namespace
}  // namespace veltrane::uninstall

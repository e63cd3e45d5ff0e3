/*
 * Lays an installation into the machine's real places and keeps lists of what it made, so that
 * tests can check what an uninstall removed. The full form copies the staged folder first,
 * registers its libraries, then writes keys and leftover files, and starts the sleepers last. The
 * classes root is listed before and after registration, and the difference becomes part of the key
 * list. Destruction ends the sleepers and removes the two program folders, while the registry
 * keys, shortcuts and hosts file stay behind in the prefix.
 */
#include "tests/uninstall/fake_installation.h"

#include "suite/siteblock/hosts_block.h"
#include "outside/regaccess/reg_access.h"
#include "uninstaller/program/uninstall_paths.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace veltrane::testing {
namespace {

namespace fs = std::filesystem;

fs::path TestBinFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path();
}

// The staged folder is a sibling of the test programs' folder: <build>\testbin\x.exe leads to
// <build>\Veltrane.
fs::path StagedFolder() { return TestBinFolder().parent_path() / L"Veltrane"; }

void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    // Binary mode keeps "\r\n" as it is; text mode would turn it into "\r\r\n".
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Registry names and Windows paths ignore case, so both sides of a comparison are lowered first.
std::wstring Lower(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
}

// Lies outside the product folder, so a program here shares its name with a product program but
// not its path.
const fs::path kOutsideFolder = L"C:\\Elsewhere";

// The classes root's keys where COM registrations live: the top level
// (ProgIDs), each class id, interface and type library file entry
// (library, version, locale, platform).
std::set<std::wstring> RegistrationKeys() {
    const RegAccess registry;
    std::set<std::wstring> keys;
    // An empty key name lists the children of the hive itself. Names are lowered, so the later
    // lookups and prefix tests use small letters.
    for (const std::wstring& name : registry.SubkeyNames(kHiveClassesRoot, L"")) keys.insert(Lower(name));
    for (const wchar_t* branch : {L"CLSID", L"Interface"})
        for (const std::wstring& name : registry.SubkeyNames(kHiveClassesRoot, branch))
            keys.insert(Lower(std::wstring(branch) + L"\\" + name));
    // Only the deepest level is recorded, as in typelib\{id}\1.0\0\win32. A library that adds a
    // version or locale to an existing id is therefore still seen as new.
    for (const std::wstring& library : registry.SubkeyNames(kHiveClassesRoot, L"TypeLib")) {
        const std::wstring libraryKey = L"TypeLib\\" + library;
        for (const std::wstring& version : registry.SubkeyNames(kHiveClassesRoot, libraryKey))
            for (const std::wstring& locale : registry.SubkeyNames(kHiveClassesRoot, libraryKey + L"\\" + version))
                for (const std::wstring& platform :
                     registry.SubkeyNames(kHiveClassesRoot, libraryKey + L"\\" + version + L"\\" + locale))
                    keys.insert(Lower(libraryKey + L"\\" + version + L"\\" + locale + L"\\" + platform));
    }
    return keys;
}

// The class ids registered to the file, compared as written by the library.
size_t ClassesRegisteredTo(const fs::path& file) {
    const RegAccess registry;
    size_t count = 0;
    for (const std::wstring& clsid : registry.SubkeyNames(kHiveClassesRoot, L"CLSID")) {
        // The empty value name reads the key's default value, where COM keeps the server's path.
        // Classes without an in-process server give no value and are not counted.
        const auto server = registry.ReadText(kHiveClassesRoot, L"CLSID\\" + clsid + L"\\InprocServer32", L"");
        if (server && Lower(*server) == Lower(file.wstring())) ++count;
    }
    return count;
}

}  // namespace

fs::path ShellFolder(int which) {
    wchar_t path[MAX_PATH] = {};
    // The result is not checked; the zeroed buffer makes a failed lookup an empty path.
    SHGetFolderPathW(nullptr, which, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

const char kUserHostsText[] = "# the user's own hosts file\r\n127.0.0.1 localhost\r\n10.0.0.5 printer.lan\r\n";

fs::path ProductFolder() { return uninstall::GetEnvVar(L"PROGRAMFILES(X86)") + L"\\Veltrane"; }
fs::path WindowsFolder() { return uninstall::GetEnvVar(L"WINDIR"); }
fs::path HostsFile() { return WindowsFolder() / L"System32" / L"drivers" / L"etc" / L"hosts"; }

std::vector<std::wstring> RegisteredLibraryNames() {
    // The suite's own COM libraries, each one the build has staged (Orbrin
    // is built only by later builds).
    std::vector<std::wstring> names;
    // Names are filtered by what is staged, so a missing library is neither registered nor
    // expected by the tests.
    for (const wchar_t* name : {L"Common.dll", L"Graph.dll", L"Mirrask.dll", L"Orbrin.dll", L"Pallisk.dll"})
        if (fs::exists(StagedFolder() / L"Libraries" / name)) names.push_back(name);
    return names;
}

bool KeyExists(unsigned hive, const std::wstring& key) {
    HKEY opened = nullptr;
    // Predefined roots are sign-extended 32-bit numbers. Going through LONG turns 0x80000002 into
    // 0xFFFFFFFF80000002 in a 64-bit process, which equals HKEY_LOCAL_MACHINE; a plain widening
    // would not.
    const HKEY root = reinterpret_cast<HKEY>(static_cast<uintptr_t>(static_cast<LONG>(hive)));
    // Any failure to open counts as absent, including a refusal of access.
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

std::vector<std::wstring> PendingRestartDeletions() {
    const wchar_t* key = L"System\\CurrentControlSet\\Control\\Session Manager";
    DWORD bytes = 0;
    // The first call has no buffer and only asks for the size in bytes. A missing value means that
    // nothing is waiting, so the list is empty.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS)
        return {};
    // Two spare zero characters make sure that the last piece ends inside the buffer.
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 2, L'\0');
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, L"PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr,
                     data.data(), &bytes) != ERROR_SUCCESS)
        return {};
    // Pairs of source and target, each NUL-ended; an empty target deletes.
    std::vector<std::wstring> pieces;
    const size_t count = bytes / sizeof(wchar_t);
    for (size_t at = 0; at < count;) {
        const std::wstring piece(data.data() + at);
        pieces.push_back(piece);
        at += piece.size() + 1;
    }
    std::vector<std::wstring> deletions;
    // Requiring a partner skips the odd piece left by the list's closing NUL. In the example
    // above, pieces 0 and 1 form the one pair.
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        // A filled target is a rename, and an empty source is no entry at all.
        if (!pieces[i + 1].empty() || pieces[i].empty()) continue;
        std::wstring path = pieces[i];
        if (path.rfind(L"\\??\\", 0) == 0) path.erase(0, 4);
        deletions.push_back(path);
    }
    return deletions;
}

FakeInstallation::FakeInstallation(bool full) {
    const fs::path product = ProductFolder();
    fs::create_directories(product);
    if (full) {
        // The work sits in a void function because the ASSERT macros return from where they stand,
        // which a constructor does not allow. A fatal failure there ends only that function, and
        // the constructor still writes the uninstall entry below.
        LayDownFull();
    } else {
        fs::copy_file(StagedFolder() / L"Uninstall.exe", product / L"Uninstall.exe",
                      fs::copy_options::overwrite_existing);
    }
    const RegAccess registry;
    const std::wstring uninstallEntry = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veltrane";
    registry.WriteText(kHiveLocalMachine, uninstallEntry, L"UninstallString", (product / L"Uninstall.exe").wstring());
    madeKeys_.push_back({kHiveLocalMachine, uninstallEntry});
}

void FakeInstallation::LayDownFull() {
    const fs::path product = ProductFolder();
    fs::copy(StagedFolder(), product, fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    // The COM libraries registered as the installer does.
    const fs::path system = WindowsFolder() / L"System32" / L"regsvr32.exe";
    ASSERT_FALSE(RegisteredLibraryNames().empty()) << "no COM library staged";
    // Must be taken before the first regsvr32 run, or the keys of that library would pass as
    // having been there already.
    const std::set<std::wstring> before = RegistrationKeys();
    for (const std::wstring& name : RegisteredLibraryNames()) {
        ChildProcess regsvr(system, L"/s " + name, product / L"Libraries");
        ASSERT_TRUE(regsvr.WaitForExit(60000)) << "regsvr32 " << fs::path(name).string();
        // The proof of registration is a class id pointing to this very file, not merely that
        // regsvr32 ended.
        ASSERT_GT(ClassesRegisteredTo(product / L"Libraries" / name), 0u) << fs::path(name).string() << " registered";
    }
    // Type libraries are also registered per language by some installers:
    // each version the libraries wrote gets an English entry beside the
    // neutral one.
    const RegAccess registry;
    std::vector<std::wstring> made;
    // The set is built once, before the loop. The English entries written inside it do not turn up
    // in the iteration, so they are added to the list by hand.
    for (const std::wstring& key : RegistrationKeys()) {
        if (before.count(key)) continue;
        made.push_back(key);
        for (const std::wstring platform : {L"win32", L"win64"}) {
            const std::wstring neutral = L"\\0\\" + platform;
            // The length test comes before the subtraction in compare, which would wrap around for
            // a shorter key.
            if (key.rfind(L"typelib\\", 0) != 0 || key.size() <= neutral.size() ||
                key.compare(key.size() - neutral.size(), neutral.size(), neutral) != 0)
                continue;
            const auto file = registry.ReadText(kHiveClassesRoot, key, L"");
            ASSERT_TRUE(file);
            // Swaps the locale and keeps the rest: typelib\{id}\1.0\0\win32 becomes
            // typelib\{id}\1.0\409\win32. The new entry names the same file.
            const std::wstring english = key.substr(0, key.size() - neutral.size()) + L"\\409\\" + platform;
            ASSERT_TRUE(registry.WriteText(kHiveClassesRoot, english, L"", *file));
            made.push_back(english);
        }
    }
    // Each kind a registration makes is there: ProgIDs, classes, interfaces, type libraries.
    for (const wchar_t* kind : {L"clsid\\", L"interface\\", L"typelib\\"})
        ASSERT_TRUE(std::any_of(made.begin(), made.end(), [&](const std::wstring& key) { return key.rfind(kind, 0) == 0; }))
            << fs::path(kind).string();
    // A key without a backslash lies directly under the classes root.
    ASSERT_TRUE(std::any_of(made.begin(), made.end(), [](const std::wstring& key) {
        return key.find(L'\\') == std::wstring::npos;
    })) << "no ProgID";
    for (const std::wstring& key : made) madeKeys_.push_back({kHiveClassesRoot, key});

    // The Explorer entry for files and folders.
    const std::wstring command = L"\"" + (product / L"Veltrane.exe").wstring() + L"\" \"%1\"";
    for (const std::wstring root : {L"*\\shell\\Veltrane", L"Directory\\shell\\Veltrane"}) {
        registry.WriteText(kHiveClassesRoot, root, L"", L"Scan with Veltrane");
        registry.WriteText(kHiveClassesRoot, root + L"\\command", L"", command);
        // The parent and its command key are listed separately, so a test can check each one.
        madeKeys_.push_back({kHiveClassesRoot, root});
        madeKeys_.push_back({kHiveClassesRoot, root + L"\\command"});
    }
    // The product's keys, the settings, the updater's state and the installer's hand-over.
    registry.WriteText(kHiveLocalMachine, L"SOFTWARE\\Veltrane", L"ProgVar", L"2.1.0");
    registry.WriteText(kHiveLocalMachine, L"SOFTWARE\\Veltrane", L"DBVar", L"1203");
    registry.WriteLong(kHiveLocalMachine, L"SOFTWARE\\Veltrane\\Config", L"Language", 1);
    registry.WriteLong(kHiveLocalMachine, L"SOFTWARE\\Veltrane\\Update", L"Status", 0);
    registry.WriteLong(kHiveLocalMachine, L"SOFTWARE\\Veltrane\\runtime", L"Started", 1);
    registry.WriteLong(kHiveLocalMachine, L"SOFTWARE\\zTmpVeltrane", L"ATmp", 1);
    for (const wchar_t* key : {L"SOFTWARE\\Veltrane", L"SOFTWARE\\Veltrane\\Config", L"SOFTWARE\\Veltrane\\Update",
                               L"SOFTWARE\\Veltrane\\runtime", L"SOFTWARE\\zTmpVeltrane"})
        madeKeys_.push_back({kHiveLocalMachine, key});

    // Shortcuts where older and today's installations made them: the
    // all-users Start Menu itself or its Programs folder, and the public Desktop.
    for (const fs::path& shortcut :
         {ShellFolder(CSIDL_COMMON_STARTMENU) / L"Veltrane" / L"Veltrane.lnk",
          ShellFolder(CSIDL_COMMON_STARTMENU) / L"Veltrane" / L"Uninstall.lnk",
          ShellFolder(CSIDL_COMMON_PROGRAMS) / L"Veltrane" / L"Veltrane.lnk",
          ShellFolder(CSIDL_COMMON_PROGRAMS) / L"Veltrane" / L"Uninstall.lnk",
          ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) / L"Veltrane.lnk"}) {
        // The content is no real link; the tests get a file with the right name in the right
        // place.
        Write(shortcut, "shortcut");
        leftovers_.push_back(shortcut);
    }
    // What the programs leave in the Windows folder's Temp.
    const fs::path temp = WindowsFolder() / L"Temp";
    for (const fs::path& file :
         {temp / L"___avtmpfile.buff", temp / L"___avscanstruct.sys", temp / L"___avtemparch077" / L"1.tmp.scanobj",
          temp / L"___avtemparch027" / L"2.tmp.scanobj", temp / L"___avtemparch01767" / L"3.tmp.scanobj",
          temp / L"___avtemparch01790" / L"sub" / L"4.tmp.scanobj", temp / L"__qo_system_tmpuse_c" / L"___sdata"}) {
        Write(file, "leftover");
        leftovers_.push_back(file);
    }
    // A hosts file with the user's lines and a block written by the site blocker.
    const std::string hosts = siteblock::HostsTextWithList(kUserHostsText, "0.0.0.0 ads.example\r\n");
    // Unchanged text would mean that no block was added, and a later check of its removal would
    // prove nothing.
    ASSERT_NE(hosts, kUserHostsText);
    Write(HostsFile(), hosts);
    // The suffix is joined to the text of the path, giving "hosts.veltrane.bak" beside the hosts
    // file and not a file below it.
    Write(HostsFile().wstring() + L".veltrane.bak", kUserHostsText);

    // Sleepers named like the suite's programs, and one of the same name elsewhere.
    const fs::path sleeper = StagedFolder().parent_path() / L"testbin" / L"updater_standin.exe";
    for (const wchar_t* name : {L"Drovask.exe", L"Engine.dll", L"Veltrane.exe", L"Update.exe", L"Quenlit.dll"}) {
        // Overwrites the programs copied from the staged folder, so it must follow that copy. The
        // .dll names work too, as Windows starts a program by its content and not by its
        // extension.
        fs::copy_file(sleeper, product / name, fs::copy_options::overwrite_existing);
        productSleepers_.push_back(std::make_unique<ChildProcess>(product / name, L""));
        ASSERT_TRUE(productSleepers_.back()->started());
    }
    fs::create_directories(kOutsideFolder);
    fs::copy_file(sleeper, kOutsideFolder / L"Veltrane.exe", fs::copy_options::overwrite_existing);
    outsideSleeper_ = std::make_unique<ChildProcess>(kOutsideFolder / L"Veltrane.exe", L"");
    ASSERT_TRUE(outsideSleeper_->started());
}

FakeInstallation::~FakeInstallation() {
    // Processes are let go before the folders, because Windows does not delete the file of a
    // running program.
    productSleepers_.clear();
    outsideSleeper_.reset();
    std::error_code ignored;
    // The uninstaller under test may have removed the folder already, so errors are dropped.
    fs::remove_all(ProductFolder(), ignored);
    fs::remove_all(kOutsideFolder, ignored);
}

}  // namespace veltrane::testing

// A fake installation of the suite, laid down as the installer and the
// programs leave it: the staged program folder under the program-files
// folder with its COM libraries registered by regsvr32, the Explorer entry,
// the registry keys, shortcuts, work folders and files, a hosts file with a
// site block, and sleepers named like the suite's programs. For a Wine
// prefix of the test's own only.
#pragma once

#include "tests/support/child_process.h"

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::testing {

std::filesystem::path ProductFolder();
std::filesystem::path WindowsFolder();
std::filesystem::path HostsFile();
// A folder as the shell gives it (CSIDL_*), e.g. the all-users Start Menu.
std::filesystem::path ShellFolder(int csidl);

// The hosts text outside the block, as the user wrote it.
extern const char kUserHostsText[];

// The staged libraries the test expects registered and then gone.
std::vector<std::wstring> RegisteredLibraryNames();

bool KeyExists(unsigned hive, const std::wstring& key);

// A registry key the fake installation made (hive as in RegAccess).
struct MadeKey {
    unsigned hive;
    std::wstring key;
};

// The entries waiting for deletion at restart (paths without "\??\").
std::vector<std::wstring> PendingRestartDeletions();

class FakeInstallation {
public:
    // `full`: the whole staged folder and everything around it; otherwise
    // only Uninstall.exe in the product folder.
    explicit FakeInstallation(bool full = true);
    ~FakeInstallation();
    FakeInstallation(const FakeInstallation&) = delete;
    FakeInstallation& operator=(const FakeInstallation&) = delete;

    // The sleepers started from the product folder, and the one elsewhere.
    const std::vector<std::unique_ptr<ChildProcess>>& productSleepers() const { return productSleepers_; }
    const ChildProcess& outsideSleeper() const { return *outsideSleeper_; }

    // Every shortcut and temporary leftover laid down.
    const std::vector<std::filesystem::path>& leftovers() const { return leftovers_; }

    // Every registry key laid down, as the test itself lists them: the keys
    // it wrote, and what the libraries' registration added to the classes
    // root (class ids, ProgIDs, interfaces, each type library in each
    // locale and platform), found by comparing the keys before and after.
    const std::vector<MadeKey>& madeKeys() const { return madeKeys_; }

private:
    void LayDownFull();
    std::vector<std::unique_ptr<ChildProcess>> productSleepers_;
    std::unique_ptr<ChildProcess> outsideSleeper_;
    std::vector<std::filesystem::path> leftovers_;
    std::vector<MadeKey> madeKeys_;
};

}  // namespace veltrane::testing

#include "tests/rtprotect/spare_drive.h"

#include "tests/support/linux_link.h"

#include <windows.h>

#include <memory>

namespace veltrane::testing {
namespace {

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Starts a host program through Wine's Z: drive. Neither its end nor its
// exit code reaches a Windows process reliably: callers wait for the effect.
void RunHost(const std::wstring& commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring line = commandLine;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return;
    }
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// Removes the link only when it still leads to our folder.
void RemoveLinkTo(const std::string& link, const std::string& target) {
    RunHost(L"Z:\\bin\\sh -c \"test \\\"$(readlink '" + Widen(link) + L"')\\\" = '" + Widen(target) +
            L"' && rm -f '" + Widen(link) + L"'\"");
}

std::string EnvironmentText(const char* name) {
    char value[4096] = {};
    DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
    return length > 0 && length < sizeof(value) ? std::string(value, length) : std::string();
}

}  // namespace

SpareDrive::SpareDrive() {
    const std::wstring linuxFolder = LinuxPathOf(folder_.path());
    // Each byte of the Linux name came as one character.
    const std::string target(linuxFolder.begin(), linuxFolder.end());
    const std::string prefix = EnvironmentText("WINEPREFIX");
    if (target.empty() || prefix.empty()) return;
    for (char letter = 'r'; letter <= 'y'; ++letter) {
        const wchar_t root[] = {static_cast<wchar_t>(letter - 'a' + 'A'), L':', L'\\', 0};
        if (GetFileAttributesW(root) != INVALID_FILE_ATTRIBUTES) continue;
        const std::string link = prefix + "/dosdevices/" + letter + ":";
        // A link left by a test that crashed leads nowhere: it is cleared.
        // ln refuses an existing link: two tests never get the same letter.
        RunHost(L"Z:\\bin\\sh -c \"test -L '" + Widen(link) + L"' && test ! -e '" + Widen(link) + L"' && rm -f '" +
                Widen(link) + L"'; ln -s '" + Widen(target) + L"' '" + Widen(link) + L"'\"");
        const std::wstring probeName = L"spare-drive-probe";
        folder_.WriteFile(probeName, "probe");
        const std::wstring probe = std::wstring(root) + probeName;
        // The link is made by a host program started through Wine, which can
        // take seconds on a busy machine: wait up to 10 s for it to show.
        bool ours = false;
        for (int wait = 0; wait < 500 && !ours; ++wait) {
            ours = GetFileAttributesW(probe.c_str()) != INVALID_FILE_ATTRIBUTES;
            if (!ours) Sleep(20);
        }
        DeleteFileW((folder_.wpath() + L"\\" + probeName).c_str());
        if (!ours) {
            RemoveLinkTo(link, target);
            continue;
        }
        link_ = link;
        target_ = target;
        letter_ = root[0];
        return;
    }
}

bool SpareDrive::Unmap() {
    if (link_.empty()) return false;
    RemoveLinkTo(link_, target_);
    link_.clear();
    for (int wait = 0; wait < 500; ++wait) {
        if (GetFileAttributesW(root().c_str()) == INVALID_FILE_ATTRIBUTES) return true;
        Sleep(20);
    }
    return false;
}

SpareDrive::~SpareDrive() {
    if (!link_.empty()) RemoveLinkTo(link_, target_);
}

}  // namespace veltrane::testing

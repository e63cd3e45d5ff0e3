#include "suite/siteblock/site_block.h"

#include "libs/win32/scoped_handles.h"
#include "suite/siteblock/block_lists.h"
#include "suite/siteblock/hosts_block.h"
#include "suite/siteblock/hosts_file.h"
#include "suite/files/named_lock.h"

#include <windows.h>

namespace veltrane::siteblock {
namespace {

// Only one application at a time, across every process of the session:
// the quick-settings panel and the settings watch may both ask at once, and
// each would otherwise build on a file that the other is replacing.
constexpr wchar_t kHostsMutexName[] = L"Local\\Veltrane.SiteBlock.HostsFile";
constexpr DWORD kHostsMutexWaitMs = 30000;

}  // namespace

std::wstring NativeSystemFolderName() {
    // The 32-bit program on 64-bit Windows sees SysWOW64 under the name
    // System32; the hosts file that the system reads is the one in the real
    // System32, which such a program reaches as Sysnative.
    BOOL wow64 = FALSE;
    if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64) return L"Sysnative";
    return L"System32";
}

SiteBlocker::SiteBlocker(std::wstring windowsFolder, ResourceLoader resources, CacheFlusher flushCache)
    : windowsFolder_(std::move(windowsFolder)), resources_(std::move(resources)), flushCache_(std::move(flushCache)) {}

std::wstring SiteBlocker::HostsPath() const {
    return windowsFolder_ + L"\\" + NativeSystemFolderName() + L"\\drivers\\etc\\hosts";
}

std::wstring SiteBlocker::BackupPath() const { return HostsPath() + L".veltrane.bak"; }

SiteBlockResult SiteBlocker::ApplySiteBlock(bool adBlocker, bool parentalControl) {
    const SiteBlockResult result = Apply(adBlocker, parentalControl);
    if (flushCache_) flushCache_();
    return result;
}

SiteBlockResult SiteBlocker::Apply(bool adBlocker, bool parentalControl) {
    std::optional<std::string> list;
    if (const auto choice = ChooseBlockList(adBlocker, parentalControl)) {
        const auto archive = resources_ ? resources_(choice->resourceName) : std::nullopt;
        if (archive) list = UnpackBlockList(*archive, choice->memberName);
        if (!list) return SiteBlockResult::ListDamaged;
    }

    files::NamedLock lock({kHostsMutexName}, kHostsMutexWaitMs);
    if (!lock.owned()) return SiteBlockResult::FileBusy;
    // A file that a kill left missing is put back before it is read: taken
    // for an empty one, the user's lines would be gone for good.
    if (RecoverReplacedFile(HostsPath(), BackupPath()) == Recovery::Failed) return SiteBlockResult::FileBusy;
    const FileBytes current = ReadFileBytes(HostsPath());
    // A file that cannot be read is never taken for an empty one.
    if (current.result == ReadResult::Failed) return SiteBlockResult::FileBusy;
    const std::string wanted =
        HostsTextWithList(current.bytes, list ? std::optional<std::string_view>(*list) : std::nullopt);
    if (wanted == current.bytes) return SiteBlockResult::Unchanged;
    // The backup is the user's own file: what a recovery puts back must
    // not bring back a block the settings no longer call for.
    const std::string usersOwn = HostsTextWithList(current.bytes, std::nullopt);
    const std::string* previous = current.result == ReadResult::Read ? &usersOwn : nullptr;
    return ReplaceFileBytes(HostsPath(), wanted, BackupPath(), previous) ? SiteBlockResult::Written
                                                                         : SiteBlockResult::FileBusy;
}

Recovery SiteBlocker::RecoverHostsFile() {
    files::NamedLock lock({kHostsMutexName}, kHostsMutexWaitMs);
    if (!lock.owned()) return Recovery::Failed;
    return RecoverReplacedFile(HostsPath(), BackupPath());
}

std::optional<std::vector<uint8_t>> LoadProgramResource(const wchar_t* name) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, name, L"CUSTOMX");
    if (!found) return std::nullopt;
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return std::nullopt;
    const auto* first = static_cast<const uint8_t*>(bytes);
    return std::vector<uint8_t>(first, first + size);
}

void FlushDnsCache() {
    wchar_t system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    std::wstring commandLine = L"\"" + std::wstring(system, n) + L"\\ipconfig.exe\" /flushdns";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info))
        return;
    // Not waited for: the handles go, the command runs on.
    win32::ScopedHandle process(info.hProcess), thread(info.hThread);
}

}  // namespace veltrane::siteblock

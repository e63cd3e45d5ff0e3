// Site blocking through the hosts file: the list that the two settings call
// for goes into one block at the end of %WINDIR%\System32\drivers\etc\hosts;
// with both settings off the block goes. The lists are the program's ZIP
// resources, unpacked in memory.
#pragma once

#include "suite/siteblock/hosts_file.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::siteblock {

enum class SiteBlockResult {
    Unchanged,     // the file already was as the settings call for: not written
    Written,       // the file now holds what the settings call for
    ListDamaged,   // the list resource is missing or does not unpack: file untouched
    FileBusy,      // the file could not be read or replaced: file untouched
};

class SiteBlocker {
public:
    // The bytes of a "CUSTOMX" resource by name; nothing when missing.
    using ResourceLoader = std::function<std::optional<std::vector<uint8_t>>(const wchar_t* name)>;
    // Empties the system's name cache after each application.
    using CacheFlusher = std::function<void()>;

    SiteBlocker(std::wstring windowsFolder, ResourceLoader resources, CacheFlusher flushCache);

    // Recovers the hosts file first (RecoverHostsFile), then brings it in
    // line with the two settings.
    SiteBlockResult ApplySiteBlock(bool adBlocker, bool parentalControl);

    // Puts back a hosts file that a kill inside a replacement left missing
    // (from the complete new content, else from the backup) and removes the
    // replacement's leftovers. Holds the same lock as ApplySiteBlock.
    Recovery RecoverHostsFile();

    std::wstring HostsPath() const;
    std::wstring BackupPath() const;

private:
    SiteBlockResult Apply(bool adBlocker, bool parentalControl);

    std::wstring windowsFolder_;
    ResourceLoader resources_;
    CacheFlusher flushCache_;
};

// "System32", or "Sysnative" for a 32-bit process on 64-bit Windows.
std::wstring NativeSystemFolderName();

// The program's own resources (module of the running program).
std::optional<std::vector<uint8_t>> LoadProgramResource(const wchar_t* name);

// Runs the system's "ipconfig /flushdns" hidden, without waiting for it.
void FlushDnsCache();

}  // namespace veltrane::siteblock

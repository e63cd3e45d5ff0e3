// Access checks and access-list rewrites for the walker's power scan: can the
// engine's own user read a folder, and if not, may it grant itself read access.
// Folders are named by their plain full paths and reached under exactly that
// name.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace veltrane::engine {

constexpr DWORD kFolderReadAccess = 0x120089;  // FILE_GENERIC_READ
constexpr DWORD kWriteDacAccess = 0x40000;     // WRITE_DAC

// The engine user's identity and an impersonation token for one walk.
class UserIdentity {
public:
    // Reads the user's name and SID.
    UserIdentity();
    const std::vector<BYTE>& sid() const { return sid_; }
    bool valid() const { return !sid_.empty(); }

private:
    std::vector<BYTE> sid_;
};

// Impersonates the process's own token on this thread while it lives.
class ImpersonationToken {
public:
    ImpersonationToken();
    ~ImpersonationToken();
    ImpersonationToken(const ImpersonationToken&) = delete;
    ImpersonationToken& operator=(const ImpersonationToken&) = delete;
    HANDLE get() const { return token_; }

private:
    HANDLE token_ = nullptr;
    bool impersonating_ = false;
};

// The folder's security descriptor (owner, group and DACL), self-relative.
// Empty when it cannot be read.
std::vector<BYTE> ReadFileSecurity(const std::wstring& path);

// The access granted to the token for the desired mask; 0 when it is not
// granted or the check fails.
DWORD CheckAccess(const std::vector<BYTE>& descriptor, HANDLE token, DWORD desired);

// Rewrites the folder's DACL: drops the user's own entries, keeps the others
// in order and adds read access for the user (inheritable to files and
// folders below). False, with the folder unchanged, when any step fails.
bool GrantUserAccess(const std::wstring& folder, DWORD mask, const std::vector<BYTE>& userSid,
                     const std::vector<BYTE>& oldDescriptor);

// Writes the DACL of a saved descriptor back.
bool WriteFileDacl(const std::wstring& path, const std::vector<BYTE>& descriptor);

}  // namespace veltrane::engine

/*
 * Reads, evaluates and rewrites folder access lists by way of descriptors held in byte vectors. A
 * caller reads a descriptor with ReadFileSecurity, tests it against an impersonation token with
 * CheckAccess, and can hand the same bytes to GrantUserAccess as the list to extend and later to
 * WriteFileDacl to put the old list back. An empty vector stands for a failed read: the functions
 * that take a descriptor refuse it, so the result can be passed on unchecked.
 */
#include "engine/main/folder_security.h"

#include "suite/text/literal_path.h"

#include <aclapi.h>

namespace veltrane::engine {

namespace {

GENERIC_MAPPING FileMapping() {
    GENERIC_MAPPING mapping;
    mapping.GenericRead = FILE_GENERIC_READ;
    mapping.GenericWrite = FILE_GENERIC_WRITE;
    mapping.GenericExecute = FILE_GENERIC_EXECUTE;
    mapping.GenericAll = FILE_ALL_ACCESS;
    return mapping;
}

// Owner and group are read along with the DACL because AccessCheck rejects a descriptor that lacks
// them.
constexpr SECURITY_INFORMATION kOwnerGroupDacl =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

}  // namespace

UserIdentity::UserIdentity() {
    wchar_t name[1024];
    DWORD nameLength = 1024;
    // Either early return leaves sid_ empty, which is what valid() tests and GrantUserAccess
    // refuses.
    if (!GetUserNameW(name, &nameLength)) return;
    std::vector<BYTE> sid(16384);
    DWORD sidSize = static_cast<DWORD>(sid.size());
    wchar_t domain[1024];
    DWORD domainLength = 1024;
    SID_NAME_USE use;
    if (!LookupAccountNameW(nullptr, name, sid.data(), &sidSize, domain, &domainLength, &use)) return;
    sid.resize(GetLengthSid(sid.data()));
    sid_ = std::move(sid);
}

ImpersonationToken::ImpersonationToken() {
    // AccessCheck accepts only an impersonation token, and a thread has none to open until
    // ImpersonateSelf gives it one. If opening fails, the null token makes CheckAccess answer 0.
    impersonating_ = ImpersonateSelf(SecurityImpersonation) != FALSE;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token_)) token_ = nullptr;
}

ImpersonationToken::~ImpersonationToken() {
    if (token_) CloseHandle(token_);
    // Reverts only an impersonation begun here; otherwise it would end one that was already
    // running on the thread.
    if (impersonating_) RevertToSelf();
}

std::vector<BYTE> ReadFileSecurity(const std::wstring& path) {
    const std::wstring literal = text::LiteralPath(path);
    std::vector<BYTE> buffer(16384);
    DWORD needed = 0;
    if (GetFileSecurityW(literal.c_str(), kOwnerGroupDacl, buffer.data(), static_cast<DWORD>(buffer.size()), &needed))
        return buffer;
    // Only a buffer that is too small earns a second try, with the size the first call reported;
    // other errors give an empty result.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return {};
    buffer.assign(needed, 0);
    if (!GetFileSecurityW(literal.c_str(), kOwnerGroupDacl, buffer.data(), needed, &needed)) return {};
    return buffer;
}

// The desired mask must hold specific rights such as kFolderReadAccess, since AccessCheck fails on
// unmapped generic bits.
DWORD CheckAccess(const std::vector<BYTE>& descriptor, HANDLE token, DWORD desired) {
    if (descriptor.empty() || !token) return 0;
    GENERIC_MAPPING mapping = FileMapping();
    BYTE privilegeBuffer[68] = {};
    DWORD privilegeLength = sizeof privilegeBuffer;
    DWORD granted = 0;
    BOOL status = FALSE;
    if (!AccessCheck(const_cast<BYTE*>(descriptor.data()), token, desired, &mapping,
                     reinterpret_cast<PRIVILEGE_SET*>(privilegeBuffer), &privilegeLength, &granted, &status))
        return 0;
    return status ? granted : 0;
}

bool GrantUserAccess(const std::wstring& folder, DWORD mask, const std::vector<BYTE>& userSid,
                     const std::vector<BYTE>& oldDescriptor) {
    if (userSid.empty() || oldDescriptor.empty()) return false;
    PSID sid = const_cast<BYTE*>(userSid.data());
    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION)) return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL oldAcl = nullptr;
    // A missing or null DACL lets everyone in. A new list with only this user's entries would shut
    // the others out, so the folder is left alone.
    if (!GetSecurityDescriptorDacl(const_cast<BYTE*>(oldDescriptor.data()), &present, &oldAcl, &defaulted) ||
        !present || !oldAcl)
        return false;
    ACL_SIZE_INFORMATION sizeInfo{};
    if (!GetAclInformation(oldAcl, &sizeInfo, sizeof sizeInfo, AclSizeInformation)) return false;

    // SidStart, the last DWORD of ACCESS_ALLOWED_ACE, is already the start of the SID and must not
    // count twice: with a 28-byte SID, 12 - 4 + 28 = 36 bytes.
    const DWORD aceSize = sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
    std::vector<BYTE> aclBuffer(sizeInfo.AclBytesInUse + 2 * aceSize + 16);
    PACL newAcl = reinterpret_cast<PACL>(aclBuffer.data());
    if (!InitializeAcl(newAcl, static_cast<DWORD>(aclBuffer.size()), ACL_REVISION)) return false;

    // Also the index of the first entry added below: of five old entries with one dropped, four
    // are copied and the new ones land at 4 and 5.
    DWORD copied = 0;
    for (DWORD i = 0; i < sizeInfo.AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(oldAcl, i, &ace)) return false;
        auto* header = static_cast<ACE_HEADER*>(ace);
        // The SID of allow and deny entries lies right after header and mask.
        bool ownEntry = false;
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE)
            ownEntry = EqualSid(sid, static_cast<BYTE*>(ace) + 8) != FALSE;
        if (ownEntry) continue;
        if (!AddAce(newAcl, ACL_REVISION, MAXDWORD, ace, header->AceSize)) return false;
        ++copied;
    }
    auto setFlags = [&](DWORD index, BYTE flags) {
        void* ace = nullptr;
        if (!GetAce(newAcl, index, &ace)) return false;
        static_cast<ACE_HEADER*>(ace)->AceFlags = flags;
        return true;
    };
    // One entry for the files below (object inherit, inherit only), one for
    // the folder itself and its subfolders (container inherit).
    if (!AddAccessAllowedAce(newAcl, ACL_REVISION, mask, sid) ||
        !setFlags(copied, OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE))
        return false;
    if (!AddAccessAllowedAce(newAcl, ACL_REVISION, mask, sid) || !setFlags(copied + 1, CONTAINER_INHERIT_ACE))
        return false;
    // The descriptor only points to the new list, so aclBuffer must live until SetFileSecurityW
    // has returned.
    if (!SetSecurityDescriptorDacl(&descriptor, TRUE, newAcl, FALSE)) return false;
    return SetFileSecurityW(text::LiteralPath(folder).c_str(), DACL_SECURITY_INFORMATION, &descriptor) != FALSE;
}

bool WriteFileDacl(const std::wstring& path, const std::vector<BYTE>& descriptor) {
    if (descriptor.empty()) return false;
    return SetFileSecurityW(text::LiteralPath(path).c_str(), DACL_SECURITY_INFORMATION,
                            const_cast<BYTE*>(descriptor.data())) != FALSE;
}

}  // namespace veltrane::engine

// Power scan: a folder the user may not read, but whose access list it may
// change, is opened for the walk and its access list put back afterwards.
#include "tests/engine/engine_fixture.h"
#include "tests/receiver/detection_rows.h"

#include <aclapi.h>
#include <sddl.h>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

std::vector<BYTE> ReadDacl(const std::wstring& path) {
    DWORD needed = 0;
    GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<BYTE> descriptor(needed);
    if (!needed || !GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed))
        return {};
    return descriptor;
}

// Owner may read and change the access list, nothing else.
bool LockFolder(const std::wstring& path) {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    std::vector<BYTE> user(512);
    DWORD size = static_cast<DWORD>(user.size());
    const bool gotUser = GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    if (!gotUser) return false;
    PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    std::vector<BYTE> acl(256);
    InitializeAcl(reinterpret_cast<PACL>(acl.data()), static_cast<DWORD>(acl.size()), ACL_REVISION);
    AddAccessAllowedAce(reinterpret_cast<PACL>(acl.data()), ACL_REVISION, READ_CONTROL | WRITE_DAC, sid);
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<PACL>(acl.data()), FALSE);
    return SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, &descriptor) != FALSE;
}

class PowerScan : public EngineProcessTest {
protected:
    void SetUp() override {
        data_.WriteFile(L"open\\a.txt", "a");
        data_.WriteFile(L"locked\\inside.txt", "b");
        data_.WriteFile(L"locked\\deeper\\more.txt", "c");
        locked_ = (data_.path() / L"locked").wstring() + L"\\";
        ASSERT_TRUE(LockFolder(locked_));
        saved_ = ReadDacl(locked_);
        ASSERT_FALSE(saved_.empty());
    }
    void TearDown() override {
        // Let the temporary folder be removed whatever the test did.
        SetFileSecurityW(locked_.c_str(), DACL_SECURITY_INFORMATION, nullptr);
    }

    int ScannedFiles() {
        EngineReceiver receiver;
        EXPECT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
        EXPECT_TRUE(receiver.RunEngine(engine(), 60000));
        return receiver.LastCounters().first;
    }

    std::wstring locked_;
    std::vector<BYTE> saved_;
};

TEST_F(PowerScan, AnUnreadableFolderIsSkippedWithoutPowerScan) {
    settings_.SetDword(L"ScanPowerScan", 0);
    EXPECT_EQ(ScannedFiles(), 1);
    EXPECT_EQ(ReadDacl(locked_), saved_);
}

TEST_F(PowerScan, PowerScanEntersTheFolderAndPutsItsAccessListBack) {
    settings_.SetDword(L"ScanPowerScan", 1);
    EXPECT_EQ(ScannedFiles(), 3);
    EXPECT_EQ(ReadDacl(locked_), saved_);  // byte for byte as before
}

}  // namespace

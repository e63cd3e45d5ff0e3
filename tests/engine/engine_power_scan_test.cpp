// Power scan: a folder the user may not read, but whose access list it may
// change, is opened for the walk and its access list put back afterwards,
// also one whose name ends in a dot (reached as named, never as "locked").
#include "suite/text/literal_path.h"
#include "tests/engine/engine_fixture.h"
#include "tests/receiver/detection_rows.h"
#include "tests/support/exact_names.h"

#include <aclapi.h>
#include <sddl.h>

using namespace veltrane;
using namespace veltrane::testing;

namespace {

std::vector<BYTE> ReadDacl(const std::wstring& path) {
    const std::wstring literal = text::LiteralPath(path);
    DWORD needed = 0;
    GetFileSecurityW(literal.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<BYTE> descriptor(needed);
    if (!needed || !GetFileSecurityW(literal.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed))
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
    return SetFileSecurityW(text::LiteralPath(path).c_str(), DACL_SECURITY_INFORMATION, &descriptor) != FALSE;
}

// The parameter names the folder the user may not read.
class PowerScan : public EngineProcessTest, public ::testing::WithParamInterface<const wchar_t*> {
protected:
    void SetUp() override {
        data_.WriteFile(L"open\\a.txt", "a");
        locked_ = (data_.path() / GetParam()).wstring() + L"\\";
        ASSERT_TRUE(MakeExactFolder(locked_));
        ASSERT_TRUE(WriteExactFile(locked_ + L"inside.txt", "b"));
        ASSERT_TRUE(MakeExactFolder(locked_ + L"deeper"));
        ASSERT_TRUE(WriteExactFile(locked_ + L"deeper\\more.txt", "c"));
        ASSERT_TRUE(LockFolder(locked_));
        saved_ = ReadDacl(locked_);
        ASSERT_FALSE(saved_.empty());
    }
    void TearDown() override {
        // Let the temporary folder be removed whatever the test did.
        SetFileSecurityW(text::LiteralPath(locked_).c_str(), DACL_SECURITY_INFORMATION, nullptr);
    }

    // The files the scan counted; what it named as not scanned goes to named_.
    int ScannedFiles() {
        EngineReceiver receiver;
        EXPECT_TRUE(receiver.WriteRequest(FolderRequest(data_.path())));
        EXPECT_TRUE(receiver.RunEngine(engine(), 60000));
        named_ = NotScanned(receiver);
        return receiver.LastCounters().first;
    }

    std::wstring locked_;
    std::vector<BYTE> saved_;
    std::set<std::wstring> named_;
};

// Skipped, but named: what it holds was not read.
TEST_P(PowerScan, AnUnreadableFolderIsSkippedWithoutPowerScan) {
    settings_.SetDword(L"ScanPowerScan", 0);
    EXPECT_EQ(ScannedFiles(), 1);
    EXPECT_EQ(ReadDacl(locked_), saved_);
    EXPECT_EQ(named_, std::set<std::wstring>{locked_});
}

TEST_P(PowerScan, PowerScanEntersTheFolderAndPutsItsAccessListBack) {
    settings_.SetDword(L"ScanPowerScan", 1);
    EXPECT_EQ(ScannedFiles(), 3);
    EXPECT_EQ(ReadDacl(locked_), saved_);  // byte for byte as before
    EXPECT_TRUE(named_.empty());
}

// A folder opened by the fix-up makes the scanning pass walk the disk again
// instead of replaying the counting pass: that walk, too, reaches the test
// file 300 folders down beside it.
TEST_P(PowerScan, TheWalkAgainReachesTheTestFile300FoldersDown) {
    const auto deepest = MakeExactFolderChain(data_.wpath(), L"d", 300);
    ASSERT_TRUE(deepest);
    const std::wstring bottom = *deepest + L"\\run.com";
    ASSERT_TRUE(WriteExactFile(bottom, std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") +
                                           "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*"));
    ClearDetectionRows(program_.path(), L"AVSCAN");
    settings_.SetDword(L"ScanPowerScan", 1);
    EXPECT_EQ(ScannedFiles(), 4);
    EXPECT_EQ(FiledPaths(), std::set<std::wstring>{bottom});
    EXPECT_EQ(ReadDacl(locked_), saved_);
    EXPECT_TRUE(named_.empty());
}

INSTANTIATE_TEST_SUITE_P(FolderNames, PowerScan, ::testing::Values(L"locked", L"locked."));

}  // namespace

// The full database package: verified, unpacked, completed by its update
// text, and swapped in for the signature stores while the protection
// processes are down.
#include "outside/zelvor/caller/zip_unpack.h"
#include "suite/files/file_swap.h"
#include "suite/files/signature_store_swap.h"
#include "updater/program/protection_processes.h"
#include "updater/program/run_environment.h"
#include "updater/program/signature_stores.h"
#include "updater/program/update_session.h"

namespace veltrane::updater {

namespace {

constexpr const wchar_t* kDatabaseMember = L"___sdata";
constexpr const wchar_t* kApplicationMember = L"___appdata";
void DeleteQuietly(const std::wstring& path) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A pattern list that does not exist yet starts empty.
bool CopyOrCreateEmpty(const std::wstring& from, const std::wstring& to) {
    if (CopyFileW(from.c_str(), to.c_str(), FALSE)) return true;
    if (GetFileAttributesW(from.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const HANDLE file =
        CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// The updater waits long for the lock: an engine holds it only for the
// moment of its own recovery.
constexpr DWORD kStoreLockWaitMs = 60000;

}  // namespace

bool UpdateSession::UnpackPackage() {
    packageMemberFound_ = false;
    const auto library = zelvor::ZelvorLibrary::Load(context_.programFolder);
    if (!library) return false;
    const std::wstring package = context_.workFolder + L"\\" + PackageFileName(context_.values.packageTarget);
    const auto result = zelvor::UnpackZip(*library, package, context_.workFolder);
    // A damaged member (bad CRC, cut short) gives another code and fails here.
    if (result.code != ZELVOR_OK && result.code != ZELVOR_STOPPED) return false;
    const wchar_t* expected = context_.values.packageTarget == kTargetApplication ? kApplicationMember
                                                                                   : kDatabaseMember;
    for (const auto& written : result.writtenFiles) {
        PausedWait(2000);
        if (FileNameOf(written) == expected) packageMemberFound_ = true;
    }
    return true;
}

bool UpdateSession::FetchUpdateText(UpdateText& text) {
    auto& values = context_.values;
    values.textMode = true;
    values.packageTarget = kTargetDatabase;
    values.requestType = kRequestPackage;
    values.requestKind = kKindUpdate;
    values.installedDbVer = 1;  // asks for the text that completes the package
    values.packageSelector = 0;
    values.fileMode = false;
    ExecuteUpdate();
    if (!values.textReceived) return false;
    values.textMode = false;
    values.textReceived = false;
    text = ParseUpdateText(responseText_);
    responseText_.clear();
    return true;
}

bool UpdateSession::ReplaceSignatureStores(const UpdateText& text) {
    const files::SignatureStorePaths stores = files::SignatureStoresOf(context_.programFolder);
    const std::wstring newDatabase = files::NewPathOf(stores.database);
    const std::wstring newPatterns = files::NewPathOf(stores.patterns);
    const std::wstring member = context_.workFolder + L"\\" + kDatabaseMember;

    files::StoreSwapLock lock(kStoreLockWaitMs);
    if (!lock.owned()) return false;
    // Built and checked beside the installed files while the protection
    // still runs; nothing installed changes before the commit record.
    DeleteQuietly(newDatabase);
    DeleteQuietly(newPatterns);
    SetFileAttributesW(member.c_str(), FILE_ATTRIBUTE_NORMAL);
    const bool prepared = CopyFileW(member.c_str(), newDatabase.c_str(), FALSE) &&
                          CopyOrCreateEmpty(stores.patterns, newPatterns) &&
                          ApplySignatureEntries(newDatabase, newPatterns, text.entries) &&
                          IsUsableSignatureDatabase(newDatabase);
    if (!prepared) {
        DeleteQuietly(newDatabase);
        DeleteQuietly(newPatterns);
        return false;
    }

    ProtectionStop protection(context_.programFolder);
    protection.Stop();
    context_.status.Status(UpdStatusStopping);
    PausedWait(5000);
    context_.status.Status(UpdStatusReplacing);
    if (!files::CommitStoreSwap(stores, VersionOf(text))) {
        files::FinishStoreSwap(stores);
        DeleteQuietly(newDatabase);
        DeleteQuietly(newPatterns);
        return false;  // the protection starts again as the guard goes
    }
    // From here the install completes, now or at the next start of the
    // updater or an engine; a failure now puts the old stores back.
    bool swapped = files::CompleteStoreSwap(stores);
    PausedWait(5000);
    swapped = swapped && IsUsableSignatureDatabase(stores.database);
    PausedWait(5000);
    if (!swapped) {
        // Should even that fail, the record stays and the next start
        // completes the install instead.
        (void)files::RollBackStoreSwap(stores);
        return false;
    }
    RecordInstalledVersion(VersionOf(text));
    files::FinishStoreSwap(stores);
    context_.status.Status(UpdStatusCleaning);
    DeleteQuietly(member);
    PausedWait(5000);
    context_.status.Status(UpdStatusFinished);
    PausedWait(5000);
    protection.RestartIfStopped();
    return true;
}

void UpdateSession::RecoverInterruptedInstall() {
    const files::SignatureStorePaths stores = files::SignatureStoresOf(context_.programFolder);
    files::StoreSwapLock lock(kStoreLockWaitMs);
    if (!lock.owned()) return;
    const files::StoreRecovery recovery = files::RecoverSignatureStores(stores);
    if (recovery.failed || !files::FileExists(stores.commit)) return;
    // Complete now: its version goes on record as the install would have
    // put it, and this run asks the server from that version on.
    if (recovery.pendingVersion) {
        RecordInstalledVersion(*recovery.pendingVersion);
        context_.values.installedDbVer = context_.status.ReadVersion(L"DBVar").value_or(context_.values.installedDbVer);
    }
    files::FinishStoreSwap(stores);
}

void UpdateSession::InstallPackage() {
    const std::wstring package = packageFile_.path();
    const std::wstring member = context_.workFolder + L"\\" + kDatabaseMember;
    bool keepPackage = false;
    if (!packageFile_.Complete() || !UnpackPackage()) {
        context_.status.Status(UpdStatusUnzipFailed);
    } else if (!packageMemberFound_) {
        context_.status.Status(UpdStatusMemberMissing);
    } else if (!IsUsableSignatureDatabase(member)) {
        // The member is there but is no signature database this suite can read.
        context_.status.Status(UpdStatusUnzipFailed);
    } else {
        UpdateText text;
        if (!FetchUpdateText(text)) {
            keepPackage = true;  // Status 7 or 8 is on record; nothing was touched
        } else if (!text.hasValidPart) {
            context_.status.Status(UpdStatusUnknownResponse);
        } else {
            context_.status.Status(UpdStatusDownloaded);
            if (!ReplaceSignatureStores(text)) context_.status.Status(UpdStatusUnknownResponse);
        }
    }
    if (!keepPackage) {
        DeleteQuietly(member);
        DeleteQuietly(package);
    }
    PausedWait(1000);
}

}  // namespace veltrane::updater

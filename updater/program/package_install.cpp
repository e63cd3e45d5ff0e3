// The full database package: verified, unpacked, completed by its update
// text, and swapped in for the signature stores while the protection
// processes are down.
#include "engine/archive/zip_unpack.h"
#include "updater/program/protection_processes.h"
#include "updater/program/run_environment.h"
#include "updater/program/signature_stores.h"
#include "updater/program/update_session.h"

namespace veltrane::updater {

namespace {

constexpr const wchar_t* kDatabaseMember = L"___sdata";
constexpr const wchar_t* kApplicationMember = L"___appdata";
constexpr const wchar_t* kNewSuffix = L".new";
constexpr const wchar_t* kOldSuffix = L".old";

void DeleteQuietly(const std::wstring& path) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Puts the prepared file in place of the installed one, keeping the
// installed one as "<name>.old" to put back if a later step fails.
bool SwapIn(const std::wstring& installed, const std::wstring& prepared) {
    const std::wstring backup = installed + kOldSuffix;
    DeleteQuietly(backup);
    SetFileAttributesW(installed.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (GetFileAttributesW(installed.c_str()) == INVALID_FILE_ATTRIBUTES)
        return MoveFileExW(prepared.c_str(), installed.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    return ReplaceFileW(installed.c_str(), prepared.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                        nullptr, nullptr) != 0;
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

void RestoreBackup(const std::wstring& installed) {
    const std::wstring backup = installed + kOldSuffix;
    if (GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES)
        MoveFileExW(backup.c_str(), installed.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

bool UpdateSession::UnpackPackage() {
    packageMemberFound_ = false;
    const auto library = archive::ZelvorLibrary::Load(context_.programFolder);
    if (!library) return false;
    const std::wstring package = context_.workFolder + L"\\" + PackageFileName(context_.values.packageTarget);
    const auto result = archive::UnpackZip(*library, package, context_.workFolder);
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
    const std::wstring database = SignatureDatabasePath();
    const std::wstring patterns = PatternFilePath();
    const std::wstring newDatabase = database + kNewSuffix;
    const std::wstring newPatterns = patterns + kNewSuffix;
    const std::wstring member = context_.workFolder + L"\\" + kDatabaseMember;

    // Built and checked beside the installed files while the protection
    // still runs; the swap itself is two renames.
    DeleteQuietly(newDatabase);
    DeleteQuietly(newPatterns);
    SetFileAttributesW(member.c_str(), FILE_ATTRIBUTE_NORMAL);
    const bool prepared = CopyFileW(member.c_str(), newDatabase.c_str(), FALSE) &&
                          CopyOrCreateEmpty(patterns, newPatterns) &&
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
    bool swapped = SwapIn(database, newDatabase);
    PausedWait(5000);
    if (swapped && !SwapIn(patterns, newPatterns)) {
        RestoreBackup(database);
        swapped = false;
    }
    PausedWait(5000);
    if (!swapped || !IsUsableSignatureDatabase(database)) {
        RestoreBackup(database);
        RestoreBackup(patterns);
        DeleteQuietly(newDatabase);
        DeleteQuietly(newPatterns);
        return false;  // the protection starts again as the guard goes
    }
    RecordInstalledVersion(text);
    context_.status.Status(UpdStatusCleaning);
    DeleteQuietly(member);
    DeleteQuietly(database + kOldSuffix);
    DeleteQuietly(patterns + kOldSuffix);
    PausedWait(5000);
    context_.status.Status(UpdStatusFinished);
    PausedWait(5000);
    protection.RestartIfStopped();
    return true;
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

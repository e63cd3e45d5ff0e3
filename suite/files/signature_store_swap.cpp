/*
 * Carries a pair of stores through ".new" files, ".old" copies and a commit record; the progress
 * is kept only in which of these files exist, so another process can pick it up. An install runs
 * CommitStoreSwap, CompleteStoreSwap and FinishStoreSwap, with RollBackStoreSwap in place of the
 * last when completing fails. RecoverSignatureStores goes forward when the record exists and
 * otherwise keeps the installed stores. Only RecoverSignatureStoresLocked takes the StoreSwapLock
 * itself.
 */
#include "suite/files/signature_store_swap.h"

#include "suite/files/file_swap.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace veltrane::files {

namespace {

constexpr char kRecordHead[] = "VELTRANE-STORE-COMMIT\r\n";

std::optional<std::string> ReadSmallFile(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// The record is the head line, a line of decimal digits and then the text up to the end of the
// file, line breaks included. After the head, "42\r\nabc" gives number 42 and text "abc".
std::optional<InstalledVersion> ParseRecord(const std::string& bytes) {
    const std::string head = kRecordHead;
    if (bytes.compare(0, head.size(), head) != 0) return std::nullopt;
    const size_t lineEnd = bytes.find("\r\n", head.size());
    if (lineEnd == std::string::npos) return std::nullopt;
    const std::string number = bytes.substr(head.size(), lineEnd - head.size());
    // Ten digits always fit a long long, so stoll cannot throw. 2147483648 passes here with its
    // ten digits and is refused by the INT32_MAX check below.
    if (number.empty() || number.size() > 10 || number.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long long value = std::stoll(number);
    if (value > INT32_MAX) return std::nullopt;
    return InstalledVersion{static_cast<int32_t>(value), bytes.substr(lineEnd + 2)};
}

// The stores' attributes are cleared before they are replaced, as before
// they were deleted in place.
bool RenameOverStore(const std::wstring& from, const std::wstring& store) {
    SetFileAttributesW(store.c_str(), FILE_ATTRIBUTE_NORMAL);
    return RenameOver(from, store);
}

bool CopyOver(const std::wstring& from, const std::wstring& to) {
    // Through a temporary name, so "<store>.old" is always a whole copy.
    const std::wstring temporary = to + L".tmp";
    // CopyFileW refuses to overwrite a read-only or hidden file, which a leftover temporary may
    // be.
    SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (CopyFileW(from.c_str(), temporary.c_str(), FALSE) && RenameOverStore(temporary, to)) return true;
    DeleteFileQuietly(temporary);
    return false;
}

}  // namespace

SignatureStorePaths SignatureStoresOf(const std::wstring& programFolder) {
    const std::wstring system = programFolder + L"\\System\\";
    return {system + L"sigexf.db", system + L"bytexf.db", system + L"sigexf.db.commit"};
}

std::wstring NewPathOf(const std::wstring& store) { return store + L".new"; }
std::wstring OldPathOf(const std::wstring& store) { return store + L".old"; }

// Machine-wide like the files; the session's own name where the global one
// may not be created.
StoreSwapLock::StoreSwapLock(DWORD timeoutMs)
    : NamedLock({L"Global\\VeltraneSignatureStoreSwap", L"Local\\VeltraneSignatureStoreSwap"}, timeoutMs) {}

bool CommitStoreSwap(const SignatureStorePaths& paths, const InstalledVersion& version) {
    for (const std::wstring* store : {&paths.database, &paths.patterns}) {
        if (!FileExists(NewPathOf(*store))) return false;
        // A store that is not installed yet has nothing to copy, which is no failure.
        if (FileExists(*store) && !CopyOver(*store, OldPathOf(*store))) return false;
    }
    // Written last, because recovery takes the record's mere presence as leave to rename the
    // ".new" files; by now the copies for going back exist.
    return WriteFileAtomically(paths.commit, kRecordHead + std::to_string(version.number) + "\r\n" + version.text);
}

bool CompleteStoreSwap(const SignatureStorePaths& paths) {
    bool complete = true;
    for (const std::wstring* store : {&paths.database, &paths.patterns}) {
        const std::wstring fresh = NewPathOf(*store);
        // A missing ".new" counts as already renamed, so this can run again after being cut short.
        // One failure does not stop the other store from being tried.
        if (FileExists(fresh) && !RenameOverStore(fresh, *store)) complete = false;
    }
    return complete;
}

bool RollBackStoreSwap(const SignatureStorePaths& paths) {
    bool restored = true;
    for (const std::wstring* store : {&paths.database, &paths.patterns}) {
        // A store whose ".new" is still there was never replaced.
        if (FileExists(NewPathOf(*store))) continue;
        const std::wstring old = OldPathOf(*store);
        if (FileExists(old) && !RenameOverStore(old, *store)) restored = false;
    }
    if (!restored) return false;
    // The record goes before the ".new" files. A kill in between then makes recovery discard those
    // files; with the record still there it would install them over the stores just kept.
    DeleteFileQuietly(paths.commit);
    for (const std::wstring* store : {&paths.database, &paths.patterns}) {
        DeleteFileQuietly(NewPathOf(*store));
        DeleteFileQuietly(OldPathOf(*store));
    }
    return true;
}

void FinishStoreSwap(const SignatureStorePaths& paths) {
    // The record goes last: after a kill before that, recovery finds nothing to rename but still
    // returns the version.
    for (const std::wstring* store : {&paths.database, &paths.patterns}) DeleteFileQuietly(OldPathOf(*store));
    DeleteFileQuietly(paths.commit);
}

StoreRecovery RecoverSignatureStores(const SignatureStorePaths& paths) {
    StoreRecovery recovery;
    // Cut short by definition: they take their names only once complete.
    DeleteFileQuietly(paths.commit + L".tmp");
    for (const std::wstring* store : {&paths.database, &paths.patterns}) DeleteFileQuietly(OldPathOf(*store) + L".tmp");

    if (FileExists(paths.commit)) {
        // Past the commit point: the ".new" files are complete; finish.
        const bool pending = FileExists(NewPathOf(paths.database)) || FileExists(NewPathOf(paths.patterns));
        if (!CompleteStoreSwap(paths)) {
            recovery.failed = true;
            return recovery;
        }
        // False when an earlier run had done the renames; it was looked up before
        // CompleteStoreSwap, which uses up the ".new" files.
        recovery.completed = pending;
        // The record stays on disk for FinishStoreSwap. One that cannot be read or parsed leaves
        // pendingVersion empty.
        if (const auto record = ReadSmallFile(paths.commit)) recovery.pendingVersion = ParseRecord(*record);
        return recovery;
    }

    // Before the commit point, or an older updater's two-rename swap: what is
    // installed stays; a store such a swap left missing comes back from its
    // whole ".old" copy.
    for (const std::wstring* store : {&paths.database, &paths.patterns}) {
        const std::wstring old = OldPathOf(*store);
        const std::wstring fresh = NewPathOf(*store);
        if (!FileExists(*store) && FileExists(old)) {
            if (RenameOverStore(old, *store)) recovery.restored = true;
            else recovery.failed = true;
        }
        if (FileExists(fresh)) {
            DeleteFileQuietly(fresh);
            recovery.rolledBack = true;
        }
        // Only once a store stands under its name: after a failed rename the ".old" copy is still
        // needed for the next try.
        if (FileExists(*store)) DeleteFileQuietly(old);
    }
    return recovery;
}

StoreRecovery RecoverSignatureStoresLocked(const std::wstring& programFolder, DWORD waitMs) {
    const StoreSwapLock lock(waitMs);
    // The result is then all false, the same as when there was nothing to recover.
    if (!lock.owned()) return {};
    return RecoverSignatureStores(SignatureStoresOf(programFolder));
}

}  // namespace veltrane::files

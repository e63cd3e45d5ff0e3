// Installing a new pair of signature stores ("System\sigexf.db" and
// "System\bytexf.db") as a whole. The updater prepares "<store>.new" for both
// beside the installed ones, complete and checked; CommitStoreSwap then
// copies the installed stores to "<store>.old" and writes the commit record
// "System\sigexf.db.commit" with the new version. From that moment the
// install completes whatever happens: each ".new" takes its store's name in
// one rename, and a kill anywhere after the record is finished by the next
// start of the updater or an engine (RecoverSignatureStores). Before the
// record nothing installed has changed, and the next start removes the
// unfinished ".new" files (the install is rolled back).
#pragma once

#include "suite/files/named_lock.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace veltrane::files {

struct SignatureStorePaths {
    std::wstring database;  // "<program>\System\sigexf.db"
    std::wstring patterns;  // "<program>\System\bytexf.db"
    std::wstring commit;    // "<program>\System\sigexf.db.commit"
};

SignatureStorePaths SignatureStoresOf(const std::wstring& programFolder);

std::wstring NewPathOf(const std::wstring& store);  // "<store>.new"
std::wstring OldPathOf(const std::wstring& store);  // "<store>.old"

// The version the install records once its files are in place.
struct InstalledVersion {
    int32_t number = 0;
    std::string text;  // in the system's ANSI code page
};

// Held by whoever changes the stores' names (an install, a recovery), across
// processes, so an engine that starts during an install never finishes it
// under the updater's hands.
class StoreSwapLock : public NamedLock {
public:
    explicit StoreSwapLock(DWORD timeoutMs);
};

// The commit point: both ".new" files must be complete. Copies the installed
// stores to ".old" and writes the record. False, with nothing installed
// changed, when either step fails.
[[nodiscard]] bool CommitStoreSwap(const SignatureStorePaths& paths, const InstalledVersion& version);

// Renames each remaining ".new" over its store. False when one could not be
// renamed (the record stays, so the next start tries again).
[[nodiscard]] bool CompleteStoreSwap(const SignatureStorePaths& paths);

// After a failed CompleteStoreSwap: puts the ".old" copies back over the
// stores that were replaced, then removes the record and the copies. False
// when that failed too (the record then stays and the next start completes
// the install instead).
[[nodiscard]] bool RollBackStoreSwap(const SignatureStorePaths& paths);

// The install is complete and its version recorded: removes the ".old"
// copies and the record.
void FinishStoreSwap(const SignatureStorePaths& paths);

struct StoreRecovery {
    bool completed = false;     // an install after its commit point was completed
    bool rolledBack = false;    // an unfinished install's files were removed
    bool restored = false;      // a missing store was put back from ".old"
    bool failed = false;        // a store could not be put in place
    // When completed (or completed earlier and not yet recorded): the
    // version to record; the record goes with FinishStoreSwap.
    std::optional<InstalledVersion> pendingVersion;
};

// Run before the stores are opened. The engine runs it too but leaves the
// version to the updater's next run.
StoreRecovery RecoverSignatureStores(const SignatureStorePaths& paths);

// The same under the StoreSwapLock, waited for at most waitMs; nothing is
// done when another process holds it that long (an install at work).
StoreRecovery RecoverSignatureStoresLocked(const std::wstring& programFolder, DWORD waitMs);

}  // namespace veltrane::files

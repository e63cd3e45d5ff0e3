/*
 * Checks that a signature database can be read, and applies parsed update entries to the VIRSIGS
 * table and a byte-pattern text file. ApplySignatureEntries opens both stores first, commits the
 * hash entries, then appends the patterns in a single write. The file is outside the transaction,
 * so a failed append returns false with the table changes already committed.
 */
#include "updater/program/signature_stores.h"

#include "libs/win32/ansi_text.h"

#include "libs/win32/scoped_handles.h"
#include "outside/dbaccess/db_access.h"
#include "outside/dbaccess/schema.h"
#include "outside/dbaccess/sql_text.h"
#include "updater/program/run_environment.h"

#include <windows.h>

namespace veltrane::updater {

bool IsUsableSignatureDatabase(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    db::DbAccess database;
    if (!database.Open(path, db::schema::kSignaturePassword, db::Access::ReadOnly)) return false;
    const auto rows = database.connection()->Select("SELECT HLEN FROM VIRSIGS WHERE SIGNATURE='DB_UPDATE'");
    // A failed query and an empty result both make the database unusable; the HLEN value itself is
    // not looked at.
    return rows && rows->RecordCount() > 0;
}

bool ApplySignatureEntries(const std::wstring& databasePath, const std::wstring& patternPath,
                           const std::vector<SignatureEntry>& entries) {
    db::DbAccess database;
    if (!database.OpenDatabase2(databasePath, L"", db::schema::kSignaturePassword)) return false;
    // Opened before any row changes, so a pattern file that cannot be opened
    // leaves both stores as they were; a missing one is created (empty), as
    // a fresh install without byte patterns has none.
    win32::ScopedHandle patterns(CreateFileW(patternPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!patterns) return false;

    {
        // The enclosing block ends the life of the statements and the transaction before the
        // pattern file is written. Each early return in it leaves the transaction uncommitted.
        auto transaction = database.BeginTransaction();
        if (!transaction) return false;
        auto insert = database.connection()->Prepare("INSERT INTO VIRSIGS (SIGNATURE,HLEN,NAME) VALUES (?,?,?)");
        auto remove = database.connection()->Prepare("DELETE FROM VIRSIGS WHERE SIGNATURE=?");
        if (!insert || !remove) return false;
        for (const auto& entry : entries) {
            if (entry.kind != SignatureEntry::Kind::Hash) continue;
            const std::string name = db::ToUtf8(win32::FromAnsi(entry.name));
            auto& statement = entry.add ? *insert : *remove;
            // Both prepared statements are reused from entry to entry, so each must be reset
            // before new values are bound. A removal binds the signature alone.
            statement.Reset();
            statement.BindText(1, entry.signature);
            if (entry.add) {
                statement.BindInt64(2, entry.size);
                statement.BindText(3, name);
            }
            // A refused row (a duplicate, say) leaves that entry unapplied;
            // the others still go in.
            statement.Step();
        }
        if (!transaction->Commit()) return false;
    }

    std::string lines;
    // Signature "AB12" with name "Test" becomes CR LF followed by AB12|Test. The name keeps its
    // bytes here, while the table gets it converted to UTF-8.
    for (const auto& entry : entries)
        if (entry.kind == SignatureEntry::Kind::BytePattern && entry.add)
            lines += "\r\n" + entry.signature + "|" + entry.name;
    DWORD written = 0;
    // An update without new patterns succeeds without touching the file; a partial write counts as
    // failure.
    return lines.empty() ||
           (WriteFile(patterns.get(), lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr) &&
            written == lines.size());
}

}  // namespace veltrane::updater

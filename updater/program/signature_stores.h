// The two stores an update text changes: the VIRSIGS table of the signature
// database and the byte-pattern list. Rows are bound as statement values,
// never pasted into SQL; all table changes of one text are one transaction.
#pragma once

#include "updater/core/update_text.h"

#include <string>

namespace veltrane::updater {

// The signature database at that path opens with its password and reads its
// version row ("DB_UPDATE"), as the engine does before it trusts the file.
bool IsUsableSignatureDatabase(const std::wstring& path);

// Applies the entries: hash signatures to the database, byte patterns
// appended to the pattern file (each line preceded by CR LF; a missing file
// is created). False, with the database unchanged, when either store cannot
// be opened or the table changes fail; the pattern file is written only
// after the table changes have been committed.
bool ApplySignatureEntries(const std::wstring& databasePath, const std::wstring& patternPath,
                           const std::vector<SignatureEntry>& entries);

}  // namespace veltrane::updater

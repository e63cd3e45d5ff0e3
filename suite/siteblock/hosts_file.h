// Reading and replacing a file that other programs share (the hosts file).
// A new content is never written into the file itself: it is written and
// flushed as "<file>.veltrane.new" beside it, which then takes the file's
// place in one rename over it. The user's previous content is copied to the
// backup before that. So a kill at any moment leaves a complete file under
// the name, and RecoverReplacedFile puts back what a kill of an older,
// two-rename swap could leave missing.
#pragma once

#include "suite/files/file_swap.h"

#include <string>

namespace veltrane::siteblock {

enum class ReadResult { Read, Missing, Failed };

struct FileBytes {
    ReadResult result = ReadResult::Failed;
    std::string bytes;
};

// A missing file reads as Missing (no bytes); a file that cannot be opened
// or read (held by another program) as Failed.
FileBytes ReadFileBytes(const std::wstring& path);

// "<file>.veltrane.new": the complete new content before it takes the name.
std::wstring FreshPathOf(const std::wstring& path);

// Gives the file the new bytes; creates it when it is missing. `previous` is
// the user's own content of the file as just read: it is kept in backupPath
// first. Without it (the file was missing) the backup is left alone, so it
// never holds anything but a content of the user's own file. A read-only file is not
// replaced. False when the file kept its old content.
[[nodiscard]] bool ReplaceFileBytes(const std::wstring& path, const std::string& bytes,
                                    const std::wstring& backupPath, const std::string* previous,
                                    const files::RenameRetry& retry = {});

enum class Recovery {
    Intact,       // the file is there; leftovers of a replacement were removed
    FromFresh,    // it was missing: the complete new content took its place
    FromBackup,   // it was missing: the backup was copied back
    Missing,      // missing, and nothing to put back
    Failed,       // missing, and what was there could not be put back
};

// Run before anything reads the file.
Recovery RecoverReplacedFile(const std::wstring& path, const std::wstring& backupPath);

}  // namespace veltrane::siteblock

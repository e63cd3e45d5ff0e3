// Reading and replacing a file that other programs share (the hosts file).
// A new content is never written into the file itself: it goes to a fresh
// file beside it, which then takes the old file's place in one step
// (ReplaceFileW, keeping the old content as a backup), so a failure at any
// point leaves either the old or the new content, never an empty file.
#pragma once

#include <optional>
#include <string>

namespace veltrane::background {

enum class ReadResult { Read, Missing, Failed };

struct FileBytes {
    ReadResult result = ReadResult::Failed;
    std::string bytes;
};

// A missing file reads as Missing (no bytes); a file that cannot be opened
// or read (held by another program) as Failed.
FileBytes ReadFileBytes(const std::wstring& path);

struct ReplaceOptions {
    int attempts = 10;        // tries while the file is held by another program
    unsigned pauseMs = 100;   // between tries
};

// Gives the file the new bytes; creates it when it is missing. The previous
// content stays in backupPath. False when the file kept its old content.
bool ReplaceFileBytes(const std::wstring& path, const std::string& bytes, const std::wstring& backupPath,
                      const ReplaceOptions& options = {});

}  // namespace veltrane::background

// Putting a new content under the name of a file that other programs read,
// so that a kill at any moment leaves a complete file under that name: the
// content is written and flushed beside the file first, and then takes the
// file's place in one rename (replace-existing, write-through), never in a
// delete followed by a rename.
#pragma once

#include <string>
#include <string_view>

namespace veltrane::files {

struct RenameRetry {
    int attempts = 10;       // tries while the target is held by another program
    unsigned pauseMs = 100;  // between tries
};

// Writes the bytes to a new file at path (an existing one is replaced) and
// flushes them to the disk. False, with nothing left at path, on failure.
[[nodiscard]] bool WriteWholeFile(const std::wstring& path, std::string_view bytes);

// One rename of `from` over `to`. Retries while `to` is held open without
// delete sharing. A read-only `to` is not replaced (its owner said so):
// callers that may replace one clear its attributes first. False when `to`
// kept its old content.
[[nodiscard]] bool RenameOver(const std::wstring& from, const std::wstring& to, const RenameRetry& retry = {});

// WriteWholeFile to path + ".tmp", then RenameOver path: path holds either its
// old content or the new one, whenever the process ends. For the caller's own
// files: a read-only one is replaced all the same.
[[nodiscard]] bool WriteFileAtomically(const std::wstring& path, std::string_view bytes,
                                       const RenameRetry& retry = {});

bool FileExists(const std::wstring& path);
// Clears read-only and similar attributes first; a missing file is no error.
void DeleteFileQuietly(const std::wstring& path);

// Kill tests (test builds only, see libs/win32/test_hooks.h): when the test
// hook TestHook::CrashPoint equals name, the process ends here at once with
// exit code 86, as if it had been killed at this moment (no clean-up). The routines above name their points after the file's bare
// name: "half:<name>" (half of the bytes written), "rename:<from>" and
// "renamed:<from>" (just before and just after a rename).
void CrashPoint(const wchar_t* name);

}  // namespace veltrane::files

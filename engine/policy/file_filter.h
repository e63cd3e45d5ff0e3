// Which files a scan looks at: size range, extension lists, archive candidates,
// and the folders it never enters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrane::engine {

struct FilterSettings {
    bool useSizeLimit = false;
    bool scanArchives = false;
    bool detectArchiveByHeader = false;
    bool scanAllExtensions = false;
    double minFileSize = 0, maxFileSize = 0;
    double minArchiveSize = 0, maxArchiveSize = 0;
    // Entries "0." & extension & "***"; compared in lower case.
    std::wstring extensionFilter;
};

struct FilterDecision {
    bool passes = false;
    // The file may be opened as an archive: one named as an archive is; with
    // archives recognised by header, any other only when it begins with an
    // archive's marks.
    bool archiveCandidate = false;
    bool namedAsArchive = false;
    // It passed only as a possible archive (its extension is not listed):
    // it is scanned only when it begins with an archive's marks.
    bool onlyAsArchive = false;
};

// The extension from the last "." after the last "\", in lower case; empty
// when there is none. "a.rar.001" gives ".rar" (the first part of a split set).
std::wstring GetFileExtension(std::wstring_view path);

FilterDecision PassesFileFilter(const FilterSettings& settings, std::wstring_view path, double size);

bool IsArchiveExtension(std::wstring_view extension);
bool IsQuarantineExtension(std::wstring_view extension);
bool IsListedExtension(std::wstring_view extension, std::wstring_view list);

// Folders a scan never enters, from the request's list of folders each ended
// by "|". A folder is skipped only when it is one of the listed folders itself
// (compared as whole paths, without regard to case); a drive root never is.
class ExcludedFolders {
public:
    ExcludedFolders() = default;
    explicit ExcludedFolders(std::wstring_view list);
    bool enabled() const { return !folders_.empty(); }
    // folder: a path ending in "\" (the walker's form).
    bool Contains(std::wstring_view folder) const;

private:
    std::vector<std::wstring> folders_;
};

std::wstring ToLowerText(std::wstring_view text);

}  // namespace veltrane::engine

/*
 * Decides from path, size and settings whether a file is scanned, and whether a folder is kept
 * out. PassesFileFilter checks the size first, then turns the path into an extension and looks it
 * up in the lists. ExcludedFolders brings its list into one form when built, and Contains brings
 * each folder into the same form, so plain equality is enough.
 */
#include "engine/policy/file_filter.h"

#include <cwctype>

namespace veltrane::engine {

namespace {

constexpr std::wstring_view kArchiveExtensions = L"0.zip***0.rar***";
constexpr std::wstring_view kQuarantineExtensions = L"0.quarantine***";

bool InRange(double size, double low, double high) { return size >= low && size <= high; }

// A substring search: callers add "***" to the extension so that it matches whole entries. ".r***"
// is not in "0.rar***", while a bare ".r" would be found.
bool Occurs(std::wstring_view extension, std::wstring_view list) {
    if (extension.size() < 2) return false;
    return list.find(extension) != std::wstring_view::npos;
}

}  // namespace

std::wstring ToLowerText(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(c));
    return out;
}

std::wstring GetFileExtension(std::wstring_view path) {
    const size_t nul = path.find(L'\0');
    if (nul != std::wstring_view::npos) path = path.substr(0, nul);
    if (path.size() <= 2) return {};
    const size_t slash = path.rfind(L'\\');
    const size_t nameStart = slash == std::wstring_view::npos ? 0 : slash + 1;
    const size_t dot = path.rfind(L'.');
    // A dot before the name belongs to a folder: "C:\a.b\file" has no extension.
    if (dot == std::wstring_view::npos || dot < nameStart) return {};
    std::wstring extension = ToLowerText(path.substr(dot));
    // With the dot past the name's start, dot - 1 cannot wrap below zero. "a.001" has no earlier
    // dot and stays ".001".
    if (extension == L".001" && dot > nameStart) {
        const size_t earlier = path.rfind(L'.', dot - 1);
        if (earlier != std::wstring_view::npos && earlier >= nameStart)
            extension = ToLowerText(path.substr(earlier, dot - earlier));
    }
    return extension;
}

bool IsArchiveExtension(std::wstring_view extension) { return Occurs(extension, kArchiveExtensions); }
bool IsQuarantineExtension(std::wstring_view extension) { return Occurs(extension, kQuarantineExtensions); }
bool IsListedExtension(std::wstring_view extension, std::wstring_view list) { return Occurs(extension, list); }

FilterDecision PassesFileFilter(const FilterSettings& s, std::wstring_view path, double size) {
    FilterDecision decision;
    if (size < 0) return decision;
    if (s.useSizeLimit) {
        const bool asFile = InRange(size, s.minFileSize, s.maxFileSize);
        const bool asArchive = s.scanArchives && InRange(size, s.minArchiveSize, s.maxArchiveSize);
        if (!asFile && !asArchive) return decision;
    }
    std::wstring extension = GetFileExtension(path);
    if (extension.size() > 1) extension += L"***";
    // Tested before scanAllExtensions, so a quarantine file is refused even when all extensions
    // are scanned.
    if (IsQuarantineExtension(extension)) return decision;
    if (s.scanArchives) {
        decision.namedAsArchive = IsArchiveExtension(extension);
        decision.archiveCandidate = s.detectArchiveByHeader || decision.namedAsArchive;
    }
    if (s.scanAllExtensions || IsListedExtension(extension, ToLowerText(s.extensionFilter))) {
        decision.passes = true;
        return decision;
    }
    decision.passes = decision.archiveCandidate;
    // With header detection on, an unlisted ".txt" passes with onlyAsArchive set; an unlisted
    // ".zip" passes without it, its name being enough.
    decision.onlyAsArchive = decision.passes && !decision.namedAsArchive;
    return decision;
}

ExcludedFolders::ExcludedFolders(std::wstring_view list) {
    // Fewer than 3 characters switch exclusions off.
    if (list.size() < 3) return;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(L'|', start);
        if (end == std::wstring_view::npos) end = list.size();
        // "C:\Temp |D:\x\|" is kept as "c:\temp\" and "d:\x\"; empty entries are dropped.
        std::wstring folder = ToLowerText(list.substr(start, end - start));
        while (!folder.empty() && folder.back() == L' ') folder.pop_back();
        while (!folder.empty() && folder.front() == L' ') folder.erase(folder.begin());
        if (!folder.empty()) {
            if (folder.back() != L'\\') folder += L'\\';
            folders_.push_back(std::move(folder));
        }
        start = end + 1;
    }
}

bool ExcludedFolders::Contains(std::wstring_view folder) const {
    const size_t nul = folder.find(L'\0');
    if (nul != std::wstring_view::npos) folder = folder.substr(0, nul);
    if (folders_.empty() || folder.size() <= 3) return false;
    std::wstring lower = ToLowerText(folder);
    if (lower.back() != L'\\') lower += L'\\';
    // Whole paths are compared: "c:\temp\" does not match "c:\temp\sub\", which stays out only
    // because the walk does not enter its parent.
    for (const std::wstring& excluded : folders_)
        if (excluded == lower) return true;
    return false;
}

}  // namespace veltrane::engine

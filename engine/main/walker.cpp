#include "engine/main/walker.h"

#include "libs/win32/test_fault.h"
#include "suite/text/literal_path.h"

#include "engine/main/engine_resources.h"
#include "engine/main/scan_loop.h"
#include "outside/fileactions/file_presence.h"

namespace veltrane::engine {

namespace {

// The longest path the system opens (in the literal form, prefix included).
constexpr size_t kSystemPathLimit = 32767;
// A test build can take that of plain paths instead, to reach the bound with
// a path a test can make.
constexpr size_t kPlainPathLimit = MAX_PATH - 1;
// Names of 300 characters or more are not walked.
constexpr size_t kNameLimit = 300;

bool IsDotEntry(const wchar_t* name) {
    return (name[0] == L'.' && name[1] == 0) || (name[0] == L'.' && name[1] == L'.' && name[2] == 0);
}

// What a target names: the folder of a mask ("C:\a\*.*" names "C:\a\"), else
// the file or folder itself.
std::wstring TargetObject(const std::wstring& target) {
    const size_t slash = target.rfind(L'\\');
    if (slash != std::wstring::npos && target.find_first_of(L"*?", slash) != std::wstring::npos)
        return target.substr(0, slash + 1);
    return target;
}

// A folder without its closing backslash, but for a drive's root.
std::wstring WithoutClosingBackslash(const std::wstring& object) {
    if (object.size() > 3 && object.back() == L'\\') return object.substr(0, object.size() - 1);
    return object;
}

bool TargetNamesSomething(const std::wstring& target) {
    const std::wstring object = WithoutClosingBackslash(TargetObject(target));
    return GetFileAttributesW(text::LiteralPath(object).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

Walker::Walker(Engine& engine)
    : engine_(engine), state_(engine.State), path_(kSystemPathLimit + 1, L'\0'), pathLimit_(kSystemPathLimit) {}

double Walker::FileSizeToDouble(DWORD low, DWORD high) {
    return static_cast<double>(high) * 4294967296.0 + static_cast<double>(low);
}

bool Walker::WriteAt(size_t position, std::wstring_view text) {
    if (position + text.size() > pathLimit_) return false;
    std::copy(text.begin(), text.end(), path_.begin() + static_cast<ptrdiff_t>(position));
    path_[position + text.size()] = L'\0';
    return true;
}

std::wstring Walker::PathWith(size_t position, std::wstring_view name) const {
    std::wstring path(path_.data(), position);
    path += name;
    return path;
}

void Walker::WalkTarget(std::wstring_view target, bool powerScan) {
    // A name may end in a blank: the target as written comes first.
    const std::wstring path = text::ExistingGivenPath(target, &TargetNamesSomething).value_or(std::wstring(target));
    const size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return;
    const size_t systemLimit = win32::AtTestFault(L"walk-plain-path-limit") ? kPlainPathLimit : kSystemPathLimit;
    pathLimit_ = systemLimit - (text::LiteralPath(path).size() - path.size());
    std::fill(path_.begin(), path_.end(), L'\0');
    if (!WriteAt(0, path)) return;
    walkAbort_ = 0;
    fixUpEnabled_ = powerScan;
    {
        ImpersonationToken token;
        token_ = token.get();
        Walk(TargetObject(path), slash + 1);
        token_ = nullptr;
    }
    walkAbort_ = 0;
}

void Walker::StartRecording() {
    recording_ = true;
    recordComplete_ = true;
    recordedPaths_.clear();
    recordedObjects_.clear();
}

bool Walker::ScanRecorded() {
    const bool complete = recording_ && recordComplete_;
    recording_ = false;
    if (!complete) {
        recordedPaths_ = {};
        recordedObjects_ = {};
        return false;
    }
    const auto objects = std::move(recordedObjects_);
    const auto paths = std::move(recordedPaths_);
    walkAbort_ = 0;
    for (const RecordedObject& object : objects) {
        const std::wstring path(paths.data() + object.pathStart);
        if (object.notScannedLabel) {
            ReportNotScanned(engine_, path, object.notScannedLabel);
            continue;
        }
        state_.DoneBytes += object.size;
        ScanFile(engine_, path, object.size, false, walkAbort_);
        if (walkAbort_ == 1) break;
    }
    walkAbort_ = 0;
    return true;
}

void Walker::Record(const wchar_t* path, size_t length, double size, const wchar_t* labelKey) {
    if (!recording_ || !recordComplete_) return;
    if (recordedPaths_.size() + length + 1 > kMaxRecordedChars) {
        recordComplete_ = false;  // too many to keep: the scanning pass walks
        recordedPaths_ = {};
        recordedObjects_ = {};
        return;
    }
    recordedObjects_.push_back({recordedPaths_.size(), size, labelKey});
    recordedPaths_.insert(recordedPaths_.end(), path, path + length);
    recordedPaths_.push_back(L'\0');
}

void Walker::NotScanned(const std::wstring& object, const wchar_t* labelKey) {
    if (state_.CountingPass)
        Record(object.c_str(), object.size(), 0, labelKey);
    else
        ReportNotScanned(engine_, object, labelKey);
}

void Walker::Walk(const std::wstring& targetObject, size_t namePosition) {
    // One find record for all levels; the folders being listed, outermost
    // first, each with its find handle open, as a recursion would hold them.
    WIN32_FIND_DATAW entry;
    std::vector<OpenFolder> open;
    if (!OpenListing(targetObject, namePosition, entry, open)) return;
    while (!open.empty()) {
        const size_t position = open.back().namePosition;
        bool entered = false;
        if (!IsDotEntry(entry.cFileName)) {
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                entered = VisitFolder(entry, position, open);
            else
                VisitFile(entry, position);
        }
        if (walkAbort_ == 1) break;
        if (entered) continue;  // entry holds the first entry of the folder entered
        while (!open.empty() && !open.back().find.Next(entry)) {
            LeaveFolder(open.back());
            open.pop_back();
        }
    }
    // Stopped inside: every folder still open is left, innermost first.
    while (!open.empty()) {
        LeaveFolder(open.back());
        open.pop_back();
    }
}

bool Walker::OpenListing(const std::wstring& object, size_t namePosition, WIN32_FIND_DATAW& entry,
                         std::vector<OpenFolder>& open) {
    // A test build can have the system refuse one folder's listing, as it
    // refuses a folder it may not list.
    DWORD error = ERROR_ACCESS_DENIED;
    if (!win32::AtTestFault(L"walk-refuse-listing", object)) {
        // The names listed are used as they are, also those ending in a dot
        // or blank: a folder "sub." is listed itself, not as "sub".
        const std::wstring pattern = text::LiteralPath(path_.data());
        win32::ScopedFind find(pattern.c_str(), entry);
        if (find.valid()) {
            open.push_back({std::move(find), namePosition, {}, {}});
            return true;
        }
        error = GetLastError();
    }
    // Nothing matched: an empty listing, or a file target that is gone.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return false;
    // Unless it went since it was listed, the system refused to list it (no
    // access, a path too long for it, no handle left): its content is unread.
    if (CheckFilePresence(WithoutClosingBackslash(object)) != FilePresence::Gone)
        NotScanned(object, kNotScannedUnreadable);
    return false;
}

void Walker::LeaveFolder(OpenFolder& folder) {
    // The saved access list goes back once the folder's walk is done, also
    // when the scan stopped inside it.
    if (!folder.fixedUpFolder.empty()) WriteFileDacl(folder.fixedUpFolder, folder.savedDescriptor);
}

bool Walker::VisitFolder(WIN32_FIND_DATAW& entry, size_t namePosition, std::vector<OpenFolder>& open) {
    const std::wstring_view name = entry.cFileName;
    // Junctions and symbolic links are not followed: one could lead back up
    // the tree and the walk would never end.
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return false;
    const size_t afterBackslash = namePosition + name.size() + 1;
    // The folder's listing mask must fit behind it as well.
    if (name.size() >= kNameLimit || afterBackslash + 3 > pathLimit_) {
        NotScanned(PathWith(namePosition, name) + L"\\", kNotScannedTooLong);
        return false;
    }
    WriteAt(namePosition, name);
    WriteAt(afterBackslash - 1, L"\\");
    const std::wstring folder = CurrentPath();

    DWORD granted = CheckAccess(ReadFileSecurity(folder), token_, kFolderReadAccess);
    if (IsExcludedFolder(state_, folder)) return false;
    if (granted & kFolderReadAccess) return EnterFolder(folder, afterBackslash, entry, open);
    std::vector<BYTE> saved;
    if (fixUpEnabled_) saved = ReadFileSecurity(folder);
    if (saved.empty() || !(CheckAccess(saved, token_, kWriteDacAccess) & kWriteDacAccess)) {
        NotScanned(folder, kNotScannedUnreadable);
        return false;
    }
    // The scanning pass must open this folder again: it walks instead of
    // replaying the record.
    recordComplete_ = false;
    GrantUserAccess(folder, kFolderReadAccess, user_.sid(), saved);
    granted = CheckAccess(ReadFileSecurity(folder), token_, kFolderReadAccess);
    if (!(granted & kFolderReadAccess)) {
        NotScanned(folder, kNotScannedUnreadable);
    } else if (EnterFolder(folder, afterBackslash, entry, open)) {
        open.back().fixedUpFolder = folder;
        open.back().savedDescriptor = std::move(saved);
        return true;
    }
    // Not entered: the saved access list goes back at once.
    WriteFileDacl(folder, saved);
    return false;
}

bool Walker::EnterFolder(const std::wstring& folder, size_t afterBackslash, WIN32_FIND_DATAW& entry,
                         std::vector<OpenFolder>& open) {
    WriteAt(afterBackslash, L"*.*");
    return OpenListing(folder, afterBackslash, entry, open);
}

void Walker::VisitFile(const WIN32_FIND_DATAW& entry, size_t namePosition) {
    const std::wstring_view name = entry.cFileName;
    if (name.size() >= kNameLimit || !WriteAt(namePosition, name)) {
        NotScanned(PathWith(namePosition, name), kNotScannedTooLong);
        return;
    }
    const double size = FileSizeToDouble(entry.nFileSizeLow, entry.nFileSizeHigh);
    if (state_.CountingPass) {
        state_.TotalBytes += size;
        Record(path_.data(), namePosition + name.size(), size, nullptr);
        return;
    }
    state_.DoneBytes += size;
    ScanFile(engine_, std::wstring(path_.data()), size, false, walkAbort_);
}

}  // namespace veltrane::engine

#include "engine/main/walker.h"

#include "libs/win32/scoped_handles.h"
#include "suite/text/literal_path.h"

#include "engine/main/engine_resources.h"
#include "engine/main/scan_loop.h"
#include "engine/policy/command_line.h"

namespace veltrane::engine {

namespace {

// The path buffer holds 32768 characters, as the system's longest paths do.
constexpr size_t kPathCapacity = 32768;
// Names of 300 characters or more are skipped.
constexpr size_t kNameLimit = 300;
// A bound on nesting: deeper folders are not entered.
constexpr int kMaxDepth = 256;

bool IsDotEntry(const wchar_t* name) {
    return (name[0] == L'.' && name[1] == 0) || (name[0] == L'.' && name[1] == L'.' && name[2] == 0);
}

}  // namespace

Walker::Walker(Engine& engine) : engine_(engine), state_(engine.State), path_(kPathCapacity, L'\0') {}

double Walker::FileSizeToDouble(DWORD low, DWORD high) {
    return static_cast<double>(high) * 4294967296.0 + static_cast<double>(low);
}

bool Walker::WriteAt(size_t position, std::wstring_view text) {
    if (position + text.size() + 1 > path_.size()) return false;
    std::copy(text.begin(), text.end(), path_.begin() + static_cast<ptrdiff_t>(position));
    path_[position + text.size()] = L'\0';
    return true;
}

void Walker::WalkTarget(std::wstring_view target, bool powerScan) {
    const std::wstring_view trimmed = TrimBlanks(target);
    if (trimmed.empty()) return;
    const size_t slash = trimmed.rfind(L'\\');
    if (slash == std::wstring_view::npos) return;
    std::fill(path_.begin(), path_.end(), L'\0');
    if (!WriteAt(0, trimmed)) return;
    walkAbort_ = 0;
    fixUpEnabled_ = powerScan;
    {
        ImpersonationToken token;
        token_ = token.get();
        WalkFolder(slash + 1, 0);
        token_ = nullptr;
    }
    walkAbort_ = 0;
}

void Walker::StartRecording() {
    recording_ = true;
    recordComplete_ = true;
    recordedPaths_.clear();
    recordedFiles_.clear();
}

bool Walker::ScanRecorded() {
    const bool complete = recording_ && recordComplete_;
    recording_ = false;
    if (!complete) {
        recordedPaths_ = {};
        recordedFiles_ = {};
        return false;
    }
    const auto files = std::move(recordedFiles_);
    const auto paths = std::move(recordedPaths_);
    walkAbort_ = 0;
    for (const RecordedFile& file : files) {
        state_.DoneBytes += file.size;
        ScanFile(engine_, std::wstring(paths.data() + file.pathStart), file.size, false, walkAbort_);
        if (walkAbort_ == 1) break;
    }
    walkAbort_ = 0;
    return true;
}

void Walker::WalkFolder(size_t namePosition, int depth) {
    WIN32_FIND_DATAW entry;
    // The names listed are used as they are, also those ending in a dot or
    // blank: a folder "sub." is listed itself, not as "sub".
    const win32::ScopedFind find(text::LiteralPath(path_.data()).c_str(), entry);
    if (!find.valid()) return;
    do {
        if (IsDotEntry(entry.cFileName)) continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            VisitFolder(entry, namePosition, depth);
        else
            VisitFile(entry, namePosition);
        if (walkAbort_ == 1) break;
    } while (find.Next(entry));
}

void Walker::VisitFolder(const WIN32_FIND_DATAW& entry, size_t namePosition, int depth) {
    const std::wstring_view name = entry.cFileName;
    if (name.size() >= kNameLimit) return;
    // Junctions and symbolic links are not followed: one could lead back up
    // the tree and the walk would never end.
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return;
    if (depth + 1 > kMaxDepth) return;
    const size_t afterBackslash = namePosition + name.size() + 1;
    if (!WriteAt(namePosition, name) || !WriteAt(afterBackslash - 1, L"\\")) return;
    const std::wstring folder = CurrentPath();

    DWORD granted = CheckAccess(ReadFileSecurity(folder), token_, kFolderReadAccess);
    if (IsExcludedFolder(state_, folder)) return;
    if (walkAbort_ == 1) return;
    if (granted & kFolderReadAccess) {
        EnterFolder(afterBackslash, depth);
        return;
    }
    if (!fixUpEnabled_) return;
    const std::vector<BYTE> saved = ReadFileSecurity(folder);
    if (!(CheckAccess(saved, token_, kWriteDacAccess) & kWriteDacAccess)) return;
    // The scanning pass must open this folder again: it walks instead of
    // replaying the record.
    recordComplete_ = false;
    GrantUserAccess(folder, kFolderReadAccess, user_.sid(), saved);
    granted = CheckAccess(ReadFileSecurity(folder), token_, kFolderReadAccess);
    if (granted & kFolderReadAccess) {
        EnterFolder(afterBackslash, depth);
        WriteAt(afterBackslash - 1, L"\\");
    }
    // The saved access list goes back whether or not the folder was entered,
    // also when the scan stopped inside it.
    WriteFileDacl(folder, saved);
}

bool Walker::EnterFolder(size_t afterBackslash, int depth) {
    if (!WriteAt(afterBackslash, L"*.*")) return false;
    WalkFolder(afterBackslash, depth + 1);
    return true;
}

void Walker::VisitFile(const WIN32_FIND_DATAW& entry, size_t namePosition) {
    const std::wstring_view name = entry.cFileName;
    if (name.size() >= kNameLimit) return;
    if (!WriteAt(namePosition, name)) return;
    const double size = FileSizeToDouble(entry.nFileSizeLow, entry.nFileSizeHigh);
    if (state_.CountingPass) {
        state_.TotalBytes += size;
        if (recording_ && recordComplete_) {
            const size_t length = std::char_traits<wchar_t>::length(path_.data());
            if (recordedPaths_.size() + length + 1 > kMaxRecordedChars) {
                recordComplete_ = false;  // too many to keep: the scanning pass walks
                recordedPaths_ = {};
                recordedFiles_ = {};
            } else {
                recordedFiles_.push_back({recordedPaths_.size(), size});
                recordedPaths_.insert(recordedPaths_.end(), path_.data(), path_.data() + length + 1);
            }
        }
        return;
    }
    state_.DoneBytes += size;
    ScanFile(engine_, std::wstring(path_.data()), size, false, walkAbort_);
}

}  // namespace veltrane::engine

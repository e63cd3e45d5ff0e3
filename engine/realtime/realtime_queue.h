// The bookkeeping of real-time protection, free of platform calls: which
// reported paths are collected, which wait for the next scan, which were
// found infected in this run.
//
// Paths are kept as exact, case-insensitive sets (never as one text searched
// for substrings): a path that is a prefix of another ("a.exe" and
// "a.exe.bak") never hides or swallows the other. Paths are ignored only
// when they lie inside one of the ignored folders (the engines' own archive
// work folders, the quarantine): a folder elsewhere that merely carries such
// a name is watched like any other.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace veltrane::engine::realtime {

// Case folding of a path (the platform's lower case on Windows).
using FoldCase = std::function<std::wstring(std::wstring_view)>;

// The file-notify actions that real-time protection acts on.
constexpr std::uint32_t kActionModified = 3;
constexpr std::uint32_t kActionRenamedNewName = 5;

class RealtimeQueue {
public:
    // ignoredFolders: full paths; a trailing backslash is added when missing.
    RealtimeQueue(const std::vector<std::wstring>& ignoredFolders, FoldCase fold);

    // True when the action is one that is acted on and the path lies outside
    // every ignored folder. (Whether it is a file is the caller's test.)
    bool Wanted(std::wstring_view path, std::uint32_t action) const;
    // Adds a wanted path to the pending set; a path already pending is kept
    // once (in its first spelling). False when it was not added.
    bool Collect(std::wstring_view path, std::uint32_t action);

    bool IsPending(std::wstring_view path) const;

    // A pass takes the paths pending when it begins, in the order they first
    // arrived; paths collected meanwhile (also one collected again while it
    // is being scanned) wait for the next pass. A pass may be taken in
    // slices: the order holds across them.
    void BeginPass() { passLeft_ = pendingOrder_.size(); }
    bool PassDone() const { return passLeft_ == 0; }
    // The next path of the pass, skipping those already found infected in
    // this run; nothing once the pass is done.
    std::optional<std::wstring> TakeNext();
    size_t PendingCount() const { return pendingOrder_.size(); }

    void MarkDetected(std::wstring_view path);
    bool IsDetected(std::wstring_view path) const;
    // A new run (StartRTP) forgets the detections of the last.
    void ForgetDetections() { detected_.clear(); }

private:
    FoldCase fold_;
    std::vector<std::wstring> ignored_;  // folded, each ending with "\"
    std::deque<std::wstring> pendingOrder_;
    std::unordered_set<std::wstring> pendingKeys_;
    size_t passLeft_ = 0;  // paths of the running pass still pending, at the front
    std::unordered_set<std::wstring> detected_;
};

}  // namespace veltrane::engine::realtime

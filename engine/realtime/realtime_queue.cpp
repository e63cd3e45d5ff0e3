/*
 * Filters reported file changes, holds the accepted paths in arrival order without duplicates and
 * hands them out pass by pass. Comparisons use the folded path, while TakeNext returns the
 * spelling that first arrived. pendingKeys_ and pendingOrder_ change together: Collect adds to
 * both, TakeNext removes from both. BeginPass must set passLeft_ before TakeNext yields anything.
 */
#include "engine/realtime/realtime_queue.h"

namespace veltrane::engine::realtime {
namespace {

std::wstring WithBackslash(std::wstring folder) {
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    return folder;
}

// Paths of three characters or less ("C:\") are no files.
constexpr size_t kShortestPath = 4;

}  // namespace

RealtimeQueue::RealtimeQueue(const std::vector<std::wstring>& ignoredFolders, FoldCase fold) : fold_(std::move(fold)) {
    for (const std::wstring& folder : ignoredFolders) {
        if (!folder.empty()) ignored_.push_back(fold_(WithBackslash(folder)));
    }
}

bool RealtimeQueue::Wanted(std::wstring_view path, std::uint32_t action) const {
    if (action != kActionModified && action != kActionRenamedNewName) return false;
    if (path.size() < kShortestPath) return false;
    const std::wstring key = fold_(path);
    for (const std::wstring& folder : ignored_) {
        if (key.size() > folder.size() && key.compare(0, folder.size(), folder) == 0) return false;
    }
    return true;
}

bool RealtimeQueue::Collect(std::wstring_view path, std::uint32_t action) {
    if (!Wanted(path, action)) return false;
    if (!pendingKeys_.insert(fold_(path)).second) return false;
    pendingOrder_.emplace_back(path);
    return true;
}

bool RealtimeQueue::IsPending(std::wstring_view path) const { return pendingKeys_.count(fold_(path)) != 0; }

std::optional<std::wstring> RealtimeQueue::TakeNext() {
    while (passLeft_ > 0) {
        --passLeft_;
        std::wstring path = std::move(pendingOrder_.front());
        pendingOrder_.pop_front();
        const std::wstring key = fold_(path);
        // The key leaves the set before the caller scans the path, so a change reported during the
        // scan is collected again, behind the paths counted in passLeft_.
        pendingKeys_.erase(key);
        if (detected_.count(key) == 0) return path;
    }
    return std::nullopt;
}

void RealtimeQueue::MarkDetected(std::wstring_view path) { detected_.insert(fold_(path)); }

bool RealtimeQueue::IsDetected(std::wstring_view path) const { return detected_.count(fold_(path)) != 0; }

}  // namespace veltrane::engine::realtime

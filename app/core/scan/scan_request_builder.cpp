/*
 * Converts a scan record into an engine request, with numbers and switches copied unchanged and
 * only text able to cause a refusal. Lists are first tried as a whole in the code page, then entry
 * by entry, where a failing path falls back to its short form. Targets are checked first, then
 * extensions, then folder lists, and the first failure decides the error returned.
 */
#include "app/core/scan/scan_request_builder.h"

#include <vector>

namespace veltrane::app {

namespace {

using namespace scan_request_layout;

constexpr wchar_t kMask[] = L"*.*";

// Text after the last bar counts as an entry only when there is some: "a|bb|" gives "a" and "bb",
// while "a||b" keeps its empty middle entry.
std::vector<std::wstring> SplitEntries(const std::wstring& list) {
    std::vector<std::wstring> entries;
    size_t start = 0;
    for (size_t bar = list.find(L'|'); bar != std::wstring::npos; bar = list.find(L'|', start)) {
        entries.push_back(list.substr(start, bar - start));
        start = bar + 1;
    }
    if (start < list.size()) entries.push_back(list.substr(start));
    return entries;
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// One path (with or without the "*.*" mask after it) in the code page, or its
// short form there.
std::optional<std::string> PathToAnsi(const std::wstring& entry, const AnsiCodec& codec) {
    if (auto direct = codec.ToAnsi(entry)) return direct;
    // The mask names no existing file, so it is taken off before the short name is looked up and
    // put back afterwards.
    const bool masked = EndsWith(entry, kMask);
    const std::wstring path = masked ? entry.substr(0, entry.size() - 3) : entry;
    if (path.empty()) return std::nullopt;
    const auto shortPath = codec.ShortPath(path);
    if (!shortPath) return std::nullopt;
    return codec.ToAnsi(masked ? *shortPath + kMask : *shortPath);
}

// A "|"-terminated list (or a single path) entry by entry.
std::optional<std::string> ListToAnsi(const std::wstring& list, const AnsiCodec& codec) {
    if (list.find(L'|') == std::wstring::npos) return list.empty() ? std::string() : PathToAnsi(list, codec);
    if (auto direct = codec.ToAnsi(list)) return direct;
    std::string converted;
    // Bars are put back exactly as they stood: "a|b|" ends in one again, "a|b" does not, and an
    // empty entry still adds its bar.
    const bool terminated = list.back() == L'|';
    const auto entries = SplitEntries(list);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].empty()) {
            const auto entry = PathToAnsi(entries[i], codec);
            if (!entry) return std::nullopt;
            converted += *entry;
        }
        if (i + 1 < entries.size() || terminated) converted += '|';
    }
    return converted;
}

}  // namespace

std::string CutListAtWholeEntry(const std::string& list, size_t width) {
    if (list.size() <= width) return list;
    // Width must be at least 1, as width - 1 is the last index that fits. For "ab|cd|ef" in 6
    // bytes the bar at index 5 is found and "ab|cd|" stays. With no bar in reach the result is
    // empty.
    const size_t lastBar = list.rfind('|', width - 1);
    return lastBar == std::string::npos ? std::string() : list.substr(0, lastBar + 1);
}

BuiltScanRequest BuildScanRequest(const ScanParams& params, const AnsiCodec& codec) {
    BuiltScanRequest built;
    ScanRequest request;
    ScanRequestHeader& h = request.header;
    h.ScanState = params.ScanState;
    h.ScanType = params.ScanType;
    h.LocationKind = params.LocationKind;
    h.ScanProcesses = params.ScanProcesses;
    h.ScanRegistry = params.ScanRegistry;
    h.ScanAllExtensions = params.ScanAllExtensions;
    h.ScanOnlyPEExtensions = params.ScanOnlyPEExtensions;
    h.ScanArchives = params.ScanArchives;
    h.DetectArchiveByHeader = params.DetectArchiveByHeader;
    h.UseSizeLimit = params.UseSizeLimit;
    h.MinFileSize = params.MinFileSize;
    h.MaxFileSize = params.MaxFileSize;
    h.MinArchiveSize = params.MinArchiveSize;
    h.MaxArchiveSize = params.MaxArchiveSize;

    // The request is moved into the result only at the very end, so a failed result carries an
    // error and no request.
    auto fail = [&](ScanRequestError error) {
        built.error = error;
        return built;
    };

    auto targets = ListToAnsi(params.Targets, codec);
    if (!targets) return fail(ScanRequestError::TargetNotRepresentable);
    // A cut target would make the engine scan some other, shorter path.
    if (targets->size() > kTargetsWidth) return fail(ScanRequestError::TargetsTooLong);
    request.Targets = std::move(*targets);

    auto extensions = codec.ToAnsi(params.Extensions);
    if (!extensions) return fail(ScanRequestError::ExtensionsNotRepresentable);
    if (extensions->size() > kExtensionsWidth) return fail(ScanRequestError::ExtensionsTooLong);
    request.Extensions = std::move(*extensions);

    auto excluded = ListToAnsi(params.ExcludedLocations, codec);
    auto priority = ListToAnsi(params.PriorityLocations, codec);
    // Only a path that cannot be converted fails here; a folder list that is too long is shortened
    // below.
    if (!excluded || !priority) return fail(ScanRequestError::LocationNotRepresentable);
    // The stored length then matches what the field holds, so the engine never
    // reads the padding after the last whole entry as a folder.
    request.ExcludedLocations = CutListAtWholeEntry(*excluded, kExcludedWidth);
    request.PriorityLocations = CutListAtWholeEntry(*priority, kPriorityWidth);
    built.request = std::move(request);
    return built;
}

}  // namespace veltrane::app

/*
 * Compares the start of a file with the known ZIP and RAR signatures and names the archive kind,
 * or None.
 */
#include "engine/archive/archive_marks.h"

#include "outside/rundak/rar_headers.h"

#include <cstring>

namespace veltrane::archive {

namespace {

bool BeginsWith(std::span<const uint8_t> head, const uint8_t* marks, size_t length) {
    // The length test comes first, so a head shorter than the mark, even an empty one, is no match
    // and memcmp never reads past it.
    return head.size() >= length && std::memcmp(head.data(), marks, length) == 0;
}

}  // namespace

ArchiveMarks MarksAtStart(std::span<const uint8_t> head) {
    static constexpr uint8_t kLocalHeader[] = {'P', 'K', 3, 4};
    static constexpr uint8_t kEmptyArchiveEnd[] = {'P', 'K', 5, 6};
    static constexpr uint8_t kSplitMarker[] = {'P', 'K', 7, 8};
    for (const uint8_t* zip : {kLocalHeader, kEmptyArchiveEnd, kSplitMarker})
        if (BeginsWith(head, zip, 4)) return ArchiveMarks::Zip;
    if (BeginsWith(head, rundak::kRar4Signature, sizeof rundak::kRar4Signature) ||
        BeginsWith(head, rundak::kRar5Signature, sizeof rundak::kRar5Signature))
        return ArchiveMarks::Rar;
    return ArchiveMarks::None;
}

}  // namespace veltrane::archive

#include "outside/rundak/archive_start.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "outside/rundak/rar_headers.h"

namespace rundak {
namespace {

// The end of the last section of a PE image: where appended data starts.
std::optional<uint64_t> ExecutableImageEnd(ByteSource& source) {
    uint8_t dos[64];
    if (!ReadExactly(source, 0, dos, sizeof(dos))) return std::nullopt;
    const uint32_t peOffset = Get32(dos + 0x3C);
    uint8_t pe[24];
    if (peOffset > 0x10000 || !ReadExactly(source, peOffset, pe, sizeof(pe))) return std::nullopt;
    if (std::memcmp(pe, "PE\0\0", 4) != 0) return std::nullopt;
    const uint32_t sections = Get16(pe + 6);
    const uint32_t optionalSize = Get16(pe + 20);
    if (sections == 0 || sections > 96) return std::nullopt;
    std::vector<uint8_t> table(size_t(sections) * 40);
    if (!ReadExactly(source, uint64_t(peOffset) + 24 + optionalSize, table.data(), table.size())) return std::nullopt;
    uint64_t end = 0;
    for (uint32_t i = 0; i < sections; ++i) {
        const uint8_t* section = table.data() + size_t(i) * 40;
        end = std::max<uint64_t>(end, uint64_t(Get32(section + 20)) + Get32(section + 16));
    }
    return end;
}

std::optional<ArchiveFormat> MarksAt(const uint8_t* p, size_t avail) {
    if (avail >= 8 && std::memcmp(p, kRar5Signature, 8) == 0) return ArchiveFormat::Rar5;
    if (avail >= 7 && std::memcmp(p, kRar4Signature, 7) == 0) return ArchiveFormat::Rar4;
    return std::nullopt;
}

}  // namespace

std::optional<ArchiveStart> FindArchiveStart(ByteSource& source) {
    uint8_t head[8] = {};
    const size_t got = source.ReadAt(0, head, sizeof(head));
    if (auto format = MarksAt(head, got)) return ArchiveStart{0, *format};
    // The archiver opens an archive behind any prefix, not only behind a
    // stub: a payload must not hide in one because a byte was put in front.
    // An executable's archive follows its image: the look starts where its
    // last section ends, so that ordinary programs cost one small read.
    const bool executable = got >= 2 && head[0] == 'M' && head[1] == 'Z';
    const uint64_t start = executable ? ExecutableImageEnd(source).value_or(1) : 1;
    if (start >= source.Size()) return std::nullopt;
    const size_t span = static_cast<size_t>(std::min<uint64_t>(source.Size() - start, kArchiveSearchLimit));
    // Searched where the source holds the bytes, else in a copy: one read of
    // the searched bytes either way.
    std::vector<uint8_t> copy;
    std::span<const uint8_t> bytes = source.View(start, span);
    if (bytes.size() < span) {
        copy.resize(span);
        copy.resize(source.ReadAt(start, copy.data(), span));
        bytes = copy;
    }
    const uint8_t* const begin = bytes.data();
    const uint8_t* const end = begin + bytes.size();
    for (const uint8_t* p = begin; end - p >= 7;) {
        p = static_cast<const uint8_t*>(std::memchr(p, kRar4Signature[0], static_cast<size_t>(end - p) - 6));
        if (!p) break;
        if (auto format = MarksAt(p, static_cast<size_t>(end - p))) return ArchiveStart{start + uint64_t(p - begin), *format};
        ++p;
    }
    return std::nullopt;
}

}  // namespace rundak

#include "outside/zelvor/core/zip_directory.h"

#include "outside/zelvor/core/little_endian.h"

#include <algorithm>
#include <optional>

namespace veltrane::zelvor {
namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr size_t kEndSize = 22;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kCentralSize = 46;
constexpr size_t kMaxCommentLength = 0xFFFF;
// A directory larger than this is read only as far as this; nobody ships
// that many members, and the reader must not be made to allocate the file.
constexpr uint64_t kMaxDirectoryBytes = 64ull << 20;
// End records tried, from the last one back.
constexpr size_t kMaxEndCandidates = 16;

struct EndRecord {
    uint64_t position = 0;
    uint64_t directorySize = 0;
    uint64_t directoryOffset = 0;
    uint64_t directoryEnd = 0;  // where the directory must end in the file
    bool multiDisk = false;
    std::string comment;
};

std::vector<uint8_t> ReadBytes(const ByteSource& source, uint64_t offset, size_t count, bool& ok) {
    std::vector<uint8_t> bytes(count);
    ok = source.ReadAt(offset, bytes);
    return bytes;
}

// The tail of the file, where the end record lies (it may be followed by a
// comment of up to 64 KB).
struct Tail {
    uint64_t start = 0;
    std::vector<uint8_t> bytes;
};

std::optional<Tail> ReadTail(const ByteSource& source) {
    const uint64_t size = source.Size();
    if (size < kEndSize) return std::nullopt;
    Tail tail;
    const size_t length = static_cast<size_t>(std::min<uint64_t>(size, kEndSize + kMaxCommentLength));
    tail.start = size - length;
    bool ok = false;
    tail.bytes = ReadBytes(source, tail.start, length, ok);
    if (!ok) return std::nullopt;
    return tail;
}

// The next end record at or before byte `from` of the tail, searching
// backwards; `from` is then moved before it.
std::optional<EndRecord> PreviousEndRecord(const Tail& tail, size_t& from) {
    const FieldReader fields(tail.bytes);
    const size_t length = tail.bytes.size();
    for (size_t i = from; i-- > 0;) {
        const uint8_t* at = tail.bytes.data() + i;
        if (at[0] != 'P' || at[1] != 'K' || at[2] != 5 || at[3] != 6) continue;
        const uint16_t commentLength = fields.U16(i + 20);
        if (i + kEndSize + commentLength > length) continue;  // a stray signature inside the comment
        EndRecord end;
        end.position = tail.start + i;
        end.multiDisk = fields.U16(i + 4) != 0 || fields.U16(i + 6) != 0;
        end.directorySize = fields.U32(i + 12);
        end.directoryOffset = fields.U32(i + 16);
        end.directoryEnd = end.position;
        const auto comment = fields.Bytes(i + kEndSize, commentLength);
        end.comment.assign(comment.begin(), comment.end());
        from = i;
        return end;
    }
    from = 0;
    return std::nullopt;
}

// Large archives keep their directory's size and place in the ZIP64 records
// found through a locator just before the end record.
bool ApplyZip64(const ByteSource& source, EndRecord& end) {
    if (end.position < kZip64LocatorSize) return true;
    bool ok = false;
    const auto locator = ReadBytes(source, end.position - kZip64LocatorSize, kZip64LocatorSize, ok);
    if (!ok || FieldReader(locator).U32(0) != kZip64LocatorSignature) return true;
    const uint64_t declared = FieldReader(locator).U64(8);
    const uint64_t locatorPosition = end.position - kZip64LocatorSize;
    // Where the record is said to be, or, in front of a prefix, right before the locator.
    for (uint64_t candidate : {declared, locatorPosition >= kZip64EndSize ? locatorPosition - kZip64EndSize : declared}) {
        if (candidate > locatorPosition || locatorPosition - candidate < kZip64EndSize) continue;
        const auto record = ReadBytes(source, candidate, kZip64EndSize, ok);
        const FieldReader fields(record);
        if (!ok || fields.U32(0) != kZip64EndSignature) continue;
        end.multiDisk = fields.U32(16) != 0 || fields.U32(20) != 0;
        end.directorySize = fields.U64(40);
        end.directoryOffset = fields.U64(48);
        end.directoryEnd = candidate;
        return true;
    }
    return false;
}

// The ZIP64 extra field carries, in this order, each of the 32-bit fields
// that holds its maximum value.
bool ApplyZip64Extra(std::span<const uint8_t> extra, uint32_t rawUncompressed, uint32_t rawCompressed,
                     uint32_t rawOffset, ZipEntry& entry) {
    const FieldReader fields(extra);
    size_t pos = 0;
    while (fields.Has(pos, 4)) {
        const uint16_t id = fields.U16(pos);
        const uint16_t length = fields.U16(pos + 2);
        if (!fields.Has(pos + 4, length)) break;
        if (id == 0x0001) {
            const FieldReader zip64(fields.Bytes(pos + 4, length));
            size_t at = 0;
            auto take = [&](uint64_t& value) {
                if (!zip64.Has(at, 8)) return false;
                value = zip64.U64(at);
                at += 8;
                return true;
            };
            if (rawUncompressed == 0xFFFFFFFF && !take(entry.uncompressedSize)) return false;
            if (rawCompressed == 0xFFFFFFFF && !take(entry.compressedSize)) return false;
            if (rawOffset == 0xFFFFFFFF && !take(entry.localHeaderOffset)) return false;
            return true;
        }
        pos += 4 + static_cast<size_t>(length);
    }
    return rawUncompressed != 0xFFFFFFFF && rawCompressed != 0xFFFFFFFF && rawOffset != 0xFFFFFFFF;
}

ZipDirectory ReadDirectoryOf(const ByteSource& source, std::optional<EndRecord> end, uint32_t maxEntries) {
    ZipDirectory result;
    if (!end) return result;  // NotZip
    result.comment = end->comment;
    if (!ApplyZip64(source, *end)) {
        result.status = DirectoryStatus::Damaged;
        return result;
    }
    if (end->multiDisk) {
        result.status = DirectoryStatus::Damaged;
        return result;
    }
    // The directory lies right before the end records; the difference to its
    // stated offset is the length of whatever was put in front of the archive.
    if (end->directorySize > end->directoryEnd || end->directoryEnd - end->directorySize < end->directoryOffset) {
        result.status = DirectoryStatus::Truncated;
        return result;
    }
    const uint64_t directoryStart = end->directoryEnd - end->directorySize;
    result.prefixLength = directoryStart - end->directoryOffset;
    result.directoryOffset = directoryStart;

    const size_t readLength = static_cast<size_t>(std::min(end->directorySize, kMaxDirectoryBytes));
    bool ok = false;
    const auto directory = ReadBytes(source, directoryStart, readLength, ok);
    if (!ok) {
        result.status = DirectoryStatus::Truncated;
        return result;
    }
    const FieldReader fields(directory);
    size_t pos = 0;
    while (pos < directory.size()) {
        if (result.entries.size() >= maxEntries) {
            result.entriesCapped = true;
            break;
        }
        if (!fields.Has(pos, kCentralSize)) {
            // Cut off by the read limit: keep what was read. Otherwise the record is broken.
            if (readLength < end->directorySize) result.entriesCapped = true;
            else result.status = DirectoryStatus::Damaged;
            break;
        }
        if (fields.U32(pos) != kCentralSignature) {
            result.status = DirectoryStatus::Damaged;
            break;
        }
        const uint16_t nameLength = fields.U16(pos + 28);
        const uint16_t extraLength = fields.U16(pos + 30);
        const uint16_t commentLength = fields.U16(pos + 32);
        const size_t recordLength = kCentralSize + nameLength + extraLength + commentLength;
        if (!fields.Has(pos, recordLength)) {
            if (readLength < end->directorySize) result.entriesCapped = true;
            else result.status = DirectoryStatus::Damaged;
            break;
        }
        ZipEntry entry;
        entry.flags = fields.U16(pos + 8);
        entry.method = fields.U16(pos + 10);
        entry.dosTime = fields.U16(pos + 12);
        entry.dosDate = fields.U16(pos + 14);
        entry.crc32 = fields.U32(pos + 16);
        const uint32_t rawCompressed = fields.U32(pos + 20);
        const uint32_t rawUncompressed = fields.U32(pos + 24);
        const uint32_t rawOffset = fields.U32(pos + 42);
        entry.compressedSize = rawCompressed;
        entry.uncompressedSize = rawUncompressed;
        entry.localHeaderOffset = rawOffset;
        entry.externalAttributes = fields.U32(pos + 38);
        entry.utf8Name = (entry.flags & 0x0800) != 0;
        const auto name = fields.Bytes(pos + kCentralSize, nameLength);
        entry.rawName.assign(name.begin(), name.end());
        if (!ApplyZip64Extra(fields.Bytes(pos + kCentralSize + nameLength, extraLength), rawUncompressed,
                             rawCompressed, rawOffset, entry)) {
            result.status = DirectoryStatus::Damaged;
            break;
        }
        result.entries.push_back(std::move(entry));
        pos += recordLength;
    }
    if (result.status == DirectoryStatus::NotZip) result.status = DirectoryStatus::Ok;
    return result;
}

}  // namespace

ZipDirectory ReadZipDirectory(const ByteSource& source, uint32_t maxEntries) {
    const auto tail = ReadTail(source);
    if (!tail) return {};  // NotZip
    size_t from = tail->bytes.size() - kEndSize + 1;
    auto last = PreviousEndRecord(*tail, from);
    if (!last) return {};  // NotZip
    // The last end record decides unless it describes no usable directory
    // and an earlier one does: a stray record appended after the real one
    // (an empty one, or one pointing nowhere) must not hide the archive.
    ZipDirectory first = ReadDirectoryOf(source, std::move(last), maxEntries);
    if (first.status == DirectoryStatus::Ok && !first.entries.empty()) return first;
    for (size_t tried = 1; tried < kMaxEndCandidates; ++tried) {
        auto earlier = PreviousEndRecord(*tail, from);
        if (!earlier) break;
        ZipDirectory found = ReadDirectoryOf(source, std::move(earlier), maxEntries);
        if (found.status == DirectoryStatus::Ok && !found.entries.empty()) return found;
    }
    return first;
}

}  // namespace veltrane::zelvor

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
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kSpanMarkerSignature = 0x08074b50;
constexpr size_t kEndSize = 22;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kCentralSize = 46;
constexpr size_t kMaxCommentLength = 0xFFFF;
// A directory larger than this is read only as far as this; nobody ships
// that many members, and the reader must not be made to allocate the file.
constexpr uint64_t kMaxDirectoryBytes = 64ull << 20;
// What all the end records of one file together may make the reader read
// of directories: each record is tried until one leads to the members, and
// hostile records must not make that cost a directory's worth each.
constexpr uint64_t kDirectoryReadBudget = 2 * kMaxDirectoryBytes;

struct EndRecord {
    uint64_t position = 0;
    uint64_t directorySize = 0;
    uint64_t directoryOffset = 0;
    uint64_t directoryEnd = 0;  // where the directory must end in the file
    bool multiDisk = false;
    // The comment length points past the end of the file: the record may be
    // a stray signature inside a comment, or an archive whose comment lies.
    bool commentCut = false;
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

// Every end record of the tail, the last one first.
std::vector<EndRecord> EndRecords(const Tail& tail) {
    const FieldReader fields(tail.bytes);
    const size_t length = tail.bytes.size();
    std::vector<EndRecord> records;
    for (size_t i = length - kEndSize + 1; i-- > 0;) {
        if (fields.U32(i) != kEndSignature) continue;
        const uint16_t commentLength = fields.U16(i + 20);
        EndRecord end;
        end.position = tail.start + i;
        end.multiDisk = fields.U16(i + 4) != 0 || fields.U16(i + 6) != 0;
        end.directorySize = fields.U32(i + 12);
        end.directoryOffset = fields.U32(i + 16);
        end.directoryEnd = end.position;
        end.commentCut = i + kEndSize + commentLength > length;
        const size_t kept = end.commentCut ? length - i - kEndSize : commentLength;
        const auto comment = fields.Bytes(i + kEndSize, kept);
        end.comment.assign(comment.begin(), comment.end());
        records.push_back(std::move(end));
    }
    return records;
}

// A local header (or the marker of a split archive) at the very start: the
// file begins as a ZIP archive does.
bool StartsAsArchive(const ByteSource& source) {
    bool ok = false;
    const auto head = ReadBytes(source, 0, 4, ok);
    if (!ok) return false;
    const uint32_t signature = FieldReader(head).U32(0);
    return signature == kLocalSignature || signature == kSpanMarkerSignature;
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

// budget: the directory bytes this record may still have read.
ZipDirectory ReadDirectoryOf(const ByteSource& source, EndRecord end, uint32_t maxEntries, uint64_t& budget) {
    ZipDirectory result;
    result.comment = end.comment;
    if (!ApplyZip64(source, end)) {
        result.status = DirectoryStatus::Damaged;
        return result;
    }
    if (end.multiDisk) {
        result.status = DirectoryStatus::Damaged;
        return result;
    }
    // The directory lies right before the end records; the difference to its
    // stated offset is the length of whatever was put in front of the archive.
    if (end.directorySize > end.directoryEnd || end.directoryEnd - end.directorySize < end.directoryOffset) {
        result.status = DirectoryStatus::Truncated;
        return result;
    }
    const uint64_t directoryStart = end.directoryEnd - end.directorySize;
    result.prefixLength = directoryStart - end.directoryOffset;
    result.directoryOffset = directoryStart;

    const size_t readLength = static_cast<size_t>(std::min(end.directorySize, kMaxDirectoryBytes));
    bool ok = false;
    if (readLength >= 4) {
        // A record pointing anywhere but at a directory costs four bytes.
        const auto head = ReadBytes(source, directoryStart, 4, ok);
        if (!ok || FieldReader(head).U32(0) != kCentralSignature) {
            result.status = ok ? DirectoryStatus::Damaged : DirectoryStatus::Truncated;
            return result;
        }
    }
    if (readLength > budget) {
        result.status = DirectoryStatus::Damaged;
        return result;
    }
    budget -= readLength;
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
            if (readLength < end.directorySize) result.entriesCapped = true;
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
            if (readLength < end.directorySize) result.entriesCapped = true;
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
    std::vector<EndRecord> records;
    if (tail) records = EndRecords(*tail);
    if (records.empty()) {
        // A file that begins as an archive and has no end record lost its end.
        ZipDirectory cut;
        if (StartsAsArchive(source)) cut.status = DirectoryStatus::Truncated;
        return cut;
    }
    // The last end record decides unless it describes no members and an
    // earlier one does: stray records appended after the real one (empty
    // ones, ones pointing nowhere, as many as the tail holds) must not hide
    // the archive. Records whose comment runs past the end of the file come
    // last: such a record is more often a signature inside a comment than an
    // archive whose comment length lies, but it may be either.
    std::stable_partition(records.begin(), records.end(), [](const EndRecord& end) { return !end.commentCut; });
    uint64_t budget = kDirectoryReadBudget;
    std::optional<ZipDirectory> first;
    for (const EndRecord& end : records) {
        ZipDirectory found = ReadDirectoryOf(source, end, maxEntries, budget);
        if (found.status == DirectoryStatus::Ok && !found.entries.empty()) {
            // Members found behind bytes that begin as an archive themselves:
            // an archive stored in one whose own end is missing. What the
            // outer archive held cannot be read; say so rather than take the
            // inner one for the file.
            if (found.prefixLength > 0 && StartsAsArchive(source)) {
                ZipDirectory cut;
                cut.status = DirectoryStatus::Truncated;
                return cut;
            }
            return found;
        }
        if (!first) first = std::move(found);
    }
    // An archive without members is its end record alone, at the start of
    // the file. An empty directory anywhere else, or end records that lead
    // nowhere, mean an archive whose directory cannot be found: damaged,
    // never an empty archive.
    if (first->status == DirectoryStatus::Ok &&
        (records.size() > 1 || first->prefixLength > 0 || records.front().commentCut))
        first->status = DirectoryStatus::Damaged;
    return std::move(*first);
}

}  // namespace veltrane::zelvor

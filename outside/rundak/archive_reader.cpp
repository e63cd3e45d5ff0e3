/*
 * Walks the headers of a RAR archive, turns file headers into MemberEntry values and copies or
 * unpacks a member's data into a sink. Open must succeed before Next, and Next before Extract.
 * position_ carries the walk from header to header, while current_ and currentDone_ tie an Extract
 * to the last Next. The unpackers are kept between members because a solid member builds on
 * earlier ones, and solidBroken_ records that this chain was lost.
 */
#include "outside/rundak/archive_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "outside/rundak/archive_start.h"
#include "outside/rundak/bit_reader.h"
#include "outside/rundak/crc32.h"
#include "outside/rundak/rar3_unpacker.h"
#include "outside/rundak/rar5_unpacker.h"
#include "outside/rundak/rar_headers.h"
#include "outside/rundak/unpack_output.h"

namespace rundak {
namespace {

constexpr size_t kRar5MaxHeader = 0x200000;    // the format's own limit

// One RAR 5 header, read and checked.
struct Rar5Header {
    std::vector<uint8_t> bytes;  // from the type field to the end of the header
    uint64_t type = 0, flags = 0, extraSize = 0, dataSize = 0;
    size_t bodyStart = 0;        // after the common fields
    uint64_t end = 0;            // archive position after the header
};

// Reads in two steps: up to 14 bytes give the checksum and the variable-length size, then the size
// field and the header are read together, because the checksum covers both. With position 8 and a
// one-byte size field of 20, all holds 21 bytes and end becomes 8 + 4 + 21 = 33.
Status ReadRar5Header(ByteSource& source, uint64_t position, Rar5Header& header) {
    uint8_t prefix[4 + 10] = {};
    const size_t got = source.ReadAt(position, prefix, sizeof(prefix));
    if (got < 5) return Status::BadArchive;
    size_t pos = 4;
    auto size = ReadVint(prefix, got, pos);
    // The limit is tested before the allocation below, so a damaged size cannot ask for more than
    // about 2 MiB.
    if (!size || *size == 0 || *size > kRar5MaxHeader) return Status::BadArchive;
    const size_t sizeFieldLength = pos - 4;
    std::vector<uint8_t> all(sizeFieldLength + size_t(*size));
    if (!ReadExactly(source, position + 4, all.data(), all.size())) return Status::BadArchive;
    if (Crc32(all.data(), all.size()) != Get32(prefix)) return Status::BadArchive;
    header.bytes.assign(all.begin() + sizeFieldLength, all.end());
    header.end = position + 4 + all.size();
    size_t at = 0;
    const uint8_t* b = header.bytes.data();
    const size_t n = header.bytes.size();
    auto type = ReadVint(b, n, at);
    auto flags = ReadVint(b, n, at);
    if (!type || !flags) return Status::BadArchive;
    header.type = *type;
    header.flags = *flags;
    header.extraSize = 0;
    header.dataSize = 0;
    if (header.flags & 0x1) {
        auto extra = ReadVint(b, n, at);
        if (!extra) return Status::BadArchive;
        header.extraSize = *extra;
    }
    if (header.flags & 0x2) {
        auto data = ReadVint(b, n, at);
        if (!data) return Status::BadArchive;
        header.dataSize = *data;
    }
    // The extra area is the last extraSize bytes of the header; this bound keeps the subtraction
    // in NextRar5 that finds its start from wrapping.
    if (header.extraSize > n - at) return Status::BadArchive;
    header.bodyStart = at;
    return Status::Ok;
}

}  // namespace

ArchiveReader::ArchiveReader(ByteSource& source) : source_(source) {}
ArchiveReader::~ArchiveReader() = default;

// Leaves position_ on the first header after the main one. The 7 or 8 bytes of the signature are
// skipped here, and opened_ is set last so that Next refuses to run after a failed Open.
Status ArchiveReader::Open() {
    const auto found = FindArchiveStart(source_);
    if (!found) return Status::NotArchive;
    format_ = found->format;
    if (format_ == ArchiveFormat::Rar4) {
        position_ = found->offset + 7;
        const Status status = ReadMainRar4();
        if (status != Status::Ok) return status;
    } else {
        position_ = found->offset + 8;
        const Status status = ReadMainRar5();
        if (status != Status::Ok) return status;
    }
    opened_ = true;
    return Status::Ok;
}

Status ArchiveReader::ReadMainRar4() {
    uint8_t base[7];
    if (!ReadExactly(source_, position_, base, sizeof(base))) return Status::BadArchive;
    const uint32_t size = Get16(base + 5);
    if (base[2] != kRar4Main || size < 13) return Status::BadArchive;
    std::vector<uint8_t> header(size);
    if (!ReadExactly(source_, position_, header.data(), size)) return Status::BadArchive;
    // Archivers before 3.0 that stored a comment inside the main header
    // checked only its fixed part.
    const uint32_t saved = Get16(header.data());
    if ((Crc32(header.data() + 2, size - 2) & 0xFFFF) != saved && (Crc32(header.data() + 2, 11) & 0xFFFF) != saved)
        return Status::BadArchive;
    const uint32_t flags = Get16(base + 3);
    if (flags & 0x0080) return Status::Encrypted;  // headers encrypted: nothing is readable
    volume_ = (flags & 0x0001) != 0;
    solid_ = (flags & 0x0008) != 0;
    position_ += size;
    return Status::Ok;
}

Status ArchiveReader::ReadMainRar5() {
    Rar5Header header;
    const Status status = ReadRar5Header(source_, position_, header);
    if (status != Status::Ok) return status;
    if (header.type == 4) return Status::Encrypted;  // archive encryption header: headers encrypted
    if (header.type != 1) return Status::BadArchive;
    size_t at = header.bodyStart;
    auto archiveFlags = ReadVint(header.bytes.data(), header.bytes.size(), at);
    if (!archiveFlags) return Status::BadArchive;
    volume_ = (*archiveFlags & 0x1) != 0;
    solid_ = (*archiveFlags & 0x4) != 0;
    position_ = header.end + header.dataSize;
    return Status::Ok;
}

Status ArchiveReader::Next(MemberEntry& entry) {
    if (!opened_) return Status::BadArchive;
    // In a solid archive the next member builds on this one: unpack it into nothing.
    if (current_ && !currentDone_ && solid_ && !current_->isDirectory && current_->method != 0x30) {
        DiscardSink discard;
        // The result can be dropped: a failed unpacking sets solidBroken_, which makes
        // CheckExtractable refuse the members that continue from this one.
        Extract(discard);
    }
    // Cleared before the next header is parsed, so that after an error or the end of the archive
    // Extract finds no member rather than the previous one.
    current_.reset();
    currentDone_ = false;
    const Status status = format_ == ArchiveFormat::Rar4 ? NextRar4(entry) : NextRar5(entry);
    if (status == Status::Ok) current_ = entry;
    return status;
}

Status ArchiveReader::NextRar4(MemberEntry& entry) {
    const uint64_t total = source_.Size();
    // Every header moves the position forward by at least 7 bytes.
    while (position_ < total) {
        if (total - position_ < 7) return Status::EndOfArchive;
        uint8_t base[7];
        if (!ReadExactly(source_, position_, base, sizeof(base))) return Status::ReadError;
        const uint32_t type = base[2];
        const uint32_t flags = Get16(base + 3);
        const uint32_t size = Get16(base + 5);
        if (size < 7) return Status::BadArchive;
        if (type == kRar4End) return Status::EndOfArchive;
        std::vector<uint8_t> header(size);
        if (!ReadExactly(source_, position_, header.data(), size)) return Status::BadArchive;
        uint64_t dataSize = 0;
        if (type == kRar4File || type == kRar4Service) {
            if (size < 32) return Status::BadArchive;
            if ((Crc32(header.data() + 2, size - 2) & 0xFFFF) != Get16(header.data())) return Status::BadArchive;
            dataSize = Get32(header.data() + 7);
            if (flags & kRar4Large) {
                if (size < 40) return Status::BadArchive;
                dataSize |= uint64_t(Get32(header.data() + 32)) << 32;
            }
        } else if (flags & kRar4LongBlock) {
            if (size < 11) return Status::BadArchive;
            dataSize = Get32(header.data() + 7);
        }
        const uint64_t dataOffset = position_ + size;
        if (dataSize > UINT64_MAX - dataOffset) return Status::BadArchive;
        if (dataSize > total - std::min(total, dataOffset)) {
            // Data beyond the end: a truncated archive. Its last member
            // cannot be complete.
            if (type != kRar4File) return Status::EndOfArchive;
        }
        // A file member whose data is cut short is still returned; CheckExtractable refuses it,
        // and the following call finds position_ past the end. With total 1000, data at 900 and a
        // size of 200, position_ becomes 1100.
        position_ = dataOffset + dataSize;
        if (type != kRar4File) continue;
        if (!ParseRar4FileHeader(header.data(), size, entry)) return Status::BadArchive;
        entry.dataOffset = dataOffset;
        return Status::Ok;
    }
    return Status::EndOfArchive;
}

Status ArchiveReader::NextRar5(MemberEntry& entry) {
    const uint64_t total = source_.Size();
    while (position_ < total) {
        Rar5Header header;
        const Status status = ReadRar5Header(source_, position_, header);
        if (status != Status::Ok) return status;
        const uint64_t dataOffset = header.end;
        if (header.dataSize > UINT64_MAX - dataOffset) return Status::BadArchive;
        // Moved on before the type is looked at, so that a header passed over by the loop is
        // skipped together with its data.
        position_ = dataOffset + header.dataSize;
        if (header.type == 5) return Status::EndOfArchive;
        if (header.type != 2) continue;  // service headers and unknown ones
        entry = MemberEntry{};
        entry.format = ArchiveFormat::Rar5;
        entry.splitBefore = (header.flags & 0x8) != 0;
        entry.splitAfter = (header.flags & 0x10) != 0;
        const size_t extraStart = header.bytes.size() - size_t(header.extraSize);
        if (extraStart < header.bodyStart) return Status::BadArchive;
        if (!ParseRar5FileHeader(header.bytes.data() + header.bodyStart, extraStart - header.bodyStart,
                                 header.bytes.data() + extraStart, size_t(header.extraSize), entry))
            return Status::BadArchive;
        entry.packedSize = header.dataSize;
        entry.dataOffset = dataOffset;
        return Status::Ok;
    }
    return Status::EndOfArchive;
}

// Judges from the header, the source size and the reader's state, without reading data. The order
// decides which status a member with several obstacles gets: one both encrypted and split yields
// Encrypted.
Status ArchiveReader::CheckExtractable() const {
    if (!current_ || currentDone_) return Status::BadArchive;
    const MemberEntry& entry = *current_;
    if (entry.isDirectory) return Status::Ok;
    if (entry.isEncrypted) return Status::Encrypted;
    if (entry.isLink) return Status::Unsupported;
    if (entry.splitBefore || entry.splitAfter) return Status::SplitMember;
    // Written as a subtraction because dataOffset + packedSize could overflow. With 1000 bytes in
    // the source and data at 900, a packed size of 200 fails, since only 100 remain.
    if (entry.dataOffset > source_.Size() || source_.Size() - entry.dataOffset < entry.packedSize)
        return Status::BadArchive;
    if (entry.method == 0x30) return Status::Ok;
    if (entry.method < 0x31 || entry.method > 0x35) return Status::Unsupported;
    const bool rar3 = entry.format == ArchiveFormat::Rar4 && (entry.unpackVersion == 29 || entry.unpackVersion == 36);
    const bool rar5 = entry.format == ArchiveFormat::Rar5 && entry.unpackVersion == 50 &&
                      entry.dictionarySize <= Rar5Unpacker::kMaxDictionary;
    if (!rar3 && !rar5) return Status::Unsupported;
    // Must agree with the value Unpack works out: a solid member that finds no unpacker of its
    // format yet starts afresh, so an earlier failure does not concern it.
    const bool continues = entry.isSolid && (rar3 ? rar3_ != nullptr : rar5_ != nullptr);
    if (continues && solidBroken_) return Status::BadData;
    return Status::Ok;
}

Status ArchiveReader::Extract(ByteSink& sink) {
    const Status check = CheckExtractable();
    if (!current_ || currentDone_) return check;
    // Set before any work, so that each member gets one attempt: a second Extract returns
    // BadArchive even if the first failed, because the sink and the unpacker may already have
    // moved on.
    currentDone_ = true;
    if (check != Status::Ok || current_->isDirectory) return check;
    const MemberEntry& entry = *current_;
    const bool stored = entry.method == 0x30;
    const Status status = stored ? CopyStored(entry, sink) : Unpack(entry, sink);
    if (!stored && status != Status::Ok && status != Status::WriteError) solidBroken_ = true;
    return status;
}

// Copies in chunks of at most 64 KiB, so memory stays bounded whatever the member's size: 150000
// bytes go as 65536, 65536 and 18928. An empty member skips the loop and leaves crc at 0. The
// checksum is compared after the last chunk, so the sink may already hold all the data when
// BadData is returned.
Status ArchiveReader::CopyStored(const MemberEntry& entry, ByteSink& sink) {
    if (entry.unpackedSizeKnown && entry.packedSize != entry.unpackedSize) return Status::BadData;
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(entry.packedSize, 0x10000)));
    uint64_t done = 0;
    uint32_t crc = 0;
    while (done < entry.packedSize) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(buffer.size(), entry.packedSize - done));
        if (!ReadExactly(source_, entry.dataOffset + done, buffer.data(), chunk)) return Status::ReadError;
        crc = Crc32Update(crc, buffer.data(), chunk);
        if (!sink.Write(buffer.data(), chunk)) return Status::WriteError;
        done += chunk;
    }
    if (entry.hasCrc && crc != entry.crc) return Status::BadData;
    return Status::Ok;
}

Status ArchiveReader::Unpack(const MemberEntry& entry, ByteSink& sink) {
    // A member that is not solid needs nothing from earlier ones, so a previous failure stops
    // mattering here.
    if (!entry.isSolid) solidBroken_ = false;
    BitReader in(source_, entry.dataOffset, entry.packedSize);
    UnpackOutput out(sink, entry.unpackedSizeKnown ? entry.unpackedSize : UINT64_MAX);
    Status status;
    if (entry.format == ArchiveFormat::Rar4) {
        // Worked out before the unpacker is created; afterwards the pointer is never null, and a
        // first solid member would be taken for a continuation.
        const bool continues = entry.isSolid && rar3_ != nullptr;
        if (rar3_ == nullptr) rar3_ = std::make_unique<Rar3Unpacker>();
        status = rar3_->Unpack(in, out, continues);
    } else {
        const bool continues = entry.isSolid && rar5_ != nullptr;
        if (rar5_ == nullptr) rar5_ = std::make_unique<Rar5Unpacker>();
        // A member of a non-solid archive needs no more window than its own
        // size (with room for a filter block as long as the whole member).
        uint64_t window = entry.dictionarySize;
        if (!solid_ && entry.unpackedSizeKnown) {
            // Doubles from 256 KiB until the member plus 16 KiB fits or the dictionary size is
            // reached. For 1000000 bytes and a 4 MiB dictionary, 1016384 are needed, so it stops
            // at 1048576 and the window is 1 MiB. A solid archive keeps the full dictionary size,
            // since later members may refer back to this one's data.
            uint64_t enough = 0x40000;
            while (enough < entry.unpackedSize + 0x4000 && enough < window) enough <<= 1;
            window = std::min(window, enough);
        }
        window = std::max<uint64_t>(window, 0x40000);  // the smallest window the format assumes
        status = rar5_->Unpack(in, out, window, continues);
    }
    if (status != Status::Ok) return status;
    // Tested ahead of size and checksum, so that a failed sink shows as WriteError, which Extract
    // does not count as a broken solid chain, rather than as BadData.
    if (out.Failed()) return Status::WriteError;
    if (entry.unpackedSizeKnown && out.Produced() < entry.unpackedSize) return Status::BadData;
    if (entry.hasCrc && out.Crc() != entry.crc) return Status::BadData;
    return Status::Ok;
}

}  // namespace rundak

#include "outside/zelvor/core/member_extractor.h"

#include "outside/zelvor/core/little_endian.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace veltrane::zelvor {
namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kLocalSize = 30;
constexpr size_t kChunk = 64 * 1024;

}  // namespace

// One inflate state for all members of an archive: reset between members
// rather than built anew, as an archive may hold tens of thousands of them.
class RawInflater {
public:
    RawInflater() { ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
    ~RawInflater() {
        if (ready_) inflateEnd(&stream_);
    }
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;
    // Also drops whatever input the last member left unread.
    bool Reset() {
        stream_.next_in = nullptr;
        stream_.avail_in = 0;
        return ready_ && inflateReset(&stream_) == Z_OK;
    }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    bool ready_ = false;
};

MemberExtractor::MemberExtractor(const ByteSource& source, const ZipDirectory& directory)
    : source_(source), prefixLength_(directory.prefixLength), dataEnd_(directory.directoryOffset) {}

MemberExtractor::~MemberExtractor() = default;

std::span<uint8_t> MemberExtractor::Buffer(std::vector<uint8_t>& buffer) {
    if (buffer.size() < kChunk) buffer.resize(kChunk);
    return buffer;
}

const char* DescribeMemberStatus(MemberStatus status) {
    switch (status) {
    case MemberStatus::Ok: return "ok";
    case MemberStatus::Encrypted: return "encrypted, not unpacked";
    case MemberStatus::UnsupportedMethod: return "compression method not supported";
    case MemberStatus::TooLarge: return "larger than the size limit";
    case MemberStatus::Truncated: return "data missing, archive truncated";
    case MemberStatus::BadLocalHeader: return "local header missing or damaged";
    case MemberStatus::Overlapping: return "data overlaps another member";
    case MemberStatus::DataError: return "compressed data damaged";
    case MemberStatus::BadCrc: return "bad CRC";
    case MemberStatus::WriteFailed: return "could not be written";
    }
    return "unknown";
}

MemberStatus MemberExtractor::Extract(const ZipEntry& entry, OutputSink& sink, uint64_t maxBytes) {
    written_ = 0;
    if (entry.IsEncrypted()) return MemberStatus::Encrypted;
    if (entry.method != kMethodStored && entry.method != kMethodDeflated) return MemberStatus::UnsupportedMethod;
    // The declared size is only a claim: the bound applies to the bytes
    // actually produced, so a member declaring far more than it holds is
    // still unpacked (and found damaged), one declaring less stops at the bound.
    maxBytes_ = maxBytes;
    uint64_t dataOffset = 0;
    if (const auto located = Locate(entry, dataOffset); located != MemberStatus::Ok) return located;
    uint32_t crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    const auto status = entry.method == kMethodStored ? CopyStored(entry, dataOffset, sink, crc)
                                                      : Inflate(entry, dataOffset, sink, crc);
    if (status != MemberStatus::Ok) return status;
    if (written_ != entry.uncompressedSize) return MemberStatus::DataError;
    return crc == entry.crc32 ? MemberStatus::Ok : MemberStatus::BadCrc;
}

MemberStatus MemberExtractor::Locate(const ZipEntry& entry, uint64_t& dataOffset) {
    if (entry.localHeaderOffset > UINT64_MAX - prefixLength_) return MemberStatus::BadLocalHeader;
    const uint64_t headerOffset = prefixLength_ + entry.localHeaderOffset;
    if (headerOffset > dataEnd_ || dataEnd_ - headerOffset < kLocalSize) return MemberStatus::BadLocalHeader;
    std::array<uint8_t, kLocalSize> header{};
    if (!source_.ReadAt(headerOffset, header)) return MemberStatus::Truncated;
    const FieldReader fields(header);
    if (fields.U32(0) != kLocalSignature) return MemberStatus::BadLocalHeader;
    dataOffset = headerOffset + kLocalSize + fields.U16(26) + fields.U16(28);
    // Member data ends where the directory begins; anything further is a lie.
    if (dataOffset > dataEnd_ || entry.compressedSize > dataEnd_ - dataOffset)
        return dataOffset + entry.compressedSize > source_.Size() ? MemberStatus::Truncated : MemberStatus::DataError;
    const uint64_t spanEnd = dataOffset + entry.compressedSize;

    auto next = usedSpans_.lower_bound(headerOffset);
    if (next != usedSpans_.end() && next->first < spanEnd) return MemberStatus::Overlapping;
    if (next != usedSpans_.begin() && std::prev(next)->second > headerOffset) return MemberStatus::Overlapping;
    usedSpans_.emplace(headerOffset, spanEnd);
    return MemberStatus::Ok;
}

bool MemberExtractor::Emit(OutputSink& sink, std::span<const uint8_t> bytes, uint32_t& crc) {
    if (bytes.empty()) return true;
    crc = static_cast<uint32_t>(crc32(crc, bytes.data(), static_cast<uInt>(bytes.size())));
    written_ += bytes.size();
    return sink.Write(bytes);
}

MemberStatus MemberExtractor::CopyStored(const ZipEntry& entry, uint64_t dataOffset, OutputSink& sink,
                                         uint32_t& crc) {
    if (entry.compressedSize != entry.uncompressedSize) return MemberStatus::DataError;
    if (entry.compressedSize > maxBytes_) return MemberStatus::TooLarge;
    const std::span<uint8_t> buffer = Buffer(input_);
    uint64_t remaining = entry.compressedSize;
    uint64_t at = dataOffset;
    while (remaining > 0) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(remaining, kChunk));
        if (!source_.ReadAt(at, std::span(buffer.data(), count))) return MemberStatus::Truncated;
        if (!Emit(sink, std::span<const uint8_t>(buffer.data(), count), crc)) return MemberStatus::WriteFailed;
        at += count;
        remaining -= count;
    }
    return MemberStatus::Ok;
}

MemberStatus MemberExtractor::Inflate(const ZipEntry& entry, uint64_t dataOffset, OutputSink& sink,
                                      uint32_t& crc) {
    if (!inflater_) inflater_ = std::make_unique<RawInflater>();
    if (!inflater_->Reset()) return MemberStatus::DataError;
    z_stream& stream = inflater_->stream();
    const std::span<uint8_t> input = Buffer(input_);
    const std::span<uint8_t> output = Buffer(output_);
    uint64_t remaining = entry.compressedSize;
    uint64_t at = dataOffset;
    for (;;) {
        if (stream.avail_in == 0 && remaining > 0) {
            const size_t count = static_cast<size_t>(std::min<uint64_t>(remaining, kChunk));
            if (!source_.ReadAt(at, std::span(input.data(), count))) return MemberStatus::Truncated;
            at += count;
            remaining -= count;
            stream.next_in = input.data();
            stream.avail_in = static_cast<uInt>(count);
        }
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        const int rc = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = output.size() - stream.avail_out;
        // Never more than the directory declared (which is within the cap):
        // a bomb stops here, one chunk past the declared size at most.
        if (produced > maxBytes_ - std::min(written_, maxBytes_)) return MemberStatus::TooLarge;
        if (produced > entry.uncompressedSize - std::min(written_, entry.uncompressedSize))
            return MemberStatus::DataError;
        if (!Emit(sink, std::span<const uint8_t>(output.data(), produced), crc)) return MemberStatus::WriteFailed;
        if (rc == Z_STREAM_END) return MemberStatus::Ok;
        if (rc != Z_OK && rc != Z_BUF_ERROR) return MemberStatus::DataError;
        // No progress possible: input used up and nothing more to read.
        if (produced == 0 && stream.avail_in == 0 && remaining == 0) return MemberStatus::DataError;
    }
}

}  // namespace veltrane::zelvor

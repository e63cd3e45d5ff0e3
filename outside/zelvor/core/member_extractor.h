// Unpacks the data of single members, trusting the central directory for
// sizes, method and CRC and the local header only for where the data starts.
// It remembers the bytes each member took, so that members listed twice over
// the same data (the classic way to make a small archive unpack to a huge
// size) are refused instead of unpacked again.
#pragma once

#include "outside/zelvor/core/byte_source.h"
#include "outside/zelvor/core/output_sink.h"
#include "outside/zelvor/core/zip_directory.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace veltrane::zelvor {

class RawInflater;

enum class MemberStatus {
    Ok,
    Encrypted,          // not unpacked: no password support
    UnsupportedMethod,  // neither stored nor deflated
    TooLarge,           // would pass maxBytes; unpacking stopped at that cap
    Truncated,          // the data runs past the end of the archive
    BadLocalHeader,     // no local header where the directory points
    Overlapping,        // its bytes overlap a member already unpacked
    DataError,          // the compressed data is corrupt, or sizes do not match
    BadCrc,
    WriteFailed,        // the sink refused the bytes
};

const char* DescribeMemberStatus(MemberStatus status);

class MemberExtractor {
public:
    MemberExtractor(const ByteSource& source, const ZipDirectory& directory);
    ~MemberExtractor();
    MemberExtractor(const MemberExtractor&) = delete;
    MemberExtractor& operator=(const MemberExtractor&) = delete;

    // Writes the member's bytes to the sink, never more than maxBytes
    // (TooLarge when it would produce more, whatever it declares). On any
    // status but Ok the sink may hold a part of the member: after BadCrc all
    // of its bytes, after DataError those produced before the damage.
    MemberStatus Extract(const ZipEntry& entry, OutputSink& sink, uint64_t maxBytes);

    // How many bytes the last Extract wrote.
    uint64_t written() const { return written_; }

private:
    MemberStatus Locate(const ZipEntry& entry, uint64_t& dataOffset);
    MemberStatus CopyStored(const ZipEntry& entry, uint64_t dataOffset, OutputSink& sink, uint32_t& crc);
    MemberStatus Inflate(const ZipEntry& entry, uint64_t dataOffset, OutputSink& sink, uint32_t& crc);
    bool Emit(OutputSink& sink, std::span<const uint8_t> bytes, uint32_t& crc);
    static std::span<uint8_t> Buffer(std::vector<uint8_t>& buffer);

    const ByteSource& source_;
    uint64_t prefixLength_;
    uint64_t dataEnd_;
    std::map<uint64_t, uint64_t> usedSpans_;  // start -> end of each member's bytes in the file
    uint64_t written_ = 0;
    uint64_t maxBytes_ = 0;
    // Kept from member to member.
    std::vector<uint8_t> input_, output_;
    std::unique_ptr<RawInflater> inflater_;
};

}  // namespace veltrane::zelvor

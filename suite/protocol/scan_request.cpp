/*
 * Converts a ScanRequest to and from one fixed-size record, byte by byte at explicit offsets,
 * lowest byte first, so the compiler's padding and the machine's byte order play no part. The
 * encoder and the decoder spell out the same offsets separately; a change to one needs the same
 * change in the other. Each text lies in a fixed-width field, and its length is stored apart from
 * it.
 */
#include "suite/protocol/scan_request.h"

#include <algorithm>
#include <cstring>

namespace veltrane {
namespace {

using namespace scan_request_layout;

// Writes in place without bounds checks: the vector must already have its full size and must
// outlive the writer.
class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
    void U32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void U16(size_t at, uint16_t v) {
        out_[at] = static_cast<uint8_t>(v);
        out_[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    void F64(size_t at, double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) out_[at + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    void Text(size_t at, size_t width, const std::string& text) {
        // The blanks go in first and the text over them, so a 3-character target leaves 4093
        // blanks behind it.
        std::fill_n(out_.begin() + at, width, uint8_t{' '});
        std::copy_n(text.begin(), std::min(width, text.size()), out_.begin() + at);
    }

private:
    std::vector<uint8_t>& out_;
};

// Does no bounds checks of its own; DecodeScanRequest compares the size with kFileSize before any
// read.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> in) : in_(in) {}
    uint32_t U32(size_t at) const {
        uint32_t v = 0;
        // Widened to unsigned before the shift, as a byte of 0x80 or more moved up by 24 would not
        // fit a signed int.
        for (int i = 0; i < 4; ++i) v |= uint32_t{in_[at + i]} << (8 * i);
        return v;
    }
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(in_[at] | (in_[at + 1] << 8)); }
    double F64(size_t at) const {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= uint64_t{in_[at + i]} << (8 * i);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    std::string Text(size_t at, size_t width, size_t lengthField) const {
        const int32_t stored = static_cast<int32_t>(U32(lengthField));
        // The sign is tested before the cast, because -1 as size_t would be huge and select the
        // whole field. For Targets, a stored 5000 gives 4096 and a stored 12 gives 12.
        const size_t n = stored <= 0 ? 0 : std::min(static_cast<size_t>(stored), width);
        return std::string(reinterpret_cast<const char*>(in_.data() + at), n);
    }

private:
    std::span<const uint8_t> in_;
};

// Four 32-bit lengths in the order of the lists; the last ends at 74, where Targets begins.
constexpr size_t kLengthOffsets[4] = {58, 62, 66, 70};

uint32_t LengthOf(const std::string& s) {
    // Capped because the reader takes the field as signed: a greater length would come back
    // negative and the list would read as empty.
    return static_cast<uint32_t>(std::min<size_t>(s.size(), INT32_MAX));
}

}  // namespace

std::vector<uint8_t> EncodeScanRequest(const ScanRequest& r) {
    std::vector<uint8_t> out(kFileSize);
    Writer w(out);
    const ScanRequestHeader& h = r.header;
    w.U32(0, static_cast<uint32_t>(h.ScanState));
    w.U32(4, static_cast<uint32_t>(h.ScanType));
    w.U32(8, static_cast<uint32_t>(h.LocationKind));
    w.U16(12, static_cast<uint16_t>(h.ScanProcesses));
    w.U16(14, static_cast<uint16_t>(h.ScanRegistry));
    w.U16(16, static_cast<uint16_t>(h.ScanAllExtensions));
    w.U16(18, static_cast<uint16_t>(h.ScanOnlyPEExtensions));
    w.U16(20, static_cast<uint16_t>(h.ScanArchives));
    w.U16(22, static_cast<uint16_t>(h.DetectArchiveByHeader));
    w.U16(24, static_cast<uint16_t>(h.UseSizeLimit));
    // Three 4-byte and seven 2-byte fields end at 26, which is no multiple of 8, so the struct
    // cannot simply be copied over the record.
    w.F64(26, h.MinFileSize);
    w.F64(34, h.MaxFileSize);
    w.F64(42, h.MinArchiveSize);
    w.F64(50, h.MaxArchiveSize);
    w.U32(kLengthOffsets[0], LengthOf(r.Targets));
    w.U32(kLengthOffsets[1], LengthOf(r.Extensions));
    w.U32(kLengthOffsets[2], LengthOf(r.ExcludedLocations));
    w.U32(kLengthOffsets[3], LengthOf(r.PriorityLocations));
    w.Text(kTargetsOffset, kTargetsWidth, r.Targets);
    w.Text(kExtensionsOffset, kExtensionsWidth, r.Extensions);
    w.Text(kExcludedOffset, kExcludedWidth, r.ExcludedLocations);
    w.Text(kPriorityOffset, kPriorityWidth, r.PriorityLocations);
    return out;
}

std::optional<ScanRequest> DecodeScanRequest(std::span<const uint8_t> bytes) {
    // Longer input is accepted and the bytes past kFileSize are ignored.
    if (bytes.size() < kFileSize) return std::nullopt;
    Reader rd(bytes);
    ScanRequest r;
    ScanRequestHeader& h = r.header;
    h.ScanState = static_cast<int32_t>(rd.U32(0));
    h.ScanType = static_cast<int32_t>(rd.U32(4));
    h.LocationKind = static_cast<int32_t>(rd.U32(8));
    // The cast back to a signed type restores -1 from the stored 0xFFFF.
    h.ScanProcesses = static_cast<int16_t>(rd.U16(12));
    h.ScanRegistry = static_cast<int16_t>(rd.U16(14));
    h.ScanAllExtensions = static_cast<int16_t>(rd.U16(16));
    h.ScanOnlyPEExtensions = static_cast<int16_t>(rd.U16(18));
    h.ScanArchives = static_cast<int16_t>(rd.U16(20));
    h.DetectArchiveByHeader = static_cast<int16_t>(rd.U16(22));
    h.UseSizeLimit = static_cast<int16_t>(rd.U16(24));
    h.MinFileSize = rd.F64(26);
    h.MaxFileSize = rd.F64(34);
    h.MinArchiveSize = rd.F64(42);
    h.MaxArchiveSize = rd.F64(50);
    r.Targets = rd.Text(kTargetsOffset, kTargetsWidth, kLengthOffsets[0]);
    r.Extensions = rd.Text(kExtensionsOffset, kExtensionsWidth, kLengthOffsets[1]);
    r.ExcludedLocations = rd.Text(kExcludedOffset, kExcludedWidth, kLengthOffsets[2]);
    r.PriorityLocations = rd.Text(kPriorityOffset, kPriorityWidth, kLengthOffsets[3]);
    return r;
}

}  // namespace veltrane

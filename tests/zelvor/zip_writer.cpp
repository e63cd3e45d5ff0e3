/*
 * Collects member descriptions through chained calls and lays them out as archive bytes in Build:
 * local headers with their payloads, then the central directory, then the end records. The first
 * loop keeps what it computed for each entry in a parallel vector, so the directory repeats the
 * same method, CRC, sizes and offset. Overrides in a spec change only the header fields, not the
 * payload. Build leaves the writer unchanged, so it can be called again after further additions.
 */
#include "tests/zelvor/zip_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace veltrane::testing {
namespace {

// Least significant byte first, as ZIP stores numbers: 0x6000 is written as 00 60. Bits above the
// field's width are dropped without an error, here and in Put32.
void Put16(std::string& out, uint64_t v) {
    for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put32(std::string& out, uint64_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

struct Written {
    std::string payload;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint64_t size = 0;
    uint64_t offset = 0;
};

}  // namespace

std::string RawDeflate(const std::string& data) {
    z_stream stream{};
    // Negative window bits give a bare deflate stream without zlib's header and checksum, which is
    // the form ZIP method 8 holds.
    if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room to
    // complete; the string is cut to the real length afterwards.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Checked only after deflateEnd, so the throw does not leak the stream's state.
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

uint32_t Crc32Of(const std::string& data) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

ZipWriter& ZipWriter::Add(ZipMemberSpec member) {
    entries_.push_back({std::move(member), std::nullopt});
    return *this;
}
ZipWriter& ZipWriter::AddStored(std::string name, std::string data) {
    return Add({.name = std::move(name), .data = std::move(data)});
}
ZipWriter& ZipWriter::AddDeflated(std::string name, std::string data) {
    return Add({.name = std::move(name), .data = std::move(data), .deflate = true});
}
// `target` counts entries in the order they were added, aliases included; at() throws when it is
// not there yet. A target therefore comes before its alias, which Build relies on. The spec is
// copied too, so the directory entry repeats the target's flags and zip64 choice.
ZipWriter& ZipWriter::AddAlias(std::string name, size_t target) {
    Entry alias{entries_.at(target).member, target};
    alias.member.name = std::move(name);
    entries_.push_back(std::move(alias));
    return *this;
}
ZipWriter& ZipWriter::Zip64EndRecords() {
    zip64End_ = true;
    return *this;
}
ZipWriter& ZipWriter::Prefix(std::string bytes) {
    prefix_ = std::move(bytes);
    return *this;
}
ZipWriter& ZipWriter::Comment(std::string text) {
    comment_ = std::move(text);
    return *this;
}

std::string ZipWriter::Build() const {
    std::string out = prefix_;
    const uint64_t base = prefix_.size();  // offsets count from the archive proper
    std::vector<Written> written(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const auto& e = entries_[i];
        Written& w = written[i];
        if (e.aliasOf) {
            // An alias writes no local header or payload. Its target has a lower index and is
            // already filled in, even when that target is itself an alias.
            w = written[*e.aliasOf];
            continue;
        }
        const auto& s = e.member;
        w.payload = s.deflate ? RawDeflate(s.data) : s.data;
        // An overridden method only relabels the member: the payload is still packed or stored
        // according to `deflate`.
        w.method = s.method.value_or(s.deflate ? 8 : 0);
        w.crc = s.crc.value_or(Crc32Of(s.data));
        w.size = s.declaredSize.value_or(s.data.size());
        // With a 100-byte prefix the first member still gets offset 0.
        w.offset = out.size() - base;
        Put32(out, 0x04034b50);
        // Version needed to extract: 45 stands for 4.5, the first with ZIP64, and 20 for 2.0.
        Put16(out, s.zip64 ? 45 : 20);
        Put16(out, s.flags);
        Put16(out, w.method);
        Put16(out, 0x6000);  // 12:00
        // Years since 1980, month and day packed into 16 bits: 23040 + 192 + 15 = 0x5ACF.
        Put16(out, (45 << 9) | (6 << 5) | 15);  // 2025-06-15
        Put32(out, w.crc);
        // All ones tells a reader to take the value from the ZIP64 extra field instead.
        Put32(out, s.zip64 ? 0xFFFFFFFF : w.payload.size());
        Put32(out, s.zip64 ? 0xFFFFFFFF : w.size);
        Put16(out, s.name.size());
        // 20 bytes of extra field: id and length take 4, the two 64-bit sizes 16.
        Put16(out, s.zip64 ? 20 : 0);
        out += s.name;
        if (s.zip64) {
            Put16(out, 1);
            Put16(out, 16);
            // The unpacked size goes first here, the reverse of the 32-bit fields above.
            Put64(out, w.size);
            Put64(out, w.payload.size());
        }
        out += w.payload;
    }
    const uint64_t directoryOffset = out.size() - base;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const auto& s = entries_[i].member;
        const Written& w = written[i];
        Put32(out, 0x02014b50);
        Put16(out, 20);
        Put16(out, s.zip64 ? 45 : 20);
        Put16(out, s.flags);
        Put16(out, w.method);
        Put16(out, 0x6000);
        Put16(out, (45 << 9) | (6 << 5) | 15);
        Put32(out, w.crc);
        Put32(out, s.zip64 ? 0xFFFFFFFF : w.payload.size());
        Put32(out, s.zip64 ? 0xFFFFFFFF : w.size);
        Put16(out, s.name.size());
        // 28 rather than 20, because the directory's extra field also carries the 64-bit offset.
        Put16(out, s.zip64 ? 28 : 0);
        Put16(out, 0);  // comment
        Put16(out, 0);  // disk
        Put16(out, 0);  // internal attributes
        Put32(out, 0);  // external attributes
        Put32(out, s.zip64 ? 0xFFFFFFFF : w.offset);
        out += s.name;
        if (s.zip64) {
            Put16(out, 1);
            Put16(out, 24);
            Put64(out, w.size);
            Put64(out, w.payload.size());
            Put64(out, w.offset);
        }
    }
    const uint64_t directorySize = out.size() - base - directoryOffset;
    if (zip64End_) {
        const uint64_t recordOffset = out.size() - base;
        Put32(out, 0x06064b50);
        // The record's size without its signature and this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        Put64(out, 44);
        Put16(out, 45);
        Put16(out, 45);
        Put32(out, 0);
        Put32(out, 0);
        Put64(out, entries_.size());
        Put64(out, entries_.size());
        Put64(out, directorySize);
        Put64(out, directoryOffset);
        // The locator directly precedes the ordinary end record, where readers look for it, and
        // points back to the ZIP64 record.
        Put32(out, 0x07064b50);
        Put32(out, 0);
        Put64(out, recordOffset);
        Put32(out, 1);
    }
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, zip64End_ ? 0xFFFF : entries_.size());
    Put16(out, zip64End_ ? 0xFFFF : entries_.size());
    Put32(out, zip64End_ ? 0xFFFFFFFF : directorySize);
    Put32(out, zip64End_ ? 0xFFFFFFFF : directoryOffset);
    Put16(out, comment_.size());
    out += comment_;
    return out;
}

}  // namespace veltrane::testing

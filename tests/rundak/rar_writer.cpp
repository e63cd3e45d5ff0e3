/*
 * Assembles archives by appending little-endian fields to a byte vector. A header is built whole
 * in its own vector first, because its checksum stands in front of it; the block helpers then put
 * that checksum on, and the member's packed bytes follow directly, outside the checksum. Nothing
 * is compressed here: the caller supplies the packed stream, while the unpacked size and CRC come
 * from the plain data.
 */
#include "tests/rundak/rar_writer.h"

#include "outside/rundak/crc32.h"
#include "outside/rundak/member_name.h"

namespace rundak::testing {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes AC 02. The
// loop tests at its end so that zero still writes one byte.
void PutVint(std::vector<uint8_t>& out, uint64_t v) {
    do {
        uint8_t byte = v & 0x7F;
        v >>= 7;
        if (v) byte |= 0x80;
        out.push_back(byte);
    } while (v);
}

// A RAR 4 block: CRC, then the rest whose CRC it is.
void AppendRar4Block(std::vector<uint8_t>& out, std::vector<uint8_t> rest) {
    // RAR 4 keeps just the low 16 bits of the CRC-32.
    const uint32_t crc = Crc32(rest.data(), rest.size()) & 0xFFFF;
    Put16(out, crc);
    out.insert(out.end(), rest.begin(), rest.end());
}

// The RAR 4 Unicode name field: a plain "?"-substituted name, NUL, then every
// character written in full 16 bits (flag pattern 2).
std::vector<uint8_t> Rar4UnicodeName(const std::u16string& name) {
    std::vector<uint8_t> field;
    for (char16_t c : name) field.push_back(c < 0x80 ? uint8_t(c) : '?');
    field.push_back(0);
    field.push_back(0);  // high byte, unused by pattern 2
    for (size_t i = 0; i < name.size(); i += 4) {
        // A last group of fewer than four still gets the full flag byte; the name's end stops the
        // reader. Five characters take 5 + 2 + (1 + 8) + (1 + 2) = 19 bytes.
        field.push_back(0xAA);  // four times "2"
        for (size_t k = i; k < name.size() && k < i + 4; ++k) Put16(field, name[k]);
    }
    return field;
}

}  // namespace

// Signature, then the main block: 2 CRC bytes and 11 more.
size_t Rar4FirstMemberOffset() { return 7 + 13; }

std::vector<uint8_t> WriteRar4(const std::vector<WriterMember>& members, bool addEndBlock, bool solidArchive) {
    std::vector<uint8_t> out = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
    AppendRar4Block(out, {0x73, uint8_t(solidArchive ? 0x08 : 0x00), 0x00, 13, 0, 0, 0, 0, 0, 0, 0});
    for (const WriterMember& m : members) {
        std::vector<uint8_t> name;
        // Marks a block with data behind it, whose size is the first field after the common
        // header.
        uint32_t flags = 0x8000;
        if (m.unicodeName) {
            name = Rar4UnicodeName(m.name);
            flags |= 0x200;
        } else {
            std::u16string windowsName = m.name;
            for (char16_t& c : windowsName)
                if (c == u'/') c = u'\\';
            const std::string bytes = ToUtf8(windowsName);
            name.assign(bytes.begin(), bytes.end());
        }
        // All three dictionary size bits set mean a directory in RAR 4.
        if (m.directory) flags |= 0xE0;
        if (m.encrypted) flags |= 0x04;
        if (m.solid) flags |= 0x10;
        if (m.splitAfter) flags |= 0x02;
        const std::string& packed = m.packed.empty() ? m.data : m.packed;
        // 2 CRC bytes and 30 bytes of fixed fields; a field added below must be counted here, or
        // readers look for the data at the wrong place.
        const uint32_t size = 32 + uint32_t(name.size());
        std::vector<uint8_t> rest = {uint8_t(m.service ? 0x7A : 0x74)};
        Put16(rest, flags);
        Put16(rest, size);
        Put32(rest, uint32_t(packed.size()));
        Put32(rest, uint32_t(m.data.size()));  // unpacked size
        rest.push_back(m.unixHost ? 3 : 2);
        Put32(rest, Crc32(reinterpret_cast<const uint8_t*>(m.data.data()), m.data.size()) ^ m.crcChange);
        Put32(rest, 0x5A8E0000);  // some DOS time
        rest.push_back(uint8_t(m.unpackVersion));
        rest.push_back(uint8_t(m.method));
        Put16(rest, uint32_t(name.size()));
        // Unix modes (0755 directory, 0644 file) or DOS attributes, to match the host byte.
        Put32(rest, m.unixHost ? (m.directory ? 0x41ED : 0x81A4) : (m.directory ? 0x10 : 0x20));
        rest.insert(rest.end(), name.begin(), name.end());
        AppendRar4Block(out, rest);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    if (addEndBlock) AppendRar4Block(out, {0x7B, 0x00, 0x40, 7, 0});
    return out;
}

namespace {

// A RAR 5 header: CRC of (size field + header), size, header.
void AppendRar5Header(std::vector<uint8_t>& out, const std::vector<uint8_t>& header) {
    // The size counts the header alone, yet the CRC covers both, so the size has to be encoded
    // first.
    std::vector<uint8_t> sized;
    PutVint(sized, header.size());
    sized.insert(sized.end(), header.begin(), header.end());
    Put32(out, Crc32(sized.data(), sized.size()));
    out.insert(out.end(), sized.begin(), sized.end());
}

}  // namespace

// Signature, CRC, a one-byte size and the three-byte main header.
size_t Rar5FirstMemberOffset() { return 8 + 4 + 1 + 3; }

std::vector<uint8_t> WriteRar5(const std::vector<WriterMember>& members, bool addEndBlock, bool solidArchive) {
    std::vector<uint8_t> out = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00};
    AppendRar5Header(out, {1, 0, uint8_t(solidArchive ? 0x4 : 0)});  // main header: type 1, no flags
    for (const WriterMember& m : members) {
        const std::string name = ToUtf8(m.name);
        std::vector<uint8_t> extra;
        if (m.encrypted) {
            std::vector<uint8_t> record = {1, 0, 0, 15};  // type 1 (encryption), version, flags, KDF count
            for (int i = 0; i < 16 + 16; ++i) record.push_back(uint8_t(i));  // salt and IV
            PutVint(extra, record.size());
            extra.insert(extra.end(), record.begin(), record.end());
        }
        const std::string& packed = m.packed.empty() ? m.data : m.packed;
        std::vector<uint8_t> header;
        PutVint(header, m.service ? 3 : 2);  // service or file header
        // The data area flag is set even for empty data, so its size field is always written; the
        // extra size comes before it, and only when flagged.
        PutVint(header, 0x2 | (extra.empty() ? 0 : 0x1) | (m.splitAfter ? 0x10 : 0));
        if (!extra.empty()) PutVint(header, extra.size());
        PutVint(header, packed.size());
        PutVint(header, (m.directory ? 0x1 : 0) | 0x4);  // directory, CRC present
        PutVint(header, m.data.size());
        PutVint(header, m.unixHost ? (m.directory ? 0x41ED : 0x81A4) : (m.directory ? 0x10 : 0x20));
        Put32(header, Crc32(reinterpret_cast<const uint8_t*>(m.data.data()), m.data.size()) ^ m.crcChange);
        // Versions below 50, such as the default 29, give algorithm 0.
        const uint32_t algorithm = m.unpackVersion >= 50 ? m.unpackVersion - 50 : 0;
        const uint64_t dictionary4Mb = 5 << 10;  // 128 KB << 5
        // Method from bit 7, solid at bit 6, dictionary from bit 10: a solid member with method
        // 0x33 and version 50 gives 0x180 + 0x40 + 0x1400 = 0x15C0. A method below 0x30 would wrap
        // round and spoil the other fields.
        PutVint(header, (uint64_t(m.method - 0x30) << 7) | algorithm | (m.solid ? 0x40 : 0) | dictionary4Mb);
        PutVint(header, m.unixHost ? 1 : 0);
        PutVint(header, name.size());
        header.insert(header.end(), name.begin(), name.end());
        // The extra area has to close the header, after the name.
        header.insert(header.end(), extra.begin(), extra.end());
        AppendRar5Header(out, header);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    if (addEndBlock) AppendRar5Header(out, {5, 0, 0});
    return out;
}

}  // namespace rundak::testing

/*
 * Turns RAR 4 and RAR 5 file header bytes into one common MemberEntry. Both parsers check lengths
 * before reading, decode and tidy the name, and map host attributes to the DOS kind.
 * ParseRar5FileHeader also converts its time to DOS format and rebuilds RAR 4 style flags, so that
 * users of an entry see one form. When a parser returns false, the entry may be partly filled.
 */
#include "outside/rundak/rar_headers.h"

#include <cstring>

#include "outside/rundak/member_name.h"

namespace rundak {
namespace {

// A member name longer than this is damaged or hostile; the library interface
// cannot pass more anyway.
constexpr size_t kMaxNameChars = 2048;

// Makes `/` the only separator, whichever of the two the archive used.
void NormaliseSeparators(std::u16string& name) {
    for (char16_t& c : name)
        if (c == u'\\') c = u'/';
}

}  // namespace

// The top four bits of the mode hold the file type. Mode 0x41ED gives a directory, 0x81A4 a
// writable file and 0x8124 a read-only one.
uint32_t AttributesFromUnixMode(uint32_t mode) {
    uint32_t attributes = (mode & 0xF000) == 0x4000 ? kAttrDirectory : kAttrArchive;
    if (!(mode & 0x80)) attributes |= kAttrReadOnly;  // owner may not write
    return attributes;
}

// No time zone is applied, so the result is in UTC.
uint32_t DosTimeFromUnix(uint32_t unixTime) {
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    int64_t days = unixTime / 86400;
    const uint32_t secs = unixTime % 86400;
    // Moves day 0 to 0000-03-01. Years that begin in March have the leap day at their end, which
    // keeps the month arithmetic regular; 146097 days make one 400-year cycle.
    days += 719468;
    const int64_t era = days / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t year = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before. For 2000-02-29, days is 730484,
    // giving era 4, yoe 399 and year 1999; doy 365 gives mp 11, day 29 and month 2, so the year
    // becomes 2000.
    if (month <= 2) year++;
    if (year < 1980) return (1u << 16) | (1u << 21);  // 1980-01-01, the earliest DOS date
    if (year > 2107) year = 2107;
    const uint32_t date = uint32_t(((year - 1980) << 9) | (month << 5) | day);
    // DOS time counts seconds in steps of two, so an odd second is rounded down.
    const uint32_t time = ((secs / 3600) << 11) | (((secs / 60) % 60) << 5) | ((secs % 60) / 2);
    return (date << 16) | time;
}

// The fixed part takes 32 bytes, followed by the optional high size halves and then the name. The
// entry is reset first, so nothing set by the caller survives.
bool ParseRar4FileHeader(const uint8_t* h, size_t size, MemberEntry& entry) {
    if (size < 32) return false;
    const uint32_t flags = Get16(h + 3);
    entry = MemberEntry{};
    entry.format = ArchiveFormat::Rar4;
    entry.headerFlags = flags;
    entry.packedSize = Get32(h + 7);
    entry.unpackedSize = Get32(h + 11);
    entry.hostOs = h[15];
    entry.crc = Get32(h + 16);
    entry.hasCrc = true;
    entry.dosTime = Get32(h + 20);
    entry.unpackVersion = h[24];
    entry.method = h[25];
    const size_t nameSize = Get16(h + 26);
    entry.rawAttributes = Get32(h + 28);
    size_t pos = 32;
    if (flags & kRar4Large) {
        // The high halves of both sizes come before the name and move its start from 32 to 40.
        if (size < pos + 8) return false;
        entry.packedSize |= uint64_t(Get32(h + 32)) << 32;
        entry.unpackedSize |= uint64_t(Get32(h + 36)) << 32;
        pos += 8;
    }
    // pos never exceeds size here, so the subtraction cannot wrap.
    if (nameSize == 0 || size - pos < nameSize) return false;
    const uint8_t* name = h + pos;

    if (flags & kRar4Unicode) {
        const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(name, 0, nameSize));
        if (nul == nullptr) {
            // Without the NUL the whole field is UTF-8.
            entry.name = DecodeSingleByteName(name, nameSize);
        } else {
            const size_t ansiSize = size_t(nul - name);
            // The field holds a single-byte name, a NUL and then the encoded Unicode form. With 10
            // bytes and the NUL at index 4, that is 4 bytes before it and 5 after.
            entry.name = DecodeRar4UnicodeName(name, ansiSize, nul + 1, nameSize - ansiSize - 1, kMaxNameChars);
            // If the Unicode form yields nothing, the single-byte name takes its place, and its
            // raw bytes are kept beside it.
            if (entry.name.empty()) {
                entry.rawName.assign(reinterpret_cast<const char*>(name), ansiSize);
                entry.nameIsRaw = true;
                entry.name = DecodeSingleByteName(name, ansiSize);
            }
        }
    } else {
        entry.rawName.assign(reinterpret_cast<const char*>(name), nameSize);
        entry.nameIsRaw = true;
        entry.name = DecodeSingleByteName(name, nameSize);
    }
    // A NUL inside a name would cut it short on the way to the file system.
    const size_t cut = entry.name.find(u'\0');
    if (cut != std::u16string::npos) entry.name.resize(cut);
    if (entry.name.size() > kMaxNameChars) entry.name.resize(kMaxNameChars);
    NormaliseSeparators(entry.name);

    // One value of this field marks a directory rather than a size. Otherwise each step doubles 64
    // KB, so 6 gives 4 MB.
    const uint32_t windowBits = (flags & kRar4WindowMask) >> 5;
    entry.isDirectory = (flags & kRar4WindowMask) == kRar4Directory;
    entry.dictionarySize = entry.isDirectory ? 0 : (0x10000u << windowBits);
    entry.isEncrypted = (flags & kRar4Password) != 0;
    entry.splitBefore = (flags & kRar4SplitBefore) != 0;
    entry.splitAfter = (flags & kRar4SplitAfter) != 0;
    entry.isSolid = (flags & kRar4Solid) != 0;
    if (entry.hostOs == uint32_t(HostOs::Unix) || entry.hostOs == uint32_t(HostOs::BeOs)) {
        entry.attributes = AttributesFromUnixMode(entry.rawAttributes);
    } else {
        entry.attributes = entry.rawAttributes & 0xFFFF;
        if (entry.attributes & kAttrDirectory) entry.isDirectory = true;
    }
    // The attribute bit is made to agree with isDirectory, which may come from the flags alone.
    if (entry.isDirectory) entry.attributes |= kAttrDirectory;
    else entry.attributes &= ~kAttrDirectory;
    return true;
}

// Each byte carries seven bits, lowest group first, and its high bit says that another follows:
// 0x96 0x01 gives 0x16 + 0x80 = 150. At most ten bytes are read, and a number cut short gives
// nullopt. pos moves on even then, but never past size.
std::optional<uint64_t> ReadVint(const uint8_t* data, size_t size, size_t& pos) {
    uint64_t value = 0;
    for (unsigned shift = 0; shift < 64 && pos < size; shift += 7) {
        const uint8_t byte = data[pos++];
        value |= uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return value;
    }
    return std::nullopt;
}

// Unlike the RAR 4 parser, this one does not reset the entry: it reads splitBefore and splitAfter,
// so they must be set before the call.
bool ParseRar5FileHeader(const uint8_t* body, size_t bodySize, const uint8_t* extra, size_t extraSize,
                         MemberEntry& entry) {
    size_t pos = 0;
    auto fileFlags = ReadVint(body, bodySize, pos);
    auto unpackedSize = ReadVint(body, bodySize, pos);
    auto attributes = ReadVint(body, bodySize, pos);
    if (!fileFlags || !unpackedSize || !attributes) return false;
    uint32_t mtime = 0;
    bool hasMtime = false;
    if (*fileFlags & 0x2) {
        if (bodySize - pos < 4) return false;
        mtime = Get32(body + pos);
        hasMtime = true;
        pos += 4;
    }
    if (*fileFlags & 0x4) {
        if (bodySize - pos < 4) return false;
        entry.crc = Get32(body + pos);
        entry.hasCrc = true;
        pos += 4;
    }
    auto compression = ReadVint(body, bodySize, pos);
    auto hostOs = ReadVint(body, bodySize, pos);
    auto nameLength = ReadVint(body, bodySize, pos);
    // The length is compared with the bytes left before it is narrowed to size_t.
    if (!compression || !hostOs || !nameLength || *nameLength == 0 || *nameLength > bodySize - pos) return false;
    entry.name = DecodeSingleByteName(body + pos, size_t(*nameLength));
    const size_t cut = entry.name.find(u'\0');
    if (cut != std::u16string::npos) entry.name.resize(cut);
    if (entry.name.size() > kMaxNameChars) entry.name.resize(kMaxNameChars);
    NormaliseSeparators(entry.name);

    entry.isDirectory = (*fileFlags & 0x1) != 0;
    entry.unpackedSize = *unpackedSize;
    entry.unpackedSizeKnown = (*fileFlags & 0x8) == 0;
    entry.rawAttributes = uint32_t(*attributes);
    entry.hostOs = *hostOs == 1 ? uint32_t(HostOs::Unix) : uint32_t(HostOs::Windows);
    entry.attributes = entry.hostOs == uint32_t(HostOs::Unix) ? AttributesFromUnixMode(entry.rawAttributes)
                                                              : (entry.rawAttributes & 0xFFFF);
    if (entry.isDirectory) entry.attributes |= kAttrDirectory;
    else entry.attributes &= ~kAttrDirectory;
    if (hasMtime) entry.dosTime = DosTimeFromUnix(mtime);
    // From the low end: six bits of version, one solid bit, three of method and four of dictionary
    // size. 0x1580 gives version 50, method 0x33 and 0x20000 << 5 = 4 MB. The largest size is 4
    // GB, hence the 64-bit shift.
    const uint64_t ci = *compression;
    entry.unpackVersion = 50 + uint32_t(ci & 0x3F);
    entry.isSolid = (ci & 0x40) != 0;
    entry.method = 0x30 + uint32_t((ci >> 7) & 7);
    entry.dictionarySize = entry.isDirectory ? 0 : (uint64_t(0x20000) << ((ci >> 10) & 0xF));

    // Extra records: size (of type and data), type, data.
    size_t at = 0;
    while (at < extraSize) {
        auto recordSize = ReadVint(extra, extraSize, at);
        if (!recordSize || *recordSize == 0 || *recordSize > extraSize - at) return false;
        const size_t end = at + size_t(*recordSize);
        // Passing `end` as the size keeps a record's fields from running into the next record.
        auto type = ReadVint(extra, end, at);
        if (!type) return false;
        if (*type == 1) entry.isEncrypted = true;
        if (*type == 5) entry.isLink = true;  // symbolic link, junction, hard link or file copy
        if (*type == 4) {
            // A kept older version of a file: named as the RAR archiver
            // extracts it, "name;N", so that it does not replace the current one.
            auto versionFlags = ReadVint(extra, end, at);
            auto version = versionFlags ? ReadVint(extra, end, at) : std::nullopt;
            if (!version) return false;
            const std::string number = std::to_string(*version);
            // Added after the name was cut to its limit, so that a long name does not lose its
            // version.
            entry.name += u';';
            entry.name.append(number.begin(), number.end());
        }
        // Skips unread fields and records of other types. Since a record has at least one byte,
        // the loop moves forward each time.
        at = end;
    }
    uint32_t flags = 0;
    if (entry.splitBefore) flags |= kRar4SplitBefore;
    if (entry.splitAfter) flags |= kRar4SplitAfter;
    if (entry.isEncrypted) flags |= kRar4Password;
    if (entry.isSolid) flags |= kRar4Solid;
    if (entry.isDirectory) flags |= kRar4Directory;
    entry.headerFlags = flags;
    return true;
}

}  // namespace rundak

// One member of a RAR archive as the readers describe it, for both formats.
#pragma once

#include <cstdint>
#include <string>

namespace rundak {

enum class ArchiveFormat { Rar4, Rar5 };

enum class HostOs : uint32_t { MsDos = 0, Os2 = 1, Windows = 2, Unix = 3, MacOs = 4, BeOs = 5 };

struct MemberEntry {
    ArchiveFormat format = ArchiveFormat::Rar4;
    std::u16string name;          // "/"-separated path as stored, decoded to UTF-16
    std::string rawName;          // the name bytes of a header without Unicode name
    bool nameIsRaw = false;       // name came from rawName and may need the OEM code page
    bool isDirectory = false;
    bool isEncrypted = false;
    bool isLink = false;          // RAR 5 link or file copy: refers to other data, has none of its own
    bool splitBefore = false;
    bool splitAfter = false;
    bool isSolid = false;         // continues the previous member's dictionary
    bool hasCrc = false;
    uint32_t crc = 0;             // CRC-32 of the unpacked data
    uint64_t packedSize = 0;
    uint64_t unpackedSize = 0;
    bool unpackedSizeKnown = true;
    uint64_t dataOffset = 0;      // where the packed data starts in the archive
    uint32_t attributes = 0;      // Windows attributes (translated for other hosts)
    uint32_t rawAttributes = 0;   // as stored
    uint32_t hostOs = 0;          // RAR 4 numbering (RAR 5's 0/1 become 2/3)
    uint32_t dosTime = 0;         // MS-DOS date and time
    uint32_t unpackVersion = 0;   // RAR 4: 15..36; RAR 5: 50 + algorithm version
    uint32_t method = 0;          // 0x30 stored .. 0x35 best (RAR 5 methods mapped alike)
    uint64_t dictionarySize = 0;  // bytes
    uint32_t headerFlags = 0;     // RAR 4 header flags (RAR 5: mapped to RAR 4 bits)
};

}  // namespace rundak

// Builds small RAR archives (formats 4 and 5, stored members only) in memory,
// so the tests can make archives the fixtures do not cover, and damage them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rundak::testing {

struct WriterMember {
    WriterMember() = default;
    WriterMember(std::u16string memberName, std::string contents)
        : name(std::move(memberName)), data(std::move(contents)) {}

    std::u16string name;       // "/"-separated
    std::string data;
    bool directory = false;
    bool encrypted = false;    // only the flag: the data stays as given
    uint32_t method = 0x30;    // RAR 4 method byte (0x30 stored); RAR 5: 0x30 + method
    uint32_t unpackVersion = 29;  // RAR 5: 50 + algorithm version
    bool unixHost = false;
    bool unicodeName = true;   // RAR 4: write the Unicode name encoding
    std::string packed;        // packed data when it differs from `data`
    bool solid = false;        // continues the previous member's dictionary
    bool splitAfter = false;   // continues in the next volume
    bool service = false;      // a service header (comment, stream) instead of a file
    uint32_t crcChange = 0;    // xored into the data's check value (0: the true one)
};

std::vector<uint8_t> WriteRar4(const std::vector<WriterMember>& members, bool addEndBlock = true,
                               bool solidArchive = false);
std::vector<uint8_t> WriteRar5(const std::vector<WriterMember>& members, bool addEndBlock = true,
                               bool solidArchive = false);

// Offset of the first member header (after signature and main header).
size_t Rar4FirstMemberOffset();
size_t Rar5FirstMemberOffset();

}  // namespace rundak::testing

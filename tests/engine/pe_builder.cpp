/*
 * Assembles 32-bit PE images as byte strings by writing a few header fields into a zeroed buffer.
 * A test can give the same data to BuildPeFile and PaddedSection and pass the padded result to
 * Md5Hex, so the hash covers exactly the raw bytes placed in the image. No state is kept between
 * calls.
 */
#include "tests/engine/pe_builder.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>

namespace veltrane::testing {

namespace {

// Copies in host byte order, which on Windows is the little-endian order of PE fields; b must
// already reach past the written bytes.
void Put16(std::string& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
void Put32(std::string& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

}  // namespace

std::string PaddedSection(const std::string& sectionData) {
    std::string padded = sectionData;
    // Rounds up to whole blocks: 629 bytes become 1024, 512 stay 512, and empty data stays empty.
    padded.resize((sectionData.size() + 511) / 512 * 512, '\0');
    return padded;
}

std::string BuildPeFile(const std::string& sectionData) {
    const std::string raw = PaddedSection(sectionData);
    std::string b(0x200, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, 0x40);                // e_lfanew
    std::memcpy(&b[0x40], "PE\0\0", 4);
    Put16(b, 0x44, 0x14C);               // i386
    Put16(b, 0x46, 1);                   // one section
    Put16(b, 0x54, 0xE0);                // size of the optional header
    Put16(b, 0x56, 0x0102);              // executable image, 32-bit
    Put16(b, 0x58, 0x10B);               // PE32
    const size_t section = 0x58 + 0xE0;  // the section table follows the optional header
    std::memcpy(&b[section], ".text\0\0\0", 8);
    Put32(b, section + 8, static_cast<uint32_t>(raw.size()));   // virtual size
    Put32(b, section + 12, 0x1000);                             // virtual address
    Put32(b, section + 16, static_cast<uint32_t>(raw.size()));  // size of raw data
    // Equals the length of b, so the raw data appended below starts where this field points.
    Put32(b, section + 20, 0x200);                              // pointer to raw data
    Put32(b, section + 36, 0x60000020);                         // code, execute, read
    return b + raw;
}

std::string BuildOverlappingPeFile(size_t fileSize, int sections) {
    constexpr size_t kTable = 0x58 + 0xE0;
    // The table takes 40 bytes a section: 5 sections end at 512 and data starts there, 6 end at
    // 552 and move it to 1024.
    const size_t dataStart = (kTable + 40 * static_cast<size_t>(sections) + 0x1FF) / 0x200 * 0x200;
    std::string b(fileSize, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, 0x40);
    std::memcpy(&b[0x40], "PE\0\0", 4);
    Put16(b, 0x44, 0x14C);
    Put16(b, 0x46, static_cast<uint16_t>(sections));
    Put16(b, 0x54, 0xE0);
    Put16(b, 0x56, 0x0102);
    Put16(b, 0x58, 0x10B);
    for (int i = 0; i < sections; ++i) {
        const size_t header = kTable + 40 * static_cast<size_t>(i);
        // Needs fileSize of at least dataStart + sections - 1, or the unsigned subtraction wraps;
        // 4096 bytes and two sections give 3584 and 3583.
        const auto rawSize = static_cast<uint32_t>(fileSize - dataStart - static_cast<size_t>(i));
        std::memcpy(&b[header], ".text\0\0\0", 8);
        Put32(b, header + 8, rawSize);
        Put32(b, header + 12, 0x1000);
        Put32(b, header + 16, rawSize);
        Put32(b, header + 20, static_cast<uint32_t>(dataStart));
        Put32(b, header + 36, 0x60000020);
    }
    return b;
}

std::string Md5Hex(const std::string& bytes) {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    std::string hex;
    // Each call needs the one before it to succeed; a failure leaves hex empty.
    if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) &&
        CryptCreateHash(provider, CALG_MD5, 0, 0, &hash) &&
        CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0)) {
        BYTE digest[16];
        DWORD size = sizeof digest;
        if (CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0)) {
            static const char* digits = "0123456789abcdef";
            for (BYTE d : digest) {
                hex += digits[d >> 4];
                hex += digits[d & 15];
            }
        }
    }
    // The hash is destroyed before the provider it was created from.
    if (hash) CryptDestroyHash(hash);
    if (provider) CryptReleaseContext(provider, 0);
    return hex;
}

}  // namespace veltrane::testing

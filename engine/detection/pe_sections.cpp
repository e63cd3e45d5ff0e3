/*
 * Walks the headers of a PE file through a byte source and picks out executable sections whose raw
 * data can be hashed. The header check stores positions and resets the bounds, the count moves to
 * the section table, and each later read advances one entry. A failed check or a short section
 * header clears the valid flag, and the walk then yields nothing until a new check succeeds.
 */
#include "engine/detection/pe_sections.h"

#include "engine/detection/little_endian.h"

namespace veltrane::engine {

namespace {

constexpr uint16_t kDosMagic = 0x5A4D;        // "MZ"
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr size_t kDosHeaderSize = 64;
constexpr size_t kPeHeadersSize = 24;  // signature and file header

}  // namespace

bool PeSectionWalker::CameWhole(uint64_t position, size_t count, size_t got) {
    const uint64_t held = position < fileSize_ ? fileSize_ - position : 0;
    // A short view is fine when the file ends there: at position 80 of a 100-byte file, 20 bytes
    // of 64 count as whole, while 19 set the flag.
    if (got >= count || got >= held) return true;
    readCameShort_ = true;
    return false;
}

bool PeSectionWalker::IsPortableExecutable(uint64_t fileSize) {
    valid_ = false;
    readCameShort_ = false;
    fileSize_ = fileSize;
    const auto dos = source_.View(0, kDosHeaderSize);
    if (!CameWhole(0, kDosHeaderSize, dos.size())) return false;
    if (dos.size() < kDosHeaderSize || ReadU16(dos, 0) != kDosMagic) return false;
    const uint32_t pePos = ReadU32(dos, 60);
    if (pePos < 2 || pePos >= fileSize) return false;
    const auto pe = source_.View(pePos, kPeHeadersSize);
    if (!CameWhole(pePos, kPeHeadersSize, pe.size())) return false;
    if (pe.size() < kPeHeadersSize || ReadU32(pe, 0) != kPeSignature) return false;
    peHeaderPos_ = pePos;
    sectionCount_ = ReadU16(pe, 6);
    optionalHeaderSize_ = ReadU16(pe, 20);
    headerPos_ = pePos + 4;
    hashBudget_ = fileSize * kSectionHashBudgetFactor;
    hashesLeft_ = kMaxHashedSections;
    sectionsCut_ = false;
    sectionPastEnd_ = false;
    valid_ = true;
    return true;
}

uint32_t PeSectionWalker::GetSectionCount() {
    if (!valid_ || sectionCount_ < 1) return 0;
    headerPos_ = peHeaderPos_ + kPeHeadersSize + optionalHeaderSize_;
    // With the PE header at 128 and an optional header of 240 bytes the table starts at 392, so a
    // 500-byte file holds 108 / 40 = 2 whole entries.
    const uint64_t held = headerPos_ < fileSize_ ? (fileSize_ - headerPos_) / kSectionHeaderSize : 0;
    return held < sectionCount_ ? static_cast<uint32_t>(held) : sectionCount_;
}

bool PeSectionWalker::ReadExecutableSection() {
    if (!valid_) return false;
    const auto header = source_.View(headerPos_, kSectionHeaderSize);
    headerPos_ += kSectionHeaderSize;
    if (header.size() < kSectionHeaderSize) {
        // Past the table's end nothing more is read; a header the file
        // should hold but that could not be read leaves the file unscanned.
        CameWhole(headerPos_ - kSectionHeaderSize, kSectionHeaderSize, header.size());
        valid_ = false;
        return false;
    }
    if ((ReadU32(header, 36) & kSectionExecutable) == 0) return false;
    const uint32_t rawSize = ReadU32(header, 16);
    const uint32_t rawPos = ReadU32(header, 20);
    // No raw data (a size or position of 0, as for uninitialised data):
    // nothing of the file to hash.
    if (rawSize < 1 || rawPos < 1) return false;
    // Comparing with the remainder avoids adding two 32-bit values, whose sum could wrap and pass
    // the test.
    if (rawPos >= fileSize_ || rawSize > fileSize_ - rawPos) {
        sectionPastEnd_ = true;
        return false;
    }
    // A section refused here spends nothing, so a smaller one later may still fit the bytes left.
    if (rawSize > hashBudget_ || hashesLeft_ == 0) {
        sectionsCut_ = true;
        return false;
    }
    hashBudget_ -= rawSize;
    hashesLeft_ -= 1;
    sectionDataSize_ = rawSize;
    sectionDataPos_ = rawPos;
    return true;
}

}  // namespace veltrane::engine

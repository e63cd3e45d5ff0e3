#include "engine/detection/pe_sections.h"

#include "engine/detection/little_endian.h"

namespace veltrane::engine {

namespace {

constexpr uint16_t kDosMagic = 0x5A4D;        // "MZ"
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr size_t kDosHeaderSize = 64;
constexpr size_t kPeHeadersSize = 24;  // signature and file header

}  // namespace

bool PeSectionWalker::IsPortableExecutable(uint64_t fileSize) {
    valid_ = false;
    const auto dos = source_.View(0, kDosHeaderSize);
    if (dos.size() < kDosHeaderSize || ReadU16(dos, 0) != kDosMagic) return false;
    const uint32_t pePos = ReadU32(dos, 60);
    if (pePos < 2 || pePos >= fileSize) return false;
    const auto pe = source_.View(pePos, kPeHeadersSize);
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
    return sectionCount_;
}

bool PeSectionWalker::ReadExecutableSection(uint64_t fileSize) {
    if (!valid_) return false;
    const auto header = source_.View(headerPos_, kSectionHeaderSize);
    headerPos_ += kSectionHeaderSize;
    if (header.size() < kSectionHeaderSize) return false;
    if ((ReadU32(header, 36) & kSectionExecutable) == 0) return false;
    const uint32_t rawSize = ReadU32(header, 16);
    const uint32_t rawPos = ReadU32(header, 20);
    // No raw data (a size or position of 0, as for uninitialised data):
    // nothing of the file to hash.
    if (rawSize < 1 || rawPos < 1) return false;
    if (rawPos >= fileSize || rawSize > fileSize - rawPos) {
        sectionPastEnd_ = true;
        return false;
    }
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

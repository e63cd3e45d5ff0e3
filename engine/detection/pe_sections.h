// The minimal PE parser of the section test: finds the executable sections
// of a Windows program and where their raw data lies. Portable: it reads the
// bytes of any file the scan meets. Called in the order
// IsPortableExecutable, GetSectionCount, then ReadExecutableSection once per section.
#pragma once

#include "engine/detection/byte_source.h"

#include <cstdint>

namespace veltrane::engine {

inline constexpr uint32_t kMaxSectionCount = 511;
inline constexpr uint32_t kSectionHeaderSize = 40;
inline constexpr uint32_t kSectionExecutable = 0x20000000;  // IMAGE_SCN_MEM_EXECUTE

class PeSectionWalker {
public:
    explicit PeSectionWalker(ByteSource& source) : source_(source) {}

    // "MZ", a PE header position of at least 2 below the file size, and the
    // "PE\0\0" signature with a whole file header after it.
    bool IsPortableExecutable(uint64_t fileSize);
    // 1..511, else 0. Moves to the first section header, which follows the
    // optional header of the size the file header gives (PE32 and PE32+ alike).
    uint32_t GetSectionCount();
    // Reads the next section header. True when it is executable and its raw
    // size and position are each at least 1 and below the file size.
    bool ReadExecutableSection(uint64_t fileSize);

    uint64_t SectionDataPos() const { return sectionDataPos_; }
    uint32_t SectionDataSize() const { return sectionDataSize_; }

private:
    ByteSource& source_;
    bool valid_ = false;
    uint64_t peHeaderPos_ = 0;
    uint16_t sectionCount_ = 0;
    uint16_t optionalHeaderSize_ = 0;
    uint64_t headerPos_ = 0;  // the file header, then the next section header
    uint64_t sectionDataPos_ = 0;
    uint32_t sectionDataSize_ = 0;
};

}  // namespace veltrane::engine

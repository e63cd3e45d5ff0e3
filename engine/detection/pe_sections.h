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
// The executable sections of one file are hashed up to this many times the
// file's size in all. Sections that do not overlap never reach it; a table of
// sections each covering most of the file (511 of them in a 32 MiB file
// would be hashed 511 times over) stops costing at four reads of the file.
inline constexpr uint64_t kSectionHashBudgetFactor = 4;

class PeSectionWalker {
public:
    explicit PeSectionWalker(ByteSource& source) : source_(source) {}

    // "MZ", a PE header position of at least 2 below the file size, and the
    // "PE\0\0" signature with a whole file header after it.
    bool IsPortableExecutable(uint64_t fileSize);
    // 1..511, else 0. Moves to the first section header, which follows the
    // optional header of the size the file header gives (PE32 and PE32+ alike).
    uint32_t GetSectionCount();
    // Reads the next section header. True when it is executable, its raw
    // size and position are each at least 1 and below the file size, and its
    // size still fits the hash budget (which it then spends); a section that
    // does not fit is passed over and marks the table as cut.
    bool ReadExecutableSection(uint64_t fileSize);
    // Some executable section was passed over for the budget: the file is
    // not fully scanned.
    bool SectionsCut() const { return sectionsCut_; }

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
    uint64_t hashBudget_ = 0;  // bytes the sections may still have hashed
    bool sectionsCut_ = false;
};

}  // namespace veltrane::engine

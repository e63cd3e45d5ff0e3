// The minimal PE parser of the section test: finds the executable sections
// of a Windows program and where their raw data lies. Portable: it reads the
// bytes of any file the scan meets. Called in the order
// IsPortableExecutable, GetSectionCount, then ReadExecutableSection once per section.
#pragma once

#include "engine/detection/byte_source.h"

#include <cstdint>

namespace veltrane::engine {

inline constexpr uint32_t kSectionHeaderSize = 40;
inline constexpr uint32_t kSectionExecutable = 0x20000000;  // IMAGE_SCN_MEM_EXECUTE
// The executable sections of one file are hashed up to this many times the
// file's size in all. Sections that do not overlap never reach it; a table of
// sections each covering most of the file (511 of them in a 32 MiB file
// would be hashed 511 times over) stops costing at four reads of the file.
inline constexpr uint64_t kSectionHashBudgetFactor = 4;
// And at most this many sections of one file are hashed: each costs a
// digest and a lookup whatever its size, and the system loads programs
// whose tables list up to 65,535 of them. Real programs have a handful.
inline constexpr uint32_t kMaxHashedSections = 511;

class PeSectionWalker {
public:
    explicit PeSectionWalker(ByteSource& source) : source_(source) {}

    // "MZ", a PE header position of at least 2 below the file size, and the
    // "PE\0\0" signature with a whole file header after it. fileSize is the
    // size of the file as opened: the walk reads nothing past it.
    bool IsPortableExecutable(uint64_t fileSize);
    // The entries the file header lists (1..65535) that the file holds whole,
    // else 0: the walk ends at the first entry the file does not hold, as no
    // loader takes such a program, and entries listed past the end cost
    // nothing. Moves to the first section header, which follows the optional
    // header of the size the file header gives (PE32 and PE32+ alike).
    uint32_t GetSectionCount();
    // Reads the next section header. True when it is executable, has raw
    // data (size and position each at least 1) that lies wholly inside the
    // file, and still fits the hashing bounds (which it then spends). An
    // executable section whose data runs past the end of the file, or that no
    // longer fits the bounds, is passed over and marks the walk as such.
    bool ReadExecutableSection();
    // Some executable section was passed over for the bounds: the file is
    // not fully scanned.
    bool SectionsCut() const { return sectionsCut_; }
    // Some executable section's raw data runs past the end of the file. The
    // system may load such a program, filling what is missing with zeros, so
    // what it would run was not hashed: the file is not fully scanned. (A
    // section table that runs past the end is no such case: the system loads
    // no program whose headers it cannot read.)
    bool SectionPastEnd() const { return sectionPastEnd_; }
    // Some header the file's size says is there came back short or not at
    // all: the read failed or the file shrank while it was open. What the
    // walk passed over then was not looked at: the file is not scanned.
    bool ReadCameShort() const { return readCameShort_; }

    uint64_t SectionDataPos() const { return sectionDataPos_; }
    uint32_t SectionDataSize() const { return sectionDataSize_; }

private:
    ByteSource& source_;
    // The bytes the file holds from position on, at most count, came whole.
    bool CameWhole(uint64_t position, size_t count, size_t got);

    bool valid_ = false;
    uint64_t fileSize_ = 0;
    uint64_t peHeaderPos_ = 0;
    uint16_t sectionCount_ = 0;
    uint16_t optionalHeaderSize_ = 0;
    uint64_t headerPos_ = 0;  // the file header, then the next section header
    uint64_t sectionDataPos_ = 0;
    uint32_t sectionDataSize_ = 0;
    uint64_t hashBudget_ = 0;     // bytes the sections may still have hashed
    uint32_t hashesLeft_ = 0;     // sections that may still be hashed
    bool sectionsCut_ = false;
    bool sectionPastEnd_ = false;
    bool readCameShort_ = false;
};

}  // namespace veltrane::engine

// Decompressor of RAR 2.9/3.x members (unpack versions 29 and 36): LZ with
// Huffman tables, PPMd blocks, and the standard filters.
// One object serves a whole archive so that solid members continue the
// dictionary, tables and filters of the member before them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "outside/rundak/bit_reader.h"
#include "outside/rundak/huffman_table.h"
#include "outside/rundak/rar3_ppm.h"
#include "outside/rundak/rar3_filters.h"
#include "outside/rundak/status.h"
#include "outside/rundak/unpack_output.h"

namespace rundak {

class Rar3Unpacker {
public:
    Rar3Unpacker();

    // Unpacks one member's packed stream into `out` until the stream marks
    // the end of the file or its input is used up.
    Status Unpack(BitReader& in, UnpackOutput& out, bool solid);

private:
    static constexpr uint32_t kMainCodes = 299, kDistCodes = 60, kLowDistCodes = 17, kRepCodes = 28;
    static constexpr uint32_t kTableSize = kMainCodes + kDistCodes + kLowDistCodes + kRepCodes;

    struct FilterProgram {
        Rar3Filter type = Rar3Filter::Unknown;
        uint32_t execCount = 0;
    };
    struct PendingFilter {
        uint32_t program = 0;
        uint32_t blockStart = 0;
        uint32_t blockLength = 0;
        bool nextWindow = false;
        uint32_t registers[7] = {};
    };

    void ResetState(bool solid);
    Status ReadTables(BitReader& in);
    // False: the member's data ends here (or the stream is broken: `status`).
    bool ReadEndOfBlock(BitReader& in, Status& status);
    Status ReadFilter(BitReader& in);
    Status ReadFilterFromPpm(BitReader& in);
    // One step of a PPMd block: false ends the member (`status` says why).
    bool DecodePpm(BitReader& in, Status& status);
    Status AddFilter(uint32_t firstByte, const std::vector<uint8_t>& code);
    void CopyString(uint32_t length, uint32_t distance);
    void InsertOldDist(uint32_t distance);
    Status WriteBuffer(UnpackOutput& out);
    void WriteArea(UnpackOutput& out, uint32_t start, uint32_t end);

    std::vector<uint8_t> window_;
    uint32_t mask_;
    uint32_t unpPtr_ = 0, wrPtr_ = 0;
    uint64_t windowBytes_ = 0;  // bytes written into the window since it was last cleared
    uint32_t oldDist_[4] = {};
    uint32_t lastLength_ = 0;
    uint32_t prevLowDist_ = 0, lowDistRepCount_ = 0;
    bool tablesRead_ = false;
    uint8_t oldTable_[kTableSize] = {};
    HuffmanTable mainTable_, distTable_, lowDistTable_, repTable_;

    std::vector<FilterProgram> programs_;
    std::vector<uint32_t> oldFilterLengths_;
    uint32_t lastFilter_ = 0;
    std::vector<std::optional<PendingFilter>> pending_;
    std::vector<uint8_t> filterMemory_;

    Rar3Ppm ppm_;
    bool ppmBlock_ = false;
    int ppmEscChar_ = 2;
};

}  // namespace rundak

// Decompressor of RAR 5.0 members (algorithm version 0): blocks with their
// own Huffman tables, LZ with repeated distances, and the delta, x86 call
// and ARM branch filters. One object serves a whole archive so that solid
// members continue the dictionary of the member before them.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/rundak/bit_reader.h"
#include "outside/rundak/huffman_table.h"
#include "outside/rundak/status.h"
#include "outside/rundak/unpack_output.h"

namespace rundak {

class Rar5Unpacker {
public:
    // The largest dictionary this library allocates; members that need more
    // are reported unsupported.
#ifdef RUNDAK_FUZZ_LIMITS
    static constexpr uint64_t kMaxDictionary = 4ull << 20;  // keeps fuzzing fast
#else
    static constexpr uint64_t kMaxDictionary = 256ull << 20;
#endif

    // Unpacks one member. `windowSize` (a power of two) is the member's
    // dictionary; a solid member keeps the window of the member before it.
    Status Unpack(BitReader& in, UnpackOutput& out, uint64_t windowSize, bool solid);

private:
    static constexpr uint32_t kMainCodes = 306, kDistCodes = 64, kLowDistCodes = 16, kRepCodes = 44;
    static constexpr uint32_t kTableSize = kMainCodes + kDistCodes + kLowDistCodes + kRepCodes;

    enum class FilterType : uint8_t { Delta = 0, E8 = 1, E8E9 = 2, Arm = 3, Done = 255 };
    struct Filter {
        FilterType type = FilterType::Done;
        uint32_t blockStart = 0;
        uint32_t blockLength = 0;
        uint32_t channels = 0;
        bool nextWindow = false;
    };
    struct BlockHeader {
        uint64_t start = 0;   // byte position of the block's data
        uint64_t size = 0;
        uint32_t bitSize = 0; // bits used in the block's last byte
        bool last = false;
        bool tables = false;
    };

    Status ReadBlockHeader(BitReader& in);
    Status ReadTables(BitReader& in);
    bool BlockFinished(const BitReader& in) const;
    Status ReadFilter(BitReader& in);
    void CopyString(uint32_t length, uint64_t distance);
    void WriteBuffer(UnpackOutput& out);
    void WriteArea(UnpackOutput& out, uint64_t start, uint64_t end);
    void ApplyFilter(Filter& filter, uint64_t fileOffset);

    std::vector<uint8_t> window_;
    uint64_t mask_ = 0;
    uint64_t unpPtr_ = 0, wrPtr_ = 0;
    uint64_t oldDist_[4] = {};
    uint32_t lastLength_ = 0;
    bool tablesRead_ = false;
    BlockHeader block_;
    HuffmanTable mainTable_, distTable_, lowDistTable_, repTable_;
    std::vector<Filter> filters_;
    std::vector<uint8_t> filterData_, filterOut_;
};

}  // namespace rundak

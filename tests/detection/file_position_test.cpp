/*
 * Checks that a 64-bit file position survives the split into two 32-bit halves, and which
 * alignment follows from a reported sector size.
 */
#include "engine/detection/file_position.h"

#include <gtest/gtest.h>

using namespace veltrane::engine;

namespace {

TEST(FilePosition, SplitsIntoUnsignedHalvesAndJoinsBack) {
    struct Case {
        uint64_t position;
        uint32_t high, low;
    };
    // 4294967295 is the last position with a high half of 0; one more carries into it.
    for (const auto& c : {Case{4294967296ull, 1, 0}, Case{4294967295ull, 0, 4294967295u}, Case{0, 0, 0},
                          Case{0x1234567890ull, 0x12, 0x34567890u}}) {
        const auto halves = SplitPosition(c.position);
        EXPECT_EQ(halves.high, c.high) << c.position;
        EXPECT_EQ(halves.low, c.low) << c.position;
        EXPECT_EQ(JoinPosition(halves.high, halves.low), c.position);
    }
}

TEST(FilePosition, AlignmentIsAtLeast4096AndAPowerOfTwo) {
    struct Case {
        uint32_t reported, alignment;
    };
    // 5000 is rounded up to 8192, and 1u << 20 comes down to 65536.
    for (const auto& c : {Case{0, 4096}, Case{512, 4096}, Case{4096, 4096}, Case{8192, 8192}, Case{5000, 8192},
                          Case{1u << 20, 65536}})
        EXPECT_EQ(AlignmentForSectorSize(c.reported), c.alignment) << c.reported;
}

}  // namespace

#include "suite/protocol/engine_messages.h"

#include <gtest/gtest.h>

using namespace veltrane::protocol;

TEST(EngineMessages, ByteCountsTravelAsTheRawBitsOfADouble) {
    EXPECT_EQ(SplitByteCount(0.0), std::make_pair(0u, 0u));
    EXPECT_EQ(SplitByteCount(1.0), std::make_pair(0u, 0x3FF00000u));
    for (double v : {0.0, 1.0, 4294967296.0, 123456789012.0, 1e300}) {
        const auto [low, high] = SplitByteCount(v);
        EXPECT_EQ(JoinByteCount(low, high), v);
    }
}

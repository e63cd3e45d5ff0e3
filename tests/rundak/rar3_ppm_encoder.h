// A PPMd encoder for tests: drives the library's own model with a range
// encoder, so tests can build PPMd blocks of RAR 3.x streams. It shows that
// the decoder reads back what the same model wrote; it cannot show agreement
// with the archiver's own encoder.
#pragma once

#include <cstdint>
#include <string>

#include "outside/rundak/rar3_ppm.h"

namespace rundak::testing {

class Rar3PpmEncoder : private Rar3Ppm {
public:
    // A block that starts a new model: the block's header bytes, then the
    // coded symbols. `escChar` < 0 keeps the decoder's current escape byte.
    bool StartNewModel(uint32_t maxOrder, uint32_t memoryMb, int escChar = -1);
    // A block that continues the model of the previous block.
    void StartContinuation();
    void Encode(uint8_t symbol);
    // Ends the block's coded data; returns everything written since the start.
    std::string Finish();

private:
    void Code(uint32_t lowCount, uint32_t highCount, uint32_t scale);
    void CodeShift(uint32_t lowCount, uint32_t highCount);
    void Normalize();

    uint32_t encLow_ = 0, encRange_ = 0;
    std::string out_;
};

}  // namespace rundak::testing

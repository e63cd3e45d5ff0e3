// Writes RAR 5.0 compressed streams with fixed code lengths (main codes 9
// bits, distance and repeat-length codes 6 bits, low distance bits 4 bits:
// code = symbol), so tests can build streams whose decoding they know.
#pragma once

#include <cstdint>
#include <string>

#include "tests/rundak/rar3_stream_writer.h"

namespace rundak::testing {

class Rar5StreamWriter {
public:
    void Literals(const std::string& text);
    // Copies `length` bytes from `distance` back; the writer takes off the
    // length bonus the decoder adds for long distances.
    void Match(uint32_t length, uint64_t distance);
    void RepeatLast();                              // last length, last distance
    void RepeatDistance(uint32_t index, uint32_t length);  // one of the last four distances
    void Filter(uint32_t type, uint32_t blockStart, uint32_t blockLength, uint32_t channels = 1);
    // Closes the current block; `tables` writes the fixed tables first.
    void EndBlock(bool tables, bool last);
    std::string Finish() const { return stream_; }
    // Damages the check byte of the next block header.
    void BreakNextHeaderCheck() { breakCheck_ = true; }

private:
    void Length(uint32_t length, uint32_t tableBits);
    BitWriter body_;
    std::string stream_;
    bool breakCheck_ = false;
};

}  // namespace rundak::testing

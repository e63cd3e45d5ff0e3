// Writes RAR 3.x compressed streams of the simplest shape: one Huffman table
// in which every literal and the block and filter codes have 9-bit codes
// (code = symbol), so tests can build streams whose decoding they know.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rundak::testing {

class BitWriter {
public:
    void Bits(uint32_t value, int count);
    void AlignToByte();
    // Variable-length number of filter records, always in the 16-bit form.
    void Number16(uint32_t value);
    std::string Bytes() const;
    size_t BitCount() const { return bytes_.empty() ? 0 : (bytes_.size() - 1) * 8 + size_t(used_); }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 8;
};

class Rar3StreamWriter {
public:
    void Tables();
    void PpmBlock();  // the header of a PPMd block (not followed by PPMd data)
    void RawBytes(const std::string& bytes);  // byte-aligned, as a PPMd block's data
    void Literals(const std::string& text);
    void EndOfFile(bool newTablesFollow = false);
    // A filter record with a program of `programSize` bytes that is not one
    // of the standard filters.
    void UnknownFilter(uint32_t blockLength, uint32_t programSize);
    std::string Finish();

private:
    BitWriter out_;
};

}  // namespace rundak::testing

#include "tests/rundak/rar3_stream_writer.h"

namespace rundak::testing {

void BitWriter::Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        if (used_ == 8) {
            bytes_.push_back(0);
            used_ = 0;
        }
        if ((value >> i) & 1) bytes_.back() |= uint8_t(0x80 >> used_);
        ++used_;
    }
}

void BitWriter::AlignToByte() { used_ = 8; }

void BitWriter::Number16(uint32_t value) {
    Bits(2, 2);
    Bits(value, 16);
}

std::string BitWriter::Bytes() const { return std::string(bytes_.begin(), bytes_.end()); }

void Rar3StreamWriter::Tables() {
    out_.AlignToByte();
    out_.Bits(0, 1);  // LZ block
    out_.Bits(0, 1);  // fresh tables
    // Lengths of the length-code table: codes 9 ("length 9") and 19 ("run
    // of zeros") get one bit each: 9 is "0", 19 is "1".
    for (int i = 0; i < 20; ++i) out_.Bits(i == 9 || i == 19 ? 1 : 0, 4);
    for (int i = 0; i < 258; ++i) out_.Bits(0, 1);  // literals, 256, 257: length 9
    // The other 146 codes are unused: zero runs of 135 and 11.
    out_.Bits(1, 1);
    out_.Bits(135 - 11, 7);
    out_.Bits(1, 1);
    out_.Bits(0, 7);
}

void Rar3StreamWriter::PpmBlock() {
    out_.AlignToByte();
    out_.Bits(1, 1);
    out_.Bits(0, 7);
}

void Rar3StreamWriter::RawBytes(const std::string& bytes) {
    out_.AlignToByte();
    for (unsigned char c : bytes) out_.Bits(c, 8);
}

void Rar3StreamWriter::Literals(const std::string& text) {
    for (unsigned char c : text) out_.Bits(c, 9);
}

void Rar3StreamWriter::EndOfFile(bool newTablesFollow) {
    out_.Bits(256, 9);
    out_.Bits(0, 1);  // new file
    out_.Bits(newTablesFollow ? 1 : 0, 1);
}

void Rar3StreamWriter::UnknownFilter(uint32_t blockLength, uint32_t programSize) {
    BitWriter record;
    record.Bits(0, 6);  // filter number 0: a new filter list
    record.Bits(0, 6);  // block starts here
    record.Number16(blockLength);
    record.Bits(1, 7);  // sets register 0
    record.Bits(4, 6);  // to 4
    record.Number16(programSize);
    for (uint32_t i = 0; i < programSize; ++i) record.Bits(0x55, 8);
    std::string bytes = record.Bytes();
    while (bytes.size() < 7) bytes.push_back(0);
    out_.Bits(257, 9);
    out_.Bits(0x80 | 0x20 | 0x10 | 6, 8);  // number, length and registers follow; size in next byte
    out_.Bits(uint32_t(bytes.size() - 7), 8);
    for (unsigned char c : bytes) out_.Bits(c, 8);
}

std::string Rar3StreamWriter::Finish() {
    // Trailing zero bytes, as the archiver's block padding.
    std::string bytes = out_.Bytes();
    bytes.append(4, '\0');
    return bytes;
}

}  // namespace rundak::testing

/*
 * Decodes one archive member from a bit stream into a 4 MB circular window and hands the decoded
 * bytes to an output in order. Unpack resets or keeps the state, reads the code tables and then
 * decodes one item per turn, from LZ codes or from the PPMd model, as the current block's header
 * chose. Both ways add bytes at unpPtr_, while wrPtr_ marks how far the window has been written
 * out. Filter records met in the data are queued in pending_ by AddFilter, and WriteBuffer later
 * applies them to their blocks on the way out. The window itself keeps the unfiltered bytes,
 * because later matches copy from them.
 */
#include "outside/rundak/rar3_unpacker.h"

#include <algorithm>
#include <cstring>

namespace rundak {
namespace {

// Must stay a power of two: positions are wrapped with kWindowSize - 1 as a bit mask.
constexpr uint32_t kWindowSize = 0x400000;  // the format's largest dictionary, 4 MB
constexpr uint32_t kMaxFilters = 1024;
constexpr uint32_t kLowDistRepeat = 16;
// Bytes that may gather in the window before Unpack asks for a write.
constexpr uint32_t kWriteInterval = 0x100000;

// Match length slots: a length is the base plus the value of the extra bits, plus 3 for a new
// distance or 2 for a repeated one. Slot 8 has base 8 and one extra bit, so it gives 8 or 9 before
// that addition.
const uint8_t kLengthBase[28] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20,
                                 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
const uint8_t kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
// Slots for two-byte matches, whose distance is base + 1 + extra bits. Slot 2 has base 8 and three
// bits, so it covers distances 9 to 16.
const uint8_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
const uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// Start and extra bit count of each distance slot, built by a running sum. Slots 0 to 3 stand for
// 0 to 3, slot 4 starts at 4 with one bit, slot 5 at 6, slot 10 at 32 with four bits. The values
// count from zero, so the decoder adds 1.
struct DistanceSlots {
    uint32_t base[60];
    uint8_t bits[60];
    DistanceSlots() {
        // Slots per bit count: 4 without extra bits, two each for 1..15,
        // 14 with 16 bits, 12 with 18 bits: distances up to 4 MB.
        static const uint8_t kCounts[19] = {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 14, 0, 12};
        uint32_t distance = 0, slot = 0;
        for (uint32_t bitCount = 0; bitCount < 19; ++bitCount)
            for (uint32_t i = 0; i < kCounts[bitCount]; ++i, ++slot) {
                base[slot] = distance;
                bits[slot] = uint8_t(bitCount);
                // A slot with n extra bits covers 2^n distances, so the next one starts right
                // behind it. The sum ends at 0x400000, the window size.
                distance += 1u << bitCount;
            }
    }
};
const DistanceSlots kDist;

// The variable-length numbers of filter records.
uint32_t ReadFilterNumber(BitReader& in) {
    // The top two bits choose the form, and the value follows them: 4 bits, 8 bits, 16 bits or 32
    // bits. For example 0x1400 begins 00 0101, which gives 5 and uses six bits.
    uint32_t data = in.Peek16();
    switch (data & 0xC000) {
    case 0:
        in.Skip(6);
        return (data >> 10) & 0xF;
    case 0x4000:
        // An 8-bit value below 16 would fit the short form, so four zero bits here mark a small
        // negative number instead: the next eight bits become the low byte of 0xFFFFFFxx.
        if ((data & 0x3C00) == 0) {
            in.Skip(14);
            return 0xFFFFFF00u | ((data >> 2) & 0xFF);
        }
        in.Skip(10);
        return (data >> 6) & 0xFF;
    case 0x8000:
        in.Skip(2);
        data = in.Peek16();
        in.Skip(16);
        return data;
    default:
        in.Skip(2);
        // The 32-bit form comes as two 16-bit halves, high half first.
        data = in.Peek16() << 16;
        in.Skip(16);
        data |= in.Peek16();
        in.Skip(16);
        return data;
    }
}

}  // namespace

Rar3Unpacker::Rar3Unpacker() : window_(kWindowSize, 0), mask_(kWindowSize - 1) {}

// Prepares for a member. A solid one goes on with the window, tables, old distances, filter
// programs and PPMd state of the member before it; queued filters and the low-distance repeat are
// dropped in both cases.
void Rar3Unpacker::ResetState(bool solid) {
    if (!solid) {
        tablesRead_ = false;
        std::memset(oldDist_, 0, sizeof(oldDist_));
        lastLength_ = 0;
        std::memset(oldTable_, 0, sizeof(oldTable_));
        unpPtr_ = wrPtr_ = 0;
        // Clear only what earlier members wrote: a damaged stream that
        // reaches back before its start then reads zeros, as in a fresh window.
        const size_t dirty = windowBytes_ >= kWindowSize ? kWindowSize : size_t(windowBytes_);
        std::fill(window_.begin(), window_.begin() + dirty, 0);
        windowBytes_ = 0;
        programs_.clear();
        oldFilterLengths_.clear();
        lastFilter_ = 0;
        ppmEscChar_ = 2;
        ppmBlock_ = false;
#ifdef RUNDAK_FUZZ_LIMITS
        // The fuzz target keeps one unpacker for every input: no model may
        // reach from one input into the next.
        ppm_.CleanUp();
#endif
    }
    pending_.clear();
    prevLowDist_ = 0;
    lowDistRepCount_ = 0;
}

// Starts a new block, which begins on a byte boundary. The top header bit selects PPMd; otherwise
// the Huffman code lengths follow, coded as differences from the previous tables.
Status Rar3Unpacker::ReadTables(BitReader& in) {
    in.AlignToByte();
    const uint32_t header = in.Peek16();
    if (header & 0x8000) {
        ppmBlock_ = true;
        // The header was just peeked at, not skipped, so Init starts reading at these same bits.
        return ppm_.Init(in, ppmEscChar_) ? Status::Ok : Status::BadData;
    }
    ppmBlock_ = false;
    prevLowDist_ = 0;
    lowDistRepCount_ = 0;
    // Without the keep bit the old lengths become zero, which turns the differences below into
    // plain lengths.
    if (!(header & 0x4000)) std::memset(oldTable_, 0, sizeof(oldTable_));
    in.Skip(2);

    HuffmanTable lengthTable;
    ReadLengthCodes(in, lengthTable);

    uint8_t table[kTableSize];
    for (uint32_t i = 0; i < kTableSize;) {
        if (in.Overrun()) return Status::BadData;
        const uint32_t number = lengthTable.Decode(in);
        if (number < 16) {
            // The sum wraps modulo 16: an old length of 5 and a number of 14 give 19 & 15 = 3.
            table[i] = uint8_t((number + oldTable_[i]) & 0xF);
            ++i;
        } else if (number < 18) {
            // Codes 16 and 17 repeat the previous length 3 to 10 or 11 to 138 times. A run that
            // would pass the end of the table is cut there.
            uint32_t count = number == 16 ? in.Read(3) + 3 : in.Read(7) + 11;
            if (i == 0) return Status::BadData;  // nothing to repeat
            for (; count > 0 && i < kTableSize; --count, ++i) table[i] = table[i - 1];
        } else {
            // Codes 18 and 19 write zero lengths, with the same two count ranges. Zeros need no
            // predecessor, so they may open the table.
            uint32_t count = number == 18 ? in.Read(3) + 3 : in.Read(7) + 11;
            for (; count > 0 && i < kTableSize; --count) table[i++] = 0;
        }
    }
    if (in.Overrun()) return Status::BadData;
    tablesRead_ = true;
    // The four code tables lie one after another in the single list of lengths, so a run may cross
    // from one into the next.
    mainTable_.Build(table, kMainCodes);
    distTable_.Build(table + kMainCodes, kDistCodes);
    lowDistTable_.Build(table + kMainCodes + kDistCodes, kLowDistCodes);
    repTable_.Build(table + kMainCodes + kDistCodes + kLowDistCodes, kRepCodes);
    // The next block's differences are taken against these lengths.
    std::memcpy(oldTable_, table, sizeof(oldTable_));
    return Status::Ok;
}

// Reads the end-of-block mark: 1 means new tables in the same file, 01 the end of the file with
// new tables due, 00 the end of the file with the tables kept. False stops the loop in Unpack,
// with `status` telling a normal end from a failed table read.
bool Rar3Unpacker::ReadEndOfBlock(BitReader& in, Status& status) {
    const uint32_t bits = in.Peek16();
    bool newTable, newFile = false;
    if (bits & 0x8000) {
        newTable = true;
        in.Skip(1);
    } else {
        newFile = true;
        newTable = (bits & 0x4000) != 0;
        in.Skip(2);
    }
    // Outlives this member: a following solid member reads tables first when this is false and
    // otherwise decodes at once.
    tablesRead_ = !newTable;
    if (newFile) return false;
    status = ReadTables(in);
    return status == Status::Ok;
}

// Gathers a filter record from the LZ bit stream. The low three bits of the first byte give
// lengths 1 to 6 directly; 7 adds a byte to 7, for 7 to 262, and 8 is replaced by a 16-bit length.
Status Rar3Unpacker::ReadFilter(BitReader& in) {
    const uint32_t firstByte = in.Read(8);
    uint32_t length = (firstByte & 7) + 1;
    if (length == 7) {
        length = in.Read(8) + 7;
    } else if (length == 8) {
        length = in.Read(16);
    }
    // Zero can come from the 16-bit form alone.
    if (length == 0) return Status::BadData;
    std::vector<uint8_t> code(length);
    for (uint32_t i = 0; i < length; ++i) {
        code[i] = uint8_t(in.Read(8));
        if (in.Overrun()) return Status::BadData;
    }
    return AddFilter(firstByte, code);
}

// Takes the same record as ReadFilter, but each byte is a symbol decoded by the model, so the
// bytes must be drawn in exactly this order.
Status Rar3Unpacker::ReadFilterFromPpm(BitReader& in) {
    const int firstByte = ppm_.DecodeChar(in);
    if (firstByte < 0) return Status::BadData;
    uint32_t length = (uint32_t(firstByte) & 7) + 1;
    if (length == 7) {
        const int b = ppm_.DecodeChar(in);
        if (b < 0) return Status::BadData;
        length = uint32_t(b) + 7;
    } else if (length == 8) {
        const int b1 = ppm_.DecodeChar(in);
        const int b2 = b1 < 0 ? -1 : ppm_.DecodeChar(in);
        if (b2 < 0) return Status::BadData;
        length = uint32_t(b1) * 256 + uint32_t(b2);
    }
    if (length == 0) return Status::BadData;
    std::vector<uint8_t> code(length);
    for (uint32_t i = 0; i < length; ++i) {
        const int c = ppm_.DecodeChar(in);
        if (c < 0) return Status::BadData;
        code[i] = uint8_t(c);
    }
    return AddFilter(uint32_t(firstByte), code);
}

// Decodes one item of a PPMd block. False ends the member's loop; `status` stays Ok at the end of
// the file or when the model gives out, so that what was decoded still gets written.
bool Rar3Unpacker::DecodePpm(BitReader& in, Status& status) {
    // Any failure of the model ends the block; the member's checks decide.
    auto next = [&]() {
        const int c = ppm_.DecodeChar(in);
        if (c < 0) {
            ppm_.CleanUp();
            ppmBlock_ = false;
        }
        return c;
    };
    const int ch = next();
    if (ch < 0) return false;
    if (ch == ppmEscChar_) {
        const int code = next();
        switch (code) {
        case 0:  // end of the PPMd block: LZ tables follow
            // ReadTables may start another PPMd block as well as an LZ one, and sets ppmBlock_
            // accordingly.
            status = ReadTables(in);
            return status == Status::Ok;
        case 2:  // end of the file
        case -1:
            return false;
        case 3:
            status = ReadFilterFromPpm(in);
            return status == Status::Ok;
        case 4: {  // a match: three distance bytes, one length byte
            uint32_t distance = 0, length = 0;
            for (int i = 0; i < 4; ++i) {
                const int c = next();
                if (c < 0) return false;
                if (i == 3) length = uint32_t(c);
                else distance = (distance << 8) + uint32_t(c);
            }
            // The distance bytes come high byte first. Bytes 0, 1, 0 and 5 give a distance of 256
            // + 2 = 258 and a length of 5 + 32 = 37.
            CopyString(length + 32, distance + 2);
            return true;
        }
        case 5: {  // a run of the last byte
            const int length = next();
            if (length < 0) return false;
            CopyString(uint32_t(length) + 4, 1);
            return true;
        }
        default:  // 1: the escape byte itself
            break;
        }
    }
    windowBytes_++;
    window_[unpPtr_] = uint8_t(ch);
    unpPtr_ = (unpPtr_ + 1) & mask_;
    return true;
}

// Parses a gathered record with a bit reader of its own and queues the filter. The flags in
// `firstByte` tell which fields are present; since the fields have no markers, they must be read
// in this order.
Status Rar3Unpacker::AddFilter(uint32_t firstByte, const std::vector<uint8_t>& code) {
    BitReader in(code.data(), code.size());
    uint32_t index;
    if (firstByte & 0x80) {
        index = ReadFilterNumber(in);
        // Number 0 forgets all programs and then defines program 0 anew; number n refers to
        // program n - 1.
        if (index == 0) {
            programs_.clear();
            oldFilterLengths_.clear();
        } else {
            index--;
        }
    } else {
        index = lastFilter_;  // the same filter as last time
    }
    if (index > programs_.size() || index > oldFilterLengths_.size()) return Status::BadData;
    lastFilter_ = index;
    // An index one past the end defines a new program, whose code follows later in the record.
    // programs_ and oldFilterLengths_ grow together, so one index serves both.
    const bool isNew = index == programs_.size();
    if (isNew) {
        if (index >= kMaxFilters) return Status::BadData;
        programs_.push_back({});
        oldFilterLengths_.push_back(0);
    } else {
        programs_[index].execCount++;
    }

    // Reuse a free slot of the pending list, keeping the order of the others.
    size_t emptyCount = 0;
    // Moves the used slots to the front. With A, empty, B the list becomes A, B, empty, and the
    // new filter goes into the slot after B. WriteBuffer relies on this order to chain filters on
    // one block.
    for (size_t i = 0; i < pending_.size(); ++i) {
        pending_[i - emptyCount] = pending_[i];
        if (!pending_[i]) emptyCount++;
        if (emptyCount > 0) pending_[i].reset();
    }
    if (emptyCount == 0) {
        if (pending_.size() > kMaxFilters) return Status::BadData;
        pending_.emplace_back();
        emptyCount = 1;
    }
    PendingFilter filter;
    filter.program = index;
    uint32_t blockStart = ReadFilterNumber(in);
    if (firstByte & 0x40) blockStart += 258;
    // The start is coded relative to the current decoding position, and the block may lie in data
    // not decoded yet.
    filter.blockStart = (blockStart + unpPtr_) & mask_;
    if (firstByte & 0x20) {
        filter.blockLength = ReadFilterNumber(in);
        oldFilterLengths_[index] = filter.blockLength;
    } else {
        // Without a length of its own, the filter takes the last one given for the same program.
        filter.blockLength = oldFilterLengths_[index];
    }
    // A block larger than the filter memory can never be filtered.
    if (filter.blockLength > kRar3FilterMemory) return Status::BadData;
    // True when the block starts beyond the point where unwritten data begins again after
    // wrapping. With unpPtr_ 100, wrPtr_ 1000 and a relative start of 950, position 1050 still
    // holds older bytes, so the next WriteBuffer pass must leave this filter alone.
    filter.nextWindow = wrPtr_ != unpPtr_ && ((wrPtr_ - unpPtr_) & mask_) <= blockStart;
    filter.registers[3] = 0x3C000;  // address of the machine's global data
    filter.registers[4] = filter.blockLength;
    filter.registers[5] = programs_[index].execCount;
    if (firstByte & 0x10) {
        // Bit i replaces the default of register i, so a mask of 5 sets registers 0 and 2.
        // WriteBuffer fills in register 6 itself before each run.
        const uint32_t initMask = in.Read(7);
        for (uint32_t i = 0; i < 7; ++i)
            if (initMask & (1u << i)) filter.registers[i] = ReadFilterNumber(in);
    }
    if (isNew) {
        const uint32_t programSize = ReadFilterNumber(in);
        if (programSize >= 0x10000 || programSize == 0) return Status::BadData;
        std::vector<uint8_t> program(programSize);
        for (uint32_t i = 0; i < programSize; ++i) {
            program[i] = uint8_t(in.Read(8));
            if (in.Overrun()) return Status::BadData;
        }
        // An unrecognised program is still queued; Unsupported is reported when its block is due
        // for output.
        programs_[index].type = IdentifyRar3Filter(program.data(), program.size());
    }
    if (firstByte & 8) {
        // Global data for the program; the standard filters take none.
        const uint32_t dataSize = ReadFilterNumber(in);
        if (dataSize > 0x2000 - 0x40) return Status::BadData;
        // The bytes are skipped, which keeps the reader in step with the record.
        for (uint32_t i = 0; i < dataSize; ++i) in.Skip(8);
        if (in.Overrun()) return Status::BadData;
    }
    pending_[pending_.size() - emptyCount] = filter;
    return Status::Ok;
}

// Puts a distance first among the last four, dropping the oldest. Codes 259 to 262 pick from this
// list.
void Rar3Unpacker::InsertOldDist(uint32_t distance) {
    oldDist_[3] = oldDist_[2];
    oldDist_[2] = oldDist_[1];
    oldDist_[1] = oldDist_[0];
    oldDist_[0] = distance;
}

// Copies byte by byte because source and target may overlap: distance 1 repeats the last byte
// `length` times, which a block copy would not do.
void Rar3Unpacker::CopyString(uint32_t length, uint32_t distance) {
    windowBytes_ += length;
    // May wrap below zero. The mask still finds the right place, as the window size divides 2^32:
    // position 2 less distance 5 lands on 0x3FFFFD.
    uint32_t src = unpPtr_ - distance;
    for (; length > 0; --length) {
        window_[unpPtr_] = window_[src & mask_];
        src++;
        unpPtr_ = (unpPtr_ + 1) & mask_;
    }
}

// Writes the window from `start` up to but not including `end`, in two pieces if it wraps. Equal
// positions mean an empty area, not a full window.
void Rar3Unpacker::WriteArea(UnpackOutput& out, uint32_t start, uint32_t end) {
    if (end < start) {
        out.Write(window_.data() + start, kWindowSize - start);
        out.Write(window_.data(), end);
    } else {
        out.Write(window_.data() + start, end - start);
    }
}

// Writes what has been decoded since wrPtr_, running queued filters on their blocks. With 100 to
// 500 pending and a block of 50 at 200, it writes 100 to 200 as is, then the filtered block, then
// 250 to 500.
Status Rar3Unpacker::WriteBuffer(UnpackOutput& out) {
    uint32_t writtenBorder = wrPtr_;
    uint32_t writeSize = (unpPtr_ - writtenBorder) & mask_;
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (!pending_[i]) continue;
        PendingFilter& filter = *pending_[i];
        // The block belongs to data after the wrap; this pass writes the older bytes, and the next
        // one may take the filter.
        if (filter.nextWindow) {
            filter.nextWindow = false;
            continue;
        }
        const uint32_t blockStart = filter.blockStart;
        const uint32_t blockLength = filter.blockLength;
        // The block starts outside the unwritten bytes, so its filter stays queued.
        if (((blockStart - writtenBorder) & mask_) >= writeSize) continue;
        if (writtenBorder != blockStart) {
            WriteArea(out, writtenBorder, blockStart);
            writtenBorder = blockStart;
            writeSize = (unpPtr_ - writtenBorder) & mask_;
        }
        if (blockLength > writeSize) {
            // The block is not complete yet: write up to it and wait.
            for (size_t j = i; j < pending_.size(); ++j)
                if (pending_[j]) pending_[j]->nextWindow = false;
            // Output resumes at the start of the block, and its filter is still queued for the
            // next call.
            wrPtr_ = writtenBorder;
            return Status::Ok;
        }
        if (blockLength > kRar3FilterMemory) return Status::BadData;
        if (filterMemory_.empty()) filterMemory_.assign(kRar3FilterMemory + 4, 0);
        const uint32_t blockEnd = (blockStart + blockLength) & mask_;
        // The block may wrap around the end of the window.
        const uint32_t first = std::min(blockLength, kWindowSize - blockStart);
        std::memcpy(filterMemory_.data(), window_.data() + blockStart, first);
        std::memcpy(filterMemory_.data() + first, window_.data(), blockLength - first);
        // `filter` refers into the slot that is emptied next, so the run needs its own copy.
        PendingFilter current = filter;
        pending_[i].reset();
        std::optional<FilteredSpan> span;
        for (;;) {
            // Set anew for each filter in a chain; Produced() does not move until the chain's
            // final result is written.
            current.registers[6] = uint32_t(out.Produced());  // position of the block in the file
            span = RunRar3Filter(programs_[current.program].type, current.registers, filterMemory_);
            if (!span) return programs_[current.program].type == Rar3Filter::Unknown ? Status::Unsupported
                                                                                      : Status::BadData;
            // Several filters on the same block run one after the other.
            if (i + 1 >= pending_.size() || !pending_[i + 1]) break;
            const PendingFilter& next = *pending_[i + 1];
            // A chained filter must start at the same place and expect exactly the size the
            // previous one produced.
            if (next.blockStart != blockStart || next.blockLength != span->size || next.nextWindow) break;
            // The next filter reads its input from the start of the memory, so the result is moved
            // there; the two areas may overlap.
            std::memmove(filterMemory_.data(), filterMemory_.data() + span->offset, span->size);
            current = next;
            pending_[++i].reset();
        }
        out.Write(filterMemory_.data() + span->offset, span->size);
        // Continues behind the original block, whatever size the filtered result has.
        writtenBorder = blockEnd;
        writeSize = (unpPtr_ - writtenBorder) & mask_;
    }
    WriteArea(out, writtenBorder, unpPtr_);
    wrPtr_ = unpPtr_;
    return Status::Ok;
}

// Decodes one member. A bad code or filter returns its error at once; the normal end, and input
// that runs out, leave the loop and flush the rest of the window.
Status Rar3Unpacker::Unpack(BitReader& in, UnpackOutput& out, bool solid) {
    ResetState(solid);
    Status status = Status::Ok;
    if (!solid || !tablesRead_) {
        status = ReadTables(in);
        if (status != Status::Ok) return status;
    }
    for (;;) {
        if (in.ReadFailed()) return Status::ReadError;
        // The input is used up: what was decoded is written and the size and
        // CRC checks of the caller decide.
        if (in.Overrun()) break;
        // Write when the window is about to wrap onto unwritten data, and
        // at least every megabyte so that the size limit is noticed early.
        const uint32_t unwritten = (unpPtr_ - wrPtr_) & mask_;
        // The first test measures the room ahead of unpPtr_ before it meets unwritten bytes. Equal
        // pointers mean that everything is written, so they are excluded.
        if ((((wrPtr_ - unpPtr_) & mask_) < 260 && wrPtr_ != unpPtr_) || unwritten >= kWriteInterval) {
            status = WriteBuffer(out);
            if (status != Status::Ok) return status;
            if (out.Failed()) return Status::WriteError;
            if (out.Exceeded()) return Status::Ok;
        }
        if (ppmBlock_) {
            if (!DecodePpm(in, status)) break;
            continue;
        }
        const uint32_t number = mainTable_.Decode(in);
        if (number < 256) {
            windowBytes_++;
            window_[unpPtr_] = uint8_t(number);
            unpPtr_ = (unpPtr_ + 1) & mask_;
            continue;
        }
        if (number >= 271) {
            const uint32_t slot = number - 271;
            if (slot >= 28) return Status::BadData;
            // Slot 27 with all five extra bits set gives 224 + 3 + 31 = 258, before the additions
            // for far distances below.
            uint32_t length = kLengthBase[slot] + 3u;
            if (kLengthBits[slot] > 0) length += in.Read(kLengthBits[slot]);
            const uint32_t distSlot = distTable_.Decode(in);
            if (distSlot >= 60) return Status::BadData;
            uint32_t distance = kDist.base[distSlot] + 1;
            const uint32_t bits = kDist.bits[distSlot];
            if (bits > 0) {
                // From slot 10 on there are at least four extra bits, and the lowest four come
                // from a Huffman code of their own.
                if (distSlot > 9) {
                    if (bits > 4) {
                        // Takes the upper bits - 4 bits. Slot 12 has base 64 and five bits: a high
                        // bit of 1 and a low code of 5 give 65 + 16 + 5 = 86.
                        distance += (in.Peek16() >> (20 - bits)) << 4;
                        in.Skip(bits - 4);
                    }
                    if (lowDistRepCount_ > 0) {
                        lowDistRepCount_--;
                        distance += prevLowDist_;
                    } else {
                        const uint32_t lowDist = lowDistTable_.Decode(in);
                        if (lowDist == 16) {
                            // Low code 16 reuses the previous low value here and for the next 15
                            // distances that need one.
                            lowDistRepCount_ = kLowDistRepeat - 1;
                            distance += prevLowDist_;
                        } else {
                            distance += lowDist;
                            prevLowDist_ = lowDist;
                        }
                    }
                } else {
                    distance += in.Read(bits);
                }
            }
            // Far matches are longer than coded: one byte more from 0x2000, two from 0x40000.
            if (distance >= 0x2000) {
                length++;
                if (distance >= 0x40000) length++;
            }
            InsertOldDist(distance);
            lastLength_ = length;
            CopyString(length, distance);
            continue;
        }
        if (number == 256) {
            if (!ReadEndOfBlock(in, status)) break;
            continue;
        }
        if (number == 257) {
            status = ReadFilter(in);
            if (status != Status::Ok) return status;
            continue;
        }
        if (number == 258) {
            // Repeats the last match in full. The length is zero until a first match has been
            // decoded, and then there is nothing to copy.
            if (lastLength_ != 0) CopyString(lastLength_, oldDist_[0]);
            continue;
        }
        if (number < 263) {
            const uint32_t index = number - 259;
            const uint32_t distance = oldDist_[index];
            // Moves the chosen distance to the front: picking index 2 from a, b, c, d leaves c, a,
            // b, d.
            for (uint32_t k = index; k > 0; --k) oldDist_[k] = oldDist_[k - 1];
            oldDist_[0] = distance;
            const uint32_t slot = repTable_.Decode(in);
            if (slot >= 28) return Status::BadData;
            uint32_t length = kLengthBase[slot] + 2u;
            if (kLengthBits[slot] > 0) length += in.Read(kLengthBits[slot]);
            lastLength_ = length;
            CopyString(length, distance);
            continue;
        }
        // 263..270: short distances with length 2.
        const uint32_t slot = number - 263;
        uint32_t distance = kShortBase[slot] + 1u;
        if (kShortBits[slot] > 0) distance += in.Read(kShortBits[slot]);
        InsertOldDist(distance);
        lastLength_ = 2;
        CopyString(2, distance);
    }
    // A failed table or filter read inside a block ends here without a flush; the other ways out
    // of the loop leave `status` Ok.
    if (status != Status::Ok) return status;
    const Status flushed = WriteBuffer(out);
    if (flushed != Status::Ok) return flushed;
    return out.Failed() ? Status::WriteError : Status::Ok;
}

}  // namespace rundak

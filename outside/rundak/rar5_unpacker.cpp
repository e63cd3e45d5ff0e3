/*
 * Decodes one RAR 5.0 member from a bit stream into a circular window and passes finished bytes to
 * the output. Unpack drives the work: it reads a block header and, where flagged, new Huffman
 * tables, then decodes symbols until the block ends and the next header follows. Literals and
 * matches advance unpPtr_, while wrPtr_ trails behind it as the border of what has been output.
 * Filters are queued when decoded and applied in WriteBuffer on a copy, because later matches must
 * still find the unfiltered bytes in the window.
 */
#include "outside/rundak/rar5_unpacker.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace rundak {
namespace {

// The largest slot, 43, gives 2 + (7 << 9) + 511 = 4097, and a far distance adds up to 3.
constexpr uint32_t kMaxMatch = 4100;            // longest match including the distance bonus
constexpr uint32_t kMaxFilterBlock = 0x400000;
constexpr size_t kMaxFilters = 8192;
// Equal to kMaxFilterBlock, so a filter block that starts at wrPtr_ is complete by the time this
// interval forces a write.
constexpr uint64_t kWriteInterval = 0x400000;

// Slots 0 to 7 stand for lengths 2 to 9 directly. From 8 on, four slots share each count of extra
// bits: slot 8 has one bit and covers 10 and 11, slot 12 has two and covers 18 to 21.
uint32_t SlotToLength(BitReader& in, uint32_t slot) {
    uint32_t bits, length = 2;
    if (slot < 8) {
        bits = 0;
        length += slot;
    } else {
        bits = slot / 4 - 1;
        length += (4 | (slot & 3)) << bits;
    }
    if (bits > 0) length += in.Read(bits);
    return length;
}

// Two bits give the number of bytes, 1 to 4, and the bytes follow with the lowest first.
uint32_t ReadFilterData(BitReader& in) {
    const uint32_t byteCount = in.Read(2) + 1;
    uint32_t data = 0;
    for (uint32_t i = 0; i < byteCount; ++i) data += in.Read(8) << (i * 8);
    return data;
}

}  // namespace

// The unused bits of the previous block's last byte are dropped first, since a header starts on a
// byte boundary. The size takes one to three bytes; a fourth is rejected.
Status Rar5Unpacker::ReadBlockHeader(BitReader& in) {
    in.AlignToByte();
    const uint32_t flags = in.Read(8);
    const uint32_t byteCount = ((flags >> 3) & 3) + 1;
    if (byteCount == 4) return Status::BadData;
    const uint32_t savedCheck = in.Read(8);
    uint32_t size = 0;
    for (uint32_t i = 0; i < byteCount; ++i) size += in.Read(8) << (i * 8);
    // Flags 0xC7 with size 0x10 need the check byte 0x5A ^ 0xC7 ^ 0x10 = 0x8D. They describe a
    // last block with tables whose final byte uses all 8 bits.
    const uint8_t check = uint8_t(0x5A ^ flags ^ size ^ (size >> 8) ^ (size >> 16));
    if (check != savedCheck || in.Overrun()) return Status::BadData;
    // Taken after the header has been read, so that start and size cover only the block's data,
    // tables included.
    block_.start = in.BytePosition();
    block_.size = size;
    block_.bitSize = (flags & 7) + 1;
    block_.last = (flags & 0x40) != 0;
    block_.tables = (flags & 0x80) != 0;
    return Status::Ok;
}

bool Rar5Unpacker::BlockFinished(const BitReader& in) const {
    // With size 0 this may wrap around, which does no harm because the next test returns before
    // the value is used.
    const uint64_t lastByte = block_.start + block_.size - 1;
    const uint64_t pos = in.BytePosition();
    if (block_.size == 0) return true;
    return pos > lastByte || (pos == lastByte && in.BitOffset() >= block_.bitSize);
}

// A block without the table flag goes on with the tables of an earlier block. The code lengths of
// all four tables come as one run-length coded sequence, so a run may cross from one table into
// the next.
Status Rar5Unpacker::ReadTables(BitReader& in) {
    if (!block_.tables) return Status::Ok;
    HuffmanTable lengthTable;
    ReadLengthCodes(in, lengthTable);
    uint8_t table[kTableSize];
    for (uint32_t i = 0; i < kTableSize;) {
        if (in.Overrun()) return Status::BadData;
        const uint32_t number = lengthTable.Decode(in);
        if (number < 16) {
            table[i++] = uint8_t(number);
        } else if (number < 18) {
            // 16 repeats the previous length 3 to 10 times and 17 repeats it 11 to 138 times; 18
            // and 19 do the same with zeros. A run that goes past the end of the table is cut
            // there.
            uint32_t count = number == 16 ? in.Read(3) + 3 : in.Read(7) + 11;
            // A repeat at the very start has no previous length to copy.
            if (i == 0) return Status::BadData;
            for (; count > 0 && i < kTableSize; --count, ++i) table[i] = table[i - 1];
        } else {
            uint32_t count = number == 18 ? in.Read(3) + 3 : in.Read(7) + 11;
            for (; count > 0 && i < kTableSize; --count) table[i++] = 0;
        }
    }
    if (in.Overrun()) return Status::BadData;
    mainTable_.Build(table, kMainCodes);
    distTable_.Build(table + kMainCodes, kDistCodes);
    lowDistTable_.Build(table + kMainCodes + kDistCodes, kLowDistCodes);
    repTable_.Build(table + kMainCodes + kDistCodes + kLowDistCodes, kRepCodes);
    tablesRead_ = true;
    return Status::Ok;
}

// Queues a filter without touching any data. The block start is read as a distance ahead of
// unpPtr_, because the filter code precedes the bytes it applies to.
Status Rar5Unpacker::ReadFilter(BitReader& in) {
    Filter filter;
    filter.blockStart = ReadFilterData(in);
    filter.blockLength = ReadFilterData(in);
    // An oversized block becomes an empty one, which WriteBuffer later drops without changing
    // data. The remaining fields must still be read to keep the bit stream in step.
    if (filter.blockLength > kMaxFilterBlock) filter.blockLength = 0;
    // A block that cannot fit the window with room to spare would never be
    // complete, and the writer would stall on it.
    if (filter.blockLength > window_.size() - 2 * kMaxMatch) return Status::BadData;
    const uint32_t type = in.Read(3);
    // Three bits can hold 4 to 7, which name no filter here. Done lies outside that range, so the
    // stream cannot produce it.
    if (type > uint32_t(FilterType::Arm)) return Status::BadData;
    filter.type = FilterType(type);
    if (filter.type == FilterType::Delta) filter.channels = in.Read(5) + 1;
    if (filters_.size() >= kMaxFilters) return Status::BadData;
    // A block start so far ahead that it lies in data not yet written (the
    // window wrapped) is processed after that older data.
    filter.nextWindow = wrPtr_ != unpPtr_ && ((wrPtr_ - unpPtr_) & mask_) <= filter.blockStart;
    // The nextWindow test above needs the relative start, so the change to a window position comes
    // after it. With a 0x20000 window, unpPtr_ 0x1F000 and wrPtr_ 0x1000, a start of 0x3000 lies
    // past the 0x2000 free bytes: nextWindow is set and the position becomes 0x2000, which still
    // holds older unwritten data.
    filter.blockStart = uint32_t((filter.blockStart + unpPtr_) & mask_);
    filters_.push_back(filter);
    return Status::Ok;
}

// Copies byte by byte because source and target may overlap: distance 1 repeats the last byte
// `length` times. The subtraction may wrap below zero, and the mask brings it back into the
// window.
void Rar5Unpacker::CopyString(uint32_t length, uint64_t distance) {
    uint64_t src = unpPtr_ - distance;
    for (; length > 0; --length) {
        window_[unpPtr_] = window_[src & mask_];
        src++;
        unpPtr_ = (unpPtr_ + 1) & mask_;
    }
}

// The range is half open and wraps when end is below start. Equal positions mean an empty range,
// not a full window.
void Rar5Unpacker::WriteArea(UnpackOutput& out, uint64_t start, uint64_t end) {
    if (end < start) {
        out.Write(window_.data() + start, size_t(window_.size() - start));
        out.Write(window_.data(), size_t(end));
    } else {
        out.Write(window_.data() + start, size_t(end - start));
    }
}

// Works in place on filterData_, which holds just this block. fileOffset is the output position of
// its first byte, needed by the branch filters to turn absolute targets back into relative ones.
void Rar5Unpacker::ApplyFilter(Filter& filter, uint64_t fileOffset) {
    uint8_t* data = filterData_.data();
    const uint32_t size = filter.blockLength;
    switch (filter.type) {
    case FilterType::E8:
    case FilterType::E8E9: {
        constexpr uint32_t kFileSize = 0x1000000;
        const uint8_t second = filter.type == FilterType::E8E9 ? 0xE9 : 0xE8;
        // The bound leaves room for the opcode and its four address bytes, so an opcode nearer the
        // end stays as it is.
        for (uint32_t pos = 0; pos + 4 < size;) {
            const uint8_t byte = data[pos++];
            if (byte != 0xE8 && byte != second) continue;
            // pos is already past the opcode here. At offset 0x1000, a stored address of 0x1500
            // becomes 0x500.
            const uint32_t offset = uint32_t((pos + fileOffset) % kFileSize);
            uint8_t* p = data + pos;
            const uint32_t address = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                     (uint32_t(p[3]) << 24);
            uint32_t value = address;
            bool change = false;
            // Negative addresses are changed only if adding the offset makes them non-negative,
            // and others only if they are below kFileSize. The rest were not call targets in this
            // scheme and stay untouched.
            if (address & 0x80000000u) {
                if (((address + offset) & 0x80000000u) == 0) {
                    value = address + kFileSize;
                    change = true;
                }
            } else if ((address - kFileSize) & 0x80000000u) {
                value = address - offset;
                change = true;
            }
            if (change) {
                p[0] = uint8_t(value);
                p[1] = uint8_t(value >> 8);
                p[2] = uint8_t(value >> 16);
                p[3] = uint8_t(value >> 24);
            }
            // The address bytes are skipped even when unchanged, so that an 0xE8 among them is not
            // taken for an opcode.
            pos += 4;
        }
        break;
    }
    case FilterType::Arm:
        for (uint32_t pos = 0; pos + 3 < size; pos += 4) {
            uint8_t* d = data + pos;
            if (d[3] != 0xEB) continue;  // BL with the "always" condition
            uint32_t offset = d[0] + uint32_t(d[1]) * 0x100 + uint32_t(d[2]) * 0x10000;
            // ARM branches count in words of 4 bytes: at position 0x100 a stored 0x50 becomes 0x50
            // - 0x40 = 0x10. Only the low 24 bits are stored back.
            offset -= uint32_t((fileOffset + pos) / 4);
            d[0] = uint8_t(offset);
            d[1] = uint8_t(offset >> 8);
            d[2] = uint8_t(offset >> 16);
        }
        break;
    case FilterType::Delta: {
        // The channels lie one after the other in the input but interleaved in the output, so a
        // second buffer is needed. With two channels, 1 2 3 4 becomes 255 253 253 249: channel 0
        // yields 255 and 253, channel 1 yields 253 and 249.
        filterOut_.resize(size);
        uint32_t src = 0;
        for (uint32_t channel = 0; channel < filter.channels; ++channel) {
            uint8_t prev = 0;
            for (uint32_t dest = channel; dest < size; dest += filter.channels)
                filterOut_[dest] = prev = uint8_t(prev - data[src++]);
        }
        std::memcpy(data, filterOut_.data(), size);
        break;
    }
    case FilterType::Done:
        break;
    }
}

// Writes from wrPtr_ towards unpPtr_, passing plain stretches straight through and filtered blocks
// through ApplyFilter. It may stop early at a block that is still incomplete, so wrPtr_ need not
// reach unpPtr_.
void Rar5Unpacker::WriteBuffer(UnpackOutput& out) {
    uint64_t writtenBorder = wrPtr_;
    const uint64_t fullWriteSize = (unpPtr_ - writtenBorder) & mask_;
    uint64_t writeSizeLeft = fullWriteSize;
    bool allDone = true;
    for (Filter& filter : filters_) {
        if (filter.type == FilterType::Done) continue;
        if (filter.nextWindow) {
            // The filter only becomes eligible here; this pass writes the older data at its
            // position, and a later pass applies it.
            if (((filter.blockStart - wrPtr_) & mask_) <= fullWriteSize) filter.nextWindow = false;
            continue;
        }
        const uint64_t blockStart = filter.blockStart;
        const uint32_t blockLength = filter.blockLength;
        // The block starts at or beyond the decoded data, so the filter stays queued.
        if (((blockStart - writtenBorder) & mask_) >= writeSizeLeft) continue;
        if (writtenBorder != blockStart) {
            WriteArea(out, writtenBorder, blockStart);
            writtenBorder = blockStart;
            writeSizeLeft = (unpPtr_ - writtenBorder) & mask_;
        }
        if (blockLength > writeSizeLeft) {
            allDone = false;  // the block is not complete yet
            break;
        }
        if (blockLength > 0) {
            const uint64_t blockEnd = (blockStart + blockLength) & mask_;
            filterData_.resize(blockLength);
            // The block may wrap around the end of the window.
            const size_t first = size_t(std::min<uint64_t>(blockLength, window_.size() - blockStart));
            std::memcpy(filterData_.data(), window_.data() + blockStart, first);
            std::memcpy(filterData_.data() + first, window_.data(), blockLength - first);
            // Everything before the block has been written by now, so Produced() is the block's
            // own output position.
            ApplyFilter(filter, out.Produced());
            out.Write(filterData_.data(), blockLength);
            writtenBorder = blockEnd;
            writeSizeLeft = (unpPtr_ - writtenBorder) & mask_;
        }
        filter.type = FilterType::Done;
    }
    filters_.erase(std::remove_if(filters_.begin(), filters_.end(),
                                  [](const Filter& f) { return f.type == FilterType::Done; }),
                   filters_.end());
    if (allDone) {
        WriteArea(out, writtenBorder, unpPtr_);
        wrPtr_ = unpPtr_;
    } else {
        // Output resumes at the start of the incomplete block, whose filter is still queued.
        wrPtr_ = writtenBorder;
    }
}

// Without a kept window, the distances, last length and tables start afresh too. A solid member
// may use a larger window left by an earlier one, and mask_ then keeps that larger size.
Status Rar5Unpacker::Unpack(BitReader& in, UnpackOutput& out, uint64_t windowSize, bool solid) {
    if (windowSize < 0x20000 || (windowSize & (windowSize - 1)) != 0 || windowSize > kMaxDictionary)
        return Status::Unsupported;
    const bool keep = solid && !window_.empty() && window_.size() >= windowSize;
    if (!keep) {
        try {
            window_.assign(size_t(windowSize), 0);
        } catch (const std::bad_alloc&) {
            // An empty window makes the next call allocate again, even for a solid member.
            window_.clear();
            return Status::Unsupported;
        }
        mask_ = windowSize - 1;
        unpPtr_ = wrPtr_ = 0;
        std::memset(oldDist_, 0, sizeof(oldDist_));
        lastLength_ = 0;
        tablesRead_ = false;
    }
    filters_.clear();
    block_ = BlockHeader{};

    Status status = ReadBlockHeader(in);
    if (status == Status::Ok) status = ReadTables(in);
    if (status != Status::Ok) return status;
    // The first block may omit tables only when a solid member inherits them.
    if (!tablesRead_) return Status::BadData;

    for (;;) {
        if (in.ReadFailed()) return Status::ReadError;
        if (in.Overrun()) break;
        bool fileDone = false;
        // A block may hold nothing but tables: then the next header follows at once.
        while (BlockFinished(in)) {
            if (block_.last) {
                fileDone = true;
                break;
            }
            status = ReadBlockHeader(in);
            if (status == Status::Ok) status = ReadTables(in);
            if (status != Status::Ok) return status;
            if (in.Overrun()) break;
        }
        if (fileDone || in.Overrun()) break;
        // Write when the window is about to wrap onto unwritten data, and
        // at least every 4 MB so that the size limit is noticed early.
        const uint64_t unwritten = (unpPtr_ - wrPtr_) & mask_;
        // Free space is tested before each symbol, and one symbol adds at most kMaxMatch bytes.
        // For a 0x20000 window, a filter block is limited to 122872 bytes, while this test fires
        // with more than 126968 unwritten, so a block starting at wrPtr_ is complete by then.
        // Equal pointers mean nothing is pending, not a full window.
        if ((((wrPtr_ - unpPtr_) & mask_) < kMaxMatch + 4 && wrPtr_ != unpPtr_) || unwritten >= kWriteInterval) {
            WriteBuffer(out);
            if (out.Failed()) return Status::WriteError;
            if (out.Exceeded()) return Status::Ok;
        }
        // Symbols below 256 are literals, 256 announces a filter, 257 repeats the last match, 258
        // to 261 reuse a recent distance, and 262 upwards start a match with a new distance.
        const uint32_t mainSlot = mainTable_.Decode(in);
        if (mainSlot < 256) {
            window_[unpPtr_] = uint8_t(mainSlot);
            unpPtr_ = (unpPtr_ + 1) & mask_;
            continue;
        }
        if (mainSlot >= 262) {
            uint32_t length = SlotToLength(in, mainSlot - 262);
            const uint32_t distSlot = distTable_.Decode(in);
            uint32_t bits;
            uint64_t distance = 1;
            if (distSlot < 4) {
                bits = 0;
                distance += distSlot;
            } else {
                bits = distSlot / 2 - 1;
                distance += uint64_t(2 | (distSlot & 1)) << bits;
            }
            if (bits > 0) {
                // From four extra bits on, the lowest four come from their own Huffman table and
                // only those above are plain bits. Slot 12 has 5 bits and base 65: one plain bit
                // counts 16 and the table adds 0 to 15, giving 65 to 96.
                if (bits >= 4) {
                    if (bits > 4) {
                        distance += uint64_t(in.Peek32() >> (36 - bits)) << 4;
                        in.Skip(bits - 4);
                    }
                    distance += lowDistTable_.Decode(in);
                } else {
                    distance += in.Read(bits);
                }
            }
            // Only new distances lengthen the match; reused ones below take the length as decoded.
            if (distance > 0x100) {
                length++;
                if (distance > 0x2000) {
                    length++;
                    if (distance > 0x40000) length++;
                }
            }
            oldDist_[3] = oldDist_[2];
            oldDist_[2] = oldDist_[1];
            oldDist_[1] = oldDist_[0];
            oldDist_[0] = distance;
            lastLength_ = length;
            CopyString(length, distance);
            continue;
        }
        if (mainSlot == 256) {
            status = ReadFilter(in);
            if (status != Status::Ok) return status;
            continue;
        }
        if (mainSlot == 257) {
            // Nothing is copied before the first match, and the order of the recent distances
            // stays the same.
            if (lastLength_ != 0) CopyString(lastLength_, oldDist_[0]);
            continue;
        }
        // 258..261: one of the last four distances.
        const uint32_t index = mainSlot - 258;
        const uint64_t distance = oldDist_[index];
        // The chosen distance moves to the front: index 2 turns A B C D into C A B D.
        for (uint32_t k = index; k > 0; --k) oldDist_[k] = oldDist_[k - 1];
        oldDist_[0] = distance;
        const uint32_t length = SlotToLength(in, repTable_.Decode(in));
        lastLength_ = length;
        CopyString(length, distance);
    }
    WriteBuffer(out);
    return out.Failed() ? Status::WriteError : Status::Ok;
}

}  // namespace rundak

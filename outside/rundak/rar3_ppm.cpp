/*
 * Decodes RAR 3's PPM-compressed data with a context model and a range coder. Contexts, symbol
 * states and raw text live in one byte vector and refer to each other by offset, with 0 meaning
 * none. Init must succeed before DecodeChar, which looks for the symbol in minContext_, escapes to
 * shorter suffix contexts until foundState_ is set, and then lets FinishSymbol update the model.
 * When the allocator runs dry during an update, the model is rebuilt from scratch. Once broken_ is
 * set, DecodeChar returns -1.
 */
#include "outside/rundak/rar3_ppm.h"

#include <cstring>
#include <new>

namespace rundak {
namespace {

constexpr uint32_t kUnit = 12;
constexpr uint32_t kIndexes = 38;
constexpr uint32_t kMaxOrder = 64;
constexpr uint32_t kIntBits = 7, kPeriodBits = 7;
constexpr uint32_t kInterval = 1 << kIntBits, kMaxFreq = 124;

const uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};
const uint16_t kInitBinEsc[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051};

// Adds 32 before dividing by 128, so a remainder of 96 or more rounds up: 1000 gives 8.
uint32_t Mean(uint32_t summ) { return (summ + (1 << (kPeriodBits - 2))) >> kPeriodBits; }

}  // namespace

uint16_t Rar3Ppm::U16(uint32_t at) const {
    if (uint64_t(at) + 2 > heap_.size()) return Broken();
    return uint16_t(heap_[at] | (heap_[at + 1] << 8));
}

uint32_t Rar3Ppm::U32(uint32_t at) const {
    if (uint64_t(at) + 4 > heap_.size()) return Broken();
    uint32_t v;
    // Copies bytes because a successor, two bytes into a state, may not be aligned.
    std::memcpy(&v, heap_.data() + at, 4);
    return v;
}

void Rar3Ppm::Set8(uint32_t at, uint8_t v) {
    if (at >= heap_.size()) {
        Broken();
        return;
    }
    heap_[at] = v;
}

void Rar3Ppm::Set16(uint32_t at, uint16_t v) {
    if (uint64_t(at) + 2 > heap_.size()) {
        Broken();
        return;
    }
    heap_[at] = uint8_t(v);
    heap_[at + 1] = uint8_t(v >> 8);
}

void Rar3Ppm::Set32(uint32_t at, uint32_t v) {
    if (uint64_t(at) + 4 > heap_.size()) {
        Broken();
        return;
    }
    std::memcpy(heap_.data() + at, &v, 4);
}

// ---- Sub-allocator: blocks of 1..128 units in 38 size classes. ----

void Rar3Ppm::InitSubAllocator() {
    // About seven eighths of the heap hold units and the rest, at the bottom, holds raw text. For
    // 1 MB that is 917448 bytes of units and 131128 of text. Text grows upwards; the gap of unused
    // units is consumed from both ends, contexts from the top and state blocks from the bottom.
    std::memset(freeList_, 0, sizeof(freeList_));
    text_ = heapStart_;
    const uint32_t size2 = kUnit * (size_ / 8 / kUnit * 7);
    const uint32_t size1 = size_ - size2;
    loUnit_ = unitsStart_ = fakeUnitsStart_ = heapStart_ + size1;
    hiUnit_ = loUnit_ + size2;
    // Class sizes run 1 to 4, then 6 to 12 by 2, 15 to 24 by 3 and 28 to 128 by 4.
    uint32_t i = 0, k = 1;
    for (; i < 4; i++, k += 1) indexToUnits_[i] = uint8_t(k);
    for (k++; i < 8; i++, k += 2) indexToUnits_[i] = uint8_t(k);
    for (k++; i < 12; i++, k += 3) indexToUnits_[i] = uint8_t(k);
    for (k++; i < kIndexes; i++, k += 4) indexToUnits_[i] = uint8_t(k);
    glueCount_ = 0;
    // Maps a unit count less one to the smallest class that holds it: 5 units go to the class of
    // 6.
    for (i = 0, k = 0; k < 128; k++) {
        i += (indexToUnits_[i] < k + 1);
        unitsToIndex_[k] = uint8_t(i);
    }
}

void Rar3Ppm::InsertNode(uint32_t p, uint32_t index) {
    // The link overwrites the block's first four bytes, so its contents must be copied out before
    // it is freed.
    Set32(p, freeList_[index]);
    freeList_[index] = p;
}

uint32_t Rar3Ppm::RemoveNode(uint32_t index) {
    const uint32_t p = freeList_[index];
    freeList_[index] = U32(p);
    return p;
}

void Rar3Ppm::SplitBlock(uint32_t p, uint32_t oldIndex, uint32_t newIndex) {
    // Keeps the front of the block and frees the tail. Cutting 28 units down to 15 leaves 13,
    // which is no class size, so it is freed as 12 and 1.
    uint32_t diff = indexToUnits_[oldIndex] - indexToUnits_[newIndex];
    p += indexToUnits_[newIndex] * kUnit;
    uint32_t i = unitsToIndex_[diff - 1];
    if (indexToUnits_[i] != diff) {
        InsertNode(p, --i);
        const uint32_t units = indexToUnits_[i];
        p += units * kUnit;
        diff -= units;
    }
    InsertNode(p, unitsToIndex_[diff - 1]);
}

// Merges neighbouring free blocks. A free block is marked by stamp 0xFFFF
// in its first two bytes, its size in units in the next two, and it sits in
// a doubly linked list (next at +4, previous at +8) rooted in the heap's
// spare unit past the end.
void Rar3Ppm::GlueFreeBlocks() {
    const uint32_t head = heapEnd_;  // the spare unit
    Set32(head + 4, head);
    Set32(head + 8, head);
    // This zero and the next keep old bytes at the gap or the list head from passing for the stamp
    // and being merged.
    if (loUnit_ != hiUnit_) Set16(loUnit_, 0);
    Set16(head, 0);
    for (uint32_t i = 0; i < kIndexes; i++) {
        while (freeList_[i] != 0 && !broken_) {
            const uint32_t p = RemoveNode(i);
            // Insert after the head.
            const uint32_t next = U32(head + 4);
            Set32(p + 4, next);
            Set32(p + 8, head);
            Set32(next + 8, p);
            Set32(head + 4, p);
            Set16(p, 0xFFFF);
            Set16(p + 2, indexToUnits_[i]);
        }
    }
    for (uint32_t p = U32(head + 4); p != head && !broken_; p = U32(p + 4)) {
        for (;;) {
            const uint32_t p1 = p + U16(p + 2) * kUnit;
            // The sum must fit the 16-bit size field. A context in use starts with its state
            // count, at most 256, so it is not mistaken for a free block.
            if (broken_ || U16(p1) != 0xFFFF || U16(p + 2) + U16(p1 + 2) >= 0x10000) break;
            // Unlink p1 and add it to p.
            const uint32_t next = U32(p1 + 4), prev = U32(p1 + 8);
            Set32(prev + 4, next);
            Set32(next + 8, prev);
            Set16(p + 2, uint16_t(U16(p + 2) + U16(p1 + 2)));
        }
    }
    for (uint32_t p = U32(head + 4); p != head && !broken_; p = U32(head + 4)) {
        // Unlink p.
        const uint32_t next = U32(p + 4), prev = U32(p + 8);
        Set32(prev + 4, next);
        Set32(next + 8, prev);
        uint32_t size = U16(p + 2);
        for (; size > 128; size -= 128, p += 128 * kUnit) InsertNode(p, kIndexes - 1);
        if (size == 0) continue;
        uint32_t i = unitsToIndex_[size - 1];
        if (indexToUnits_[i] != size) {
            // 13 units become 12 plus k = 1; index k - 1 fits because the first four classes hold
            // 1 to 4 units.
            const uint32_t k = size - indexToUnits_[--i];
            InsertNode(p + (size - k) * kUnit, k - 1);
        }
        InsertNode(p, i);
    }
}

// Last resort: merge free blocks, then split a larger one, then take from the gap between text and
// units. glueCount_ spaces out the merges and drops only when no larger block was found. Returns 0
// when nothing fits.
uint32_t Rar3Ppm::AllocUnitsRare(uint32_t index) {
    if (glueCount_ == 0) {
        glueCount_ = 255;
        GlueFreeBlocks();
        if (freeList_[index] != 0) return RemoveNode(index);
    }
    uint32_t i = index;
    do {
        if (++i == kIndexes) {
            glueCount_--;
            const uint32_t bytes = indexToUnits_[index] * kUnit;
            if (fakeUnitsStart_ - text_ > bytes) {
                fakeUnitsStart_ -= bytes;
                unitsStart_ -= bytes;
                return unitsStart_;
            }
            return 0;
        }
    } while (freeList_[i] == 0);
    const uint32_t p = RemoveNode(i);
    SplitBlock(p, i, index);
    return p;
}

// Takes 1 to 128 units, trying the free list, then the low end of the units gap, then the rare
// path.
uint32_t Rar3Ppm::AllocUnits(uint32_t units) {
    const uint32_t index = unitsToIndex_[units - 1];
    if (freeList_[index] != 0) return RemoveNode(index);
    const uint32_t bytes = indexToUnits_[index] * kUnit;
    if (hiUnit_ - loUnit_ >= bytes) {
        const uint32_t p = loUnit_;
        loUnit_ += bytes;
        return p;
    }
    return AllocUnitsRare(index);
}

uint32_t Rar3Ppm::AllocContext() {
    if (hiUnit_ != loUnit_) return hiUnit_ -= kUnit;
    if (freeList_[0] != 0) return RemoveNode(0);
    return AllocUnitsRare(0);
}

uint32_t Rar3Ppm::ExpandUnits(uint32_t old, uint32_t oldUnits) {
    const uint32_t i0 = unitsToIndex_[oldUnits - 1], i1 = unitsToIndex_[oldUnits];
    // Growing from 5 to 6 units needs no move, since both use the class of 6.
    if (i0 == i1) return old;
    const uint32_t p = AllocUnits(oldUnits + 1);
    // On failure the old block stays valid and 0 tells the caller to restart.
    if (p != 0) {
        for (uint32_t b = 0; b < oldUnits * kUnit; ++b) Set8(p + b, U8(old + b));
        InsertNode(old, i0);
    }
    return p;
}

// Needs no fresh memory: it moves to a free block of the right class or, lacking one, cuts the old
// block in place. The returned offset may differ from old.
uint32_t Rar3Ppm::ShrinkUnits(uint32_t old, uint32_t oldUnits, uint32_t newUnits) {
    const uint32_t i0 = unitsToIndex_[oldUnits - 1], i1 = unitsToIndex_[newUnits - 1];
    if (i0 == i1) return old;
    if (freeList_[i1] != 0) {
        const uint32_t p = RemoveNode(i1);
        for (uint32_t b = 0; b < newUnits * kUnit; ++b) Set8(p + b, U8(old + b));
        InsertNode(old, i0);
        return p;
    }
    SplitBlock(old, i0, i1);
    return old;
}

// ---- Model. ----

void Rar3Ppm::RestartModel() {
    // Leaves one order-0 context with all 256 byte values at frequency 1. The total of 257 keeps
    // one count for the escape.
    std::memset(charMask_, 0, sizeof(charMask_));
    InitSubAllocator();
    initRl_ = -int32_t(maxOrder_ < 12 ? maxOrder_ : 12) - 1;
    minContext_ = maxContext_ = AllocContext();
    Set32(minContext_ + 8, 0);
    orderFall_ = maxOrder_;
    Set16(minContext_, 256);
    Set16(minContext_ + 2, 257);
    foundState_ = AllocUnits(256 / 2);
    Set32(minContext_ + 4, foundState_);
    runLength_ = initRl_;
    prevSuccess_ = 0;
    for (uint32_t i = 0; i < 256; i++) PutState(foundState_ + i * 6, {uint8_t(i), 1, 0});
    // Rows stand for frequency i + 1, and the eight start values repeat across the 64 columns. The
    // divisor grows with i, so frequent symbols start with a smaller escape chance.
    for (uint32_t i = 0; i < 128; i++)
        for (uint32_t k = 0; k < 8; k++)
            for (uint32_t m = 0; m < 64; m += 8) binSumm_[i][k + m] = uint16_t(kBinScale - kInitBinEsc[k] / (i + 2));
    for (uint32_t i = 0; i < 25; i++)
        for (uint32_t k = 0; k < 16; k++) {
            see_[i][k].shift = kPeriodBits - 4;
            see_[i][k].summ = uint16_t((5 * i + 10) << see_[i][k].shift);
            see_[i][k].count = 4;
        }
}

// The order must be set before RestartModel, which derives initRl_ and orderFall_ from it.
// escCount_ starts at 1 because a cleared charMask_ entry of 0 must not count as masked.
void Rar3Ppm::StartModel(uint32_t maxOrder) {
    escCount_ = 1;
    maxOrder_ = maxOrder;
    RestartModel();
    ns2BsIndex_[0] = 2 * 0;
    ns2BsIndex_[1] = 2 * 1;
    std::memset(ns2BsIndex_ + 2, 2 * 2, 9);
    std::memset(ns2BsIndex_ + 11, 2 * 3, 256 - 11);
    uint32_t i = 0;
    for (; i < 3; i++) ns2Index_[i] = uint8_t(i);
    // After 0, 1, 2 come runs of growing length: one 3, two 4s, three 5s, up to 24, the last row
    // of see_.
    for (uint32_t m = i, k = 1, step = 1; i < 256; i++) {
        ns2Index_[i] = uint8_t(m);
        if (!--k) {
            k = ++step;
            m++;
        }
    }
    std::memset(hb2Flag_, 0, 0x40);
    std::memset(hb2Flag_ + 0x40, 0x08, 0x100 - 0x40);
    dummySee_.shift = kPeriodBits;
    dummySee_.summ = 0;
    dummySee_.count = 64;
}

// Builds contexts that so far exist only as a text position. It walks the suffixes and collects
// states of the found symbol that still point to upBranch, stopping at one with another successor,
// then gives each a one-state child. skip leaves out foundState_; p1 is the state the caller
// already found in the first suffix, or 0. Returns the longest context built, or 0 on failure.
uint32_t Rar3Ppm::CreateSuccessors(bool skip, uint32_t p1) {
    uint32_t pc = minContext_;
    const uint32_t upBranch = GetState(foundState_).successor;
    const uint8_t symbol = U8(foundState_);
    uint32_t ps[kMaxOrder];
    uint32_t count = 0;
    uint32_t p = 0;
    bool haveEntry = false;
    if (!skip) {
        ps[count++] = foundState_;
        if (Suffix(pc) == 0) goto noLoop;
    }
    if (p1 != 0) {
        p = p1;
        pc = Suffix(pc);
        haveEntry = true;
    }
    do {
        if (!haveEntry) {
            pc = Suffix(pc);
            if (NumStats(pc) != 1) {
                p = Stats(pc);
                for (uint32_t n = NumStats(pc); U8(p) != symbol; p += 6)
                    if (--n == 0 || broken_) return 0;
            } else {
                p = OneState(pc);
            }
        }
        haveEntry = false;
        if (U32(p + 2) != upBranch) {
            pc = U32(p + 2);
            break;
        }
        if (count >= kMaxOrder) return 0;
        ps[count++] = p;
    } while (Suffix(pc) != 0 && !broken_);
noLoop:
    if (count == 0) return pc;
    State up;
    // The child predicts the text byte at upBranch, and its successor is the position after that.
    up.symbol = U8(upBranch);
    up.successor = upBranch + 1;
    if (NumStats(pc) != 1) {
        // An offset up to text_ is raw text, not a context.
        if (pc <= text_) return 0;
        p = Stats(pc);
        for (uint32_t n = NumStats(pc); U8(p) != up.symbol; p += 6)
            if (--n == 0 || broken_) return 0;
        // Guesses the child's frequency from the parent's share. With cf 3 and s0 4 the quotient
        // is 17 / 8 = 2, so the frequency is 3.
        const uint32_t cf = U8(p + 1) - 1u;
        const uint32_t s0 = SummFreq(pc) - NumStats(pc) - cf;
        up.freq = uint8_t(1 + ((2 * cf <= s0) ? (5 * cf > s0) : ((2 * cf + 3 * s0 - 1) / (s0 == 0 ? 1 : 2 * s0))));
    } else {
        up.freq = U8(OneState(pc) + 1);
    }
    do {
        // Runs from the shortest context to the longest, because each child needs its suffix to
        // exist.
        const uint32_t child = AllocContext();
        if (child == 0) return 0;
        Set16(child, 1);
        PutState(OneState(child), up);
        Set32(child + 8, pc);
        Set32(ps[--count] + 2, child);
        pc = child;
    } while (count != 0);
    return pc;
}

// Works in three steps: raise the symbol's count in the suffix context, settle the successor, then
// add the symbol to the contexts from maxContext_ down to, but not including, minContext_. A
// failed allocation leads to the restart at the end.
void Rar3Ppm::UpdateModel() {
    const State fs = GetState(foundState_);
    uint32_t p = 0;
    uint32_t pc = Suffix(minContext_);
    if (fs.freq < kMaxFreq / 4 && pc != 0) {
        if (NumStats(pc) != 1) {
            p = Stats(pc);
            if (U8(p) != fs.symbol) {
                uint32_t n = NumStats(pc);
                do {
                    p += 6;
                    if (--n == 0 || broken_) {
                        // A symbol of a context must also be in its suffix; if not, the model is
                        // corrupt.
                        broken_ = true;
                        return;
                    }
                } while (U8(p) != fs.symbol);
                if (U8(p + 1) >= U8(p - 6 + 1)) {
                    SwapStates(p, p - 6);
                    p -= 6;
                }
            }
            if (U8(p + 1) < kMaxFreq - 9) {
                Set8(p + 1, uint8_t(U8(p + 1) + 2));
                Set16(pc + 2, uint16_t(SummFreq(pc) + 2));
            }
        } else {
            p = OneState(pc);
            if (U8(p + 1) < 32) Set8(p + 1, uint8_t(U8(p + 1) + 1));
        }
    }
    bool restart = false;
    uint32_t fsSuccessor = fs.successor;
    if (orderFall_ == 0) {
        minContext_ = maxContext_ = CreateSuccessors(true, p);
        Set32(foundState_ + 2, minContext_);
        if (minContext_ == 0) restart = true;
        if (!restart) return;
    }
    uint32_t successor = 0;
    if (!restart) {
        // A position in the text serves as a cheap successor until the context is really needed.
        Set8(text_++, fs.symbol);
        successor = text_;
        if (text_ >= fakeUnitsStart_) restart = true;
    }
    if (!restart) {
        if (fsSuccessor != 0) {
            if (fsSuccessor <= text_) {
                fsSuccessor = CreateSuccessors(false, p);
                if (fsSuccessor == 0) restart = true;
            }
            if (!restart && --orderFall_ == 0) {
                // Once orderFall_ is 0, new states link straight to the context, and the text byte
                // just stored is taken back if maxContext_ and minContext_ differ.
                successor = fsSuccessor;
                text_ -= (maxContext_ != minContext_);
            }
        } else {
            Set32(foundState_ + 2, successor);
            fsSuccessor = minContext_;
        }
    }
    if (!restart) {
        const uint32_t ns = NumStats(minContext_);
        const uint32_t s0 = SummFreq(minContext_) - ns - (fs.freq - 1u);
        for (pc = maxContext_; pc != minContext_ && !broken_; pc = Suffix(pc)) {
            uint32_t ns1 = NumStats(pc);
            if (ns1 != 1) {
                // Two states share a unit, so an even count means the block is full: 4 states fill
                // 2 units and a fifth needs a third.
                if ((ns1 & 1) == 0) {
                    const uint32_t stats = ExpandUnits(Stats(pc), ns1 >> 1);
                    if (stats == 0) {
                        restart = true;
                        break;
                    }
                    Set32(pc + 4, stats);
                }
                const uint32_t summ = SummFreq(pc);
                Set16(pc + 2, uint16_t(summ + (2 * ns1 < ns) + 2 * ((4 * ns1 <= ns) & (summ <= 8 * ns1))));
            } else {
                // A lone state lives inside its context and must move to a block before a second
                // can join it.
                const uint32_t s = AllocUnits(1);
                if (s == 0) {
                    restart = true;
                    break;
                }
                State one = GetState(OneState(pc));
                if (one.freq < kMaxFreq / 4 - 1) one.freq = uint8_t(one.freq + one.freq);
                else one.freq = kMaxFreq - 4;
                PutState(s, one);
                Set32(pc + 4, s);
                Set16(pc + 2, uint16_t(one.freq + initEsc_ + (ns > 3)));
            }
            // Derives a start count of 1 to 7 from the symbol's weight in minContext_. With
            // frequency 2, total 10 and s0 14, cf is 64 and sf 24, so the count is 2 and the total
            // grows by 3.
            uint32_t cf = 2 * fs.freq * (SummFreq(pc) + 6);
            const uint32_t sf = s0 + SummFreq(pc);
            if (cf < 6 * sf) {
                cf = 1 + (cf > sf) + (cf >= 4 * sf);
                Set16(pc + 2, uint16_t(SummFreq(pc) + 3));
            } else {
                cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
                Set16(pc + 2, uint16_t(SummFreq(pc) + cf));
            }
            PutState(Stats(pc) + ns1 * 6, {fs.symbol, uint8_t(cf), successor});
            Set16(pc, uint16_t(++ns1));
        }
        if (!restart) {
            maxContext_ = minContext_ = fsSuccessor;
            return;
        }
    }
    RestartModel();
    // Tells FinishSymbol to clear charMask_ and set the count to 1 again.
    escCount_ = 0;
}

// Halves a context's counts once one passes kMaxFreq, keeping states sorted by falling count. The
// found state goes to the front first, and foundState_ is set again at the end because its block
// may have moved.
void Rar3Ppm::Rescale(uint32_t c) {
    const uint32_t oldNs = NumStats(c);
    uint32_t i = oldNs - 1;
    const uint32_t stats = Stats(c);
    uint32_t p = foundState_;
    for (; p != stats && !broken_; p -= 6) SwapStates(p, p - 6);
    Set8(stats + 1, uint8_t(U8(stats + 1) + 4));
    Set16(c + 2, uint16_t(SummFreq(c) + 4));
    uint32_t escFreq = SummFreq(c) - U8(p + 1);
    // With 1 added before halving, a count of 1 stays 1; when orderFall_ is 0 it drops to 0 and
    // the state is removed below.
    const uint32_t adder = orderFall_ != 0;
    uint32_t summ = (U8(p + 1) + adder) >> 1;
    Set8(p + 1, uint8_t(summ));
    do {
        p += 6;
        escFreq -= U8(p + 1);
        const uint32_t f = (U8(p + 1) + adder) >> 1;
        Set8(p + 1, uint8_t(f));
        summ += f;
        if (U8(p + 1) > U8(p - 6 + 1)) {
            const State tmp = GetState(p);
            uint32_t p1 = p;
            do {
                PutState(p1, GetState(p1 - 6));
                p1 -= 6;
            } while (p1 != stats && tmp.freq > U8(p1 - 6 + 1) && !broken_);
            PutState(p1, tmp);
        }
    } while (--i && !broken_);
    if (U8(p + 1) == 0) {
        i = 0;
        do {
            i++;
            p -= 6;
        } while (U8(p + 1) == 0 && p > stats && !broken_);
        escFreq += i;
        const uint32_t ns = oldNs - i;
        Set16(c, uint16_t(ns));
        if (ns == 1) {
            // Copied before InsertNode reuses the block. The count is halved along with the escape
            // share: 9 with share 5 goes to 5, then 3, as the share falls to 2, then 1.
            State tmp = GetState(stats);
            do {
                tmp.freq = uint8_t(tmp.freq - (tmp.freq >> 1));
                escFreq >>= 1;
            } while (escFreq > 1);
            InsertNode(stats, unitsToIndex_[((oldNs + 1) >> 1) - 1]);
            foundState_ = OneState(c);
            PutState(foundState_, tmp);
            return;
        }
    }
    escFreq -= escFreq >> 1;
    Set16(c + 2, uint16_t(summ + escFreq));
    const uint32_t n0 = (oldNs + 1) >> 1, n1 = (NumStats(c) + 1) >> 1;
    if (n0 != n1) Set32(c + 4, ShrinkUnits(stats, n0, n1));
    foundState_ = Stats(c);
}

// ---- Steps shared by decoding (and by an encoder driving the same model). ----

void Rar3Ppm::FoundFirst(uint32_t c, uint32_t p) {
    const uint32_t freq = U8(p + 1);
    prevSuccess_ = (2 * freq > SummFreq(c));
    runLength_ += int32_t(prevSuccess_);
    foundState_ = p;
    Set8(p + 1, uint8_t(freq + 4));
    Set16(c + 2, uint16_t(SummFreq(c) + 4));
    if (freq + 4 > kMaxFreq) Rescale(c);
}

void Rar3Ppm::FoundLater(uint32_t c, uint32_t p) {
    prevSuccess_ = 0;
    foundState_ = p;
    Set8(p + 1, uint8_t(U8(p + 1) + 4));
    Set16(c + 2, uint16_t(SummFreq(c) + 4));
    if (U8(p + 1) > U8(p - 6 + 1)) {
        SwapStates(p, p - 6);
        foundState_ = p -= 6;
        if (U8(p + 1) > kMaxFreq) Rescale(c);
    }
}

void Rar3Ppm::EscapeFromContext(uint32_t c) {
    prevSuccess_ = 0;
    // Must be read before foundState_ is cleared; 0 then tells DecodeChar to go on with a suffix.
    hiBitsFlag_ = hb2Flag_[U8(foundState_)];
    numMasked_ = NumStats(c);
    const uint32_t stats = Stats(c);
    for (uint32_t i = 0; i < numMasked_ && !broken_; ++i) charMask_[U8(stats + i * 6)] = escCount_;
    foundState_ = 0;
}

uint16_t* Rar3Ppm::BinaryProbability() {
    const uint32_t rs = OneState(minContext_);
    hiBitsFlag_ = hb2Flag_[U8(foundState_)];
    const uint32_t freq = U8(rs + 1);
    if (freq == 0 || freq > 128) return nullptr;
    // Flags fill separate bits of the column: 1 for prevSuccess_, 2 to 6 by the suffix's state
    // count, 8 and 16 for symbols from 0x40 up, 32 when runLength_ is negative.
    return &binSumm_[freq - 1][prevSuccess_ + ns2BsIndex_[(NumStats(Suffix(minContext_)) - 1) & 0xFF] +
                               hiBitsFlag_ + 2 * hb2Flag_[U8(rs)] + ((runLength_ >> 26) & 0x20)];
}

void Rar3Ppm::BinaryFound(uint16_t& bs) {
    const uint32_t rs = OneState(minContext_);
    foundState_ = rs;
    const uint32_t freq = U8(rs + 1);
    Set8(rs + 1, uint8_t(freq + (freq < 128)));
    bs = uint16_t(bs + kInterval - Mean(bs));
    prevSuccess_ = 1;
    runLength_++;
}

void Rar3Ppm::BinaryEscape(uint16_t& bs) {
    const uint32_t rs = OneState(minContext_);
    bs = uint16_t(bs - Mean(bs));
    initEsc_ = kExpEscape[bs >> 10];
    numMasked_ = 1;
    charMask_[U8(rs)] = escCount_;
    prevSuccess_ = 0;
    foundState_ = 0;
}

// A suffix with as many states as are masked offers no new symbol, so it is passed over.
bool Rar3Ppm::MoveToSuffix() {
    do {
        orderFall_++;
        minContext_ = Suffix(minContext_);
        if (!ValidContext(minContext_)) return false;
    } while (NumStats(minContext_) == numMasked_);
    return ValidContext(Stats(minContext_));
}

Rar3Ppm::See* Rar3Ppm::EscapeEstimate(uint32_t c, uint32_t& escFreq) {
    const uint32_t diff = NumStats(c) - numMasked_;
    // A context with all 256 byte values lacks none, so the escape gets the fixed count 1.
    if (NumStats(c) == 256) {
        escFreq = 1;
        return &dummySee_;
    }
    // The three comparisons and hiBitsFlag_ fill bits 1, 2, 4 and 8 of a 16-wide row.
    See* see = &see_[ns2Index_[(diff - 1) & 0xFF]][(int(diff) < int(NumStats(Suffix(c))) - int(NumStats(c))) +
                                                   2 * (SummFreq(c) < 11 * NumStats(c)) +
                                                   4 * (numMasked_ > diff) + hiBitsFlag_];
    escFreq = see->Mean();
    return see;
}

bool Rar3Ppm::UnmaskedStates(uint32_t c, uint32_t* ps, uint32_t& count, uint32_t& freqSum) {
    const uint32_t diff = NumStats(c) - numMasked_;
    // Starts one state early because the loop steps before it reads.
    uint32_t p = Stats(c) - 6;
    const uint32_t end = Stats(c) + NumStats(c) * 6;
    count = 0;
    freqSum = 0;
    for (uint32_t i = diff; i > 0; --i) {
        do {
            p += 6;
            if (p >= end || broken_) return false;
        } while (charMask_[U8(p)] == escCount_);
        freqSum += U8(p + 1);
        if (count >= 256) return false;
        ps[count++] = p;
    }
    return count > 0;
}

void Rar3Ppm::FoundMasked(uint32_t c, uint32_t p, See* see) {
    see->Update();
    foundState_ = p;
    Set8(p + 1, uint8_t(U8(p + 1) + 4));
    Set16(c + 2, uint16_t(SummFreq(c) + 4));
    if (U8(p + 1) > kMaxFreq) Rescale(c);
    // A new count unmasks all symbols at once without clearing charMask_.
    escCount_++;
    runLength_ = initRl_;
}

void Rar3Ppm::EscapeMasked(uint32_t c, const uint32_t* ps, uint32_t count, See* see, uint32_t scale) {
    for (uint32_t k = 0; k < count; ++k) charMask_[U8(ps[k])] = escCount_;
    see->summ = uint16_t(see->summ + scale);
    numMasked_ = NumStats(c);
}

void Rar3Ppm::FinishSymbol() {
    const uint32_t successor = U32(foundState_ + 2);
    // Short cut: with orderFall_ at 0 and a real context as successor, nothing needs to be added.
    if (orderFall_ == 0 && successor > text_) {
        minContext_ = maxContext_ = successor;
    } else {
        UpdateModel();
        if (escCount_ == 0) {
            escCount_ = 1;
            std::memset(charMask_, 0, sizeof(charMask_));
        }
    }
}

// ---- Decoding. ----

void Rar3Ppm::NormalizeRange(BitReader& in) {
    // Shifts in bytes while the leading bits of low_ and low_ + range_ agree. If they differ but
    // the range is under kBot, it is cut to end at the next kBot boundary, which lets the shifting
    // go on.
    for (;;) {
        if ((low_ ^ (low_ + range_)) >= kTop) {
            if (range_ >= kBot) break;
            range_ = (0u - low_) & (kBot - 1);
        }
        code_ = (code_ << 8) | in.Read(8);
        range_ <<= 8;
        low_ <<= 8;
    }
}

// Without the reset flag the block continues the earlier model, so an empty heap is an error. The
// reads must keep this order: flags, memory size, escape character, four code bytes.
bool Rar3Ppm::Init(BitReader& in, int& escChar) {
    const uint32_t flags = in.Read(8);
    const bool reset = (flags & 0x20) != 0;
    uint32_t maxMb = 0;
    if (reset) maxMb = in.Read(8);
    else if (heap_.empty()) return false;
    if (flags & 0x40) escChar = int(in.Read(8));
    low_ = code_ = 0;
    range_ = 0xFFFFFFFFu;
    for (int i = 0; i < 4; i++) code_ = (code_ << 8) | in.Read(8);
    if (reset) {
        uint32_t maxOrder = (flags & 0x1F) + 1;
        // Orders over 16 go up in steps of 3: 20 becomes 28 and 32 becomes 64, the size of ps in
        // CreateSuccessors.
        if (maxOrder > 16) maxOrder = 16 + (maxOrder - 16) * 3;
        if (maxOrder == 1 || !Allocate(maxMb + 1)) {
            CleanUp();
            return false;
        }
        StartModel(maxOrder);
    }
    return minContext_ != 0 && !broken_;
}

bool Rar3Ppm::Allocate(uint32_t megabytes) {
    if (megabytes == 0 || megabytes > kMaxMemoryMb) return false;
    const uint32_t size = megabytes << 20;
    if (size_ != size || heap_.empty()) {
        CleanUp();
        try {
            // One spare unit before (so that offset 0 means "none") and one
            // after (the list head of GlueFreeBlocks).
            heap_.assign(size_t(size) + 2 * kUnit, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        size_ = size;
        heapStart_ = kUnit;
        heapEnd_ = heapStart_ + size_;
    }
    broken_ = false;
    return true;
}

void Rar3Ppm::CleanUp() {
    heap_.clear();
#ifndef RUNDAK_FUZZ_LIMITS
    heap_.shrink_to_fit();
#endif
    size_ = 0;
    minContext_ = 0;
}

// Returns a byte value, or -1 when the model or the coded position is invalid. Each slice of the
// range is fixed from the counts as they were before the update routines change them.
int Rar3Ppm::DecodeChar(BitReader& in) {
    if (heap_.empty() || broken_ || !ValidContext(minContext_)) return -1;
    uint32_t lowCount, highCount;
    if (NumStats(minContext_) != 1) {
        const uint32_t c = minContext_;
        if (!ValidContext(Stats(c))) return -1;
        const uint32_t scale = SummFreq(c);
        if (scale == 0 || (range_ /= scale) == 0) return -1;
        // range_ is now the width of one count, so this is the coded position on a scale of 0 to
        // scale - 1.
        const uint32_t count = (code_ - low_) / range_;
        if (count >= scale) return -1;
        uint32_t p = Stats(c);
        uint32_t hiCnt = U8(p + 1);
        if (count < hiCnt) {
            lowCount = 0;
            highCount = hiCnt;
            FoundFirst(c, p);
        } else {
            if (foundState_ == 0) return -1;
            uint32_t i = NumStats(c) - 1;
            while ((hiCnt += U8((p += 6) + 1)) <= count) {
                if (--i == 0 || broken_) break;
            }
            if (hiCnt <= count) {
                // The part of the scale above all states belongs to the escape.
                lowCount = hiCnt;
                highCount = scale;
                EscapeFromContext(c);
            } else {
                lowCount = hiCnt - U8(p + 1);
                highCount = hiCnt;
                FoundLater(c, p);
            }
        }
    } else {
        uint16_t* bs = BinaryProbability();
        if (bs == nullptr || (range_ >>= kTotBits) == 0) return -1;
        if ((code_ - low_) / range_ < *bs) {
            lowCount = 0;
            // Read before BinaryFound changes *bs.
            highCount = *bs;
            BinaryFound(*bs);
        } else {
            lowCount = *bs;
            highCount = kBinScale;
            BinaryEscape(*bs);
        }
    }
    // With a width of 1000, lowCount 3 and highCount 5 move low_ by 3000 and leave a range of
    // 2000.
    low_ += range_ * lowCount;
    range_ *= highCount - lowCount;

    while (foundState_ == 0) {
        NormalizeRange(in);
        if (in.Overrun() || !MoveToSuffix()) return -1;
        const uint32_t c = minContext_;
        uint32_t escFreq;
        See* see = EscapeEstimate(c, escFreq);
        uint32_t ps[256], n, hiCnt;
        if (!UnmaskedStates(c, ps, n, hiCnt)) return -1;
        const uint32_t scale = escFreq + hiCnt;
        if ((range_ /= scale) == 0) return -1;
        const uint32_t count = (code_ - low_) / range_;
        if (count >= scale) return -1;
        if (count < hiCnt) {
            uint32_t k = 0, sum = U8(ps[0] + 1);
            while (sum <= count) {
                if (++k >= n) return -1;
                sum += U8(ps[k] + 1);
            }
            lowCount = sum - U8(ps[k] + 1);
            highCount = sum;
            FoundMasked(c, ps[k], see);
        } else {
            lowCount = hiCnt;
            highCount = scale;
            EscapeMasked(c, ps, n, see, scale);
        }
        low_ += range_ * lowCount;
        range_ *= highCount - lowCount;
    }
    // Read before FinishSymbol, which may restart the model and overwrite the state.
    const int symbol = U8(foundState_);
    FinishSymbol();
    NormalizeRange(in);
    if (broken_) return -1;
    return symbol;
}

}  // namespace rundak

// The PPMd (variant H) model and range decoder of RAR 3.x text blocks. The
// model lives in one byte heap addressed by 32-bit offsets with 12-byte
// units, so its memory behaves the same on 32- and 64-bit builds; every heap
// access is bounds-checked, so a model driven by hostile data cannot reach
// outside it.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/rundak/bit_reader.h"

namespace rundak {

class Rar3Ppm {
public:
#ifdef RUNDAK_FUZZ_LIMITS
    static constexpr uint32_t kMaxMemoryMb = 2;  // keeps fuzzing fast
#else
    static constexpr uint32_t kMaxMemoryMb = 256;  // the format's largest model
#endif
    static constexpr uint32_t kTotBits = 14, kBinScale = 1 << kTotBits;
    static constexpr uint32_t kTop = 1 << 24, kBot = 1 << 15;

    // Reads the block's parameters and starts (or continues) the model;
    // updates `escChar` when the block names one. False: the block cannot
    // be decoded.
    bool Init(BitReader& in, int& escChar);
    // The next byte, or -1 at the end of the data or when it is damaged.
    int DecodeChar(BitReader& in);
    // Frees the model; a later block must start a new one. (The fuzzing
    // build keeps the memory for the next model, which is cleared all the
    // same: allocating it afresh for every input took most of the run.)
    void CleanUp();

protected:
    struct See {
        uint16_t summ = 0;
        uint8_t shift = 0;
        uint8_t count = 0;
        uint32_t Mean() {
            uint32_t r = uint32_t(summ >> shift);
            summ = uint16_t(summ - r);
            return r + (r == 0);
        }
        void Update() {
            if (shift < 7 && --count == 0) {
                summ = uint16_t(summ + summ);
                count = uint8_t(3 << shift++);
            }
        }
    };
    struct State {
        uint8_t symbol;
        uint8_t freq;
        uint32_t successor;
    };

    // Heap access.
    uint8_t U8(uint32_t at) const { return at < heap_.size() ? heap_[at] : Broken(); }
    uint16_t U16(uint32_t at) const;
    uint32_t U32(uint32_t at) const;
    void Set8(uint32_t at, uint8_t v);
    void Set16(uint32_t at, uint16_t v);
    void Set32(uint32_t at, uint32_t v);
    uint8_t Broken() const {
        broken_ = true;
        return 0;
    }
    State GetState(uint32_t s) const { return {U8(s), U8(s + 1), U32(s + 2)}; }
    void PutState(uint32_t s, const State& v) {
        Set8(s, v.symbol);
        Set8(s + 1, v.freq);
        Set32(s + 2, v.successor);
    }
    void SwapStates(uint32_t a, uint32_t b) {
        const State t = GetState(a);
        PutState(a, GetState(b));
        PutState(b, t);
    }
    // Context fields.
    uint32_t NumStats(uint32_t c) const { return U16(c); }
    uint32_t SummFreq(uint32_t c) const { return U16(c + 2); }
    uint32_t Stats(uint32_t c) const { return U32(c + 4); }
    uint32_t Suffix(uint32_t c) const { return U32(c + 8); }
    static uint32_t OneState(uint32_t c) { return c + 2; }

    // Sub-allocator.
    void InitSubAllocator();
    void InsertNode(uint32_t p, uint32_t index);
    uint32_t RemoveNode(uint32_t index);
    void SplitBlock(uint32_t p, uint32_t oldIndex, uint32_t newIndex);
    void GlueFreeBlocks();
    uint32_t AllocUnitsRare(uint32_t index);
    uint32_t AllocUnits(uint32_t units);
    uint32_t AllocContext();
    uint32_t ExpandUnits(uint32_t old, uint32_t oldUnits);
    uint32_t ShrinkUnits(uint32_t old, uint32_t oldUnits, uint32_t newUnits);

    // Model.
    void RestartModel();
    void StartModel(uint32_t maxOrder);
    uint32_t CreateSuccessors(bool skip, uint32_t p1);
    void UpdateModel();
    void Rescale(uint32_t context);
    bool ValidContext(uint32_t c) const { return c > text_ && c + 12 <= heapEnd_; }

    // The steps of coding one symbol, in the order decoding takes them.
    bool Allocate(uint32_t megabytes);
    void FoundFirst(uint32_t context, uint32_t state);
    void FoundLater(uint32_t context, uint32_t state);
    void EscapeFromContext(uint32_t context);
    uint16_t* BinaryProbability();
    void BinaryFound(uint16_t& probability);
    void BinaryEscape(uint16_t& probability);
    bool MoveToSuffix();
    See* EscapeEstimate(uint32_t context, uint32_t& escFreq);
    bool UnmaskedStates(uint32_t context, uint32_t* states, uint32_t& count, uint32_t& freqSum);
    void FoundMasked(uint32_t context, uint32_t state, See* see);
    void EscapeMasked(uint32_t context, const uint32_t* states, uint32_t count, See* see, uint32_t scale);
    void FinishSymbol();

    // Range decoder.
    void NormalizeRange(BitReader& in);

    std::vector<uint8_t> heap_;
    mutable bool broken_ = false;
    uint32_t heapStart_ = 0, heapEnd_ = 0, size_ = 0;
    uint32_t text_ = 0, unitsStart_ = 0, fakeUnitsStart_ = 0, loUnit_ = 0, hiUnit_ = 0;
    uint32_t freeList_[38] = {};
    uint8_t indexToUnits_[38] = {}, unitsToIndex_[128] = {};
    uint32_t glueCount_ = 0;

    uint32_t minContext_ = 0, maxContext_ = 0, foundState_ = 0;
    uint32_t numMasked_ = 0, initEsc_ = 0, orderFall_ = 0, maxOrder_ = 0, prevSuccess_ = 0, hiBitsFlag_ = 0;
    int32_t runLength_ = 0, initRl_ = 0;
    uint8_t escCount_ = 0;
    uint8_t charMask_[256] = {};
    uint8_t ns2Index_[256] = {}, ns2BsIndex_[256] = {}, hb2Flag_[256] = {};
    See see_[25][16], dummySee_;
    uint16_t binSumm_[128][64] = {};

    uint32_t low_ = 0, code_ = 0, range_ = 0;
};

}  // namespace rundak

/*
 * Turns symbols into a PPMd block by asking the inherited model for each symbol's frequency
 * interval and narrowing a 32-bit range to it. A block begins with StartNewModel or
 * StartContinuation, which write the header and reset the range, goes on with Encode for each
 * symbol, and ends with Finish. The model outlives Finish, which is what lets a continuation build
 * on it.
 */
#include "tests/rundak/rar3_ppm_encoder.h"

namespace rundak::testing {

bool Rar3PpmEncoder::StartNewModel(uint32_t maxOrder, uint32_t memoryMb, int escChar) {
    out_.clear();
    // Orders above 16 are stored as 16 + (n - 16) / 3.
    const uint32_t stored = maxOrder > 16 ? 16 + (maxOrder - 16) / 3 : maxOrder;
    // The low five bits hold the stored order minus 1: order 64 is stored as 32 and written as 31.
    // Above 16, only orders of the form 16 + 3k are stored without rounding.
    out_.push_back(char(0x80 | 0x20 | (escChar >= 0 ? 0x40 : 0) | (stored - 1)));
    out_.push_back(char(memoryMb - 1));
    if (escChar >= 0) out_.push_back(char(escChar));
    if (!Allocate(memoryMb)) return false;
    StartModel(maxOrder);
    encLow_ = 0;
    encRange_ = 0xFFFFFFFFu;
    return true;
}

void Rar3PpmEncoder::StartContinuation() {
    out_.clear();
    out_.push_back(char(0x80));
    encLow_ = 0;
    encRange_ = 0xFFFFFFFFu;
}

void Rar3PpmEncoder::Code(uint32_t lowCount, uint32_t highCount, uint32_t scale) {
    // Dividing before multiplying keeps the product within 32 bits. With range 1000 and scale 10,
    // the interval 3 to 5 adds 300 to the low end and leaves a range of 200.
    encRange_ /= scale;
    encLow_ += encRange_ * lowCount;
    encRange_ *= highCount - lowCount;
}

void Rar3PpmEncoder::CodeShift(uint32_t lowCount, uint32_t highCount) {
    encRange_ >>= kTotBits;
    encLow_ += encRange_ * lowCount;
    encRange_ *= highCount - lowCount;
}

void Rar3PpmEncoder::Normalize() {
    for (;;) {
        if ((encLow_ ^ (encLow_ + encRange_)) >= kTop) {
            if (encRange_ >= kBot) break;
            // The range is too small but its top byte is still unsettled. Cutting it off at the
            // next kBot boundary means no carry can reach bytes already written.
            encRange_ = (0u - encLow_) & (kBot - 1);
        }
        out_.push_back(char(encLow_ >> 24));
        encRange_ <<= 8;
        encLow_ <<= 8;
    }
}

void Rar3PpmEncoder::Encode(uint8_t symbol) {
    if (NumStats(minContext_) != 1) {
        const uint32_t c = minContext_;
        const uint32_t scale = SummFreq(c);
        uint32_t p = Stats(c);
        if (U8(p) == symbol) {
            Code(0, U8(p + 1), scale);
            FoundFirst(c, p);
        } else {
            uint32_t hiCnt = U8(p + 1);
            bool found = false;
            for (uint32_t i = 1; i < NumStats(c); ++i) {
                p += 6;
                if (U8(p) == symbol) {
                    Code(hiCnt, hiCnt + U8(p + 1), scale);
                    FoundLater(c, p);
                    found = true;
                    break;
                }
                hiCnt += U8(p + 1);
            }
            if (!found) {
                // The escape takes what the symbols leave: with frequencies 5, 3 and 2 and a scale
                // of 12, it gets 10 to 12.
                Code(hiCnt, scale, scale);
                EscapeFromContext(c);
            }
        }
    } else {
        uint16_t* bs = BinaryProbability();
        if (U8(OneState(minContext_)) == symbol) {
            CodeShift(0, *bs);
            BinaryFound(*bs);
        } else {
            CodeShift(*bs, kBinScale);
            BinaryEscape(*bs);
        }
    }
    // No state found means an escape was coded, so the symbol is tried again in a shorter context,
    // among the states not yet ruled out.
    while (foundState_ == 0) {
        Normalize();
        if (!MoveToSuffix()) return;
        const uint32_t c = minContext_;
        uint32_t escFreq;
        See* see = EscapeEstimate(c, escFreq);
        uint32_t ps[256], n, hiCnt;
        if (!UnmaskedStates(c, ps, n, hiCnt)) return;
        const uint32_t scale = escFreq + hiCnt;
        uint32_t before = 0;
        uint32_t k = 0;
        for (; k < n && U8(ps[k]) != symbol; ++k) before += U8(ps[k] + 1);
        if (k < n) {
            Code(before, before + U8(ps[k] + 1), scale);
            FoundMasked(c, ps[k], see);
        } else {
            Code(hiCnt, scale, scale);
            EscapeMasked(c, ps, n, see, scale);
        }
    }
    FinishSymbol();
    Normalize();
}

std::string Rar3PpmEncoder::Finish() {
    // Four bytes flush the whole 32-bit low end.
    for (int i = 0; i < 4; ++i) {
        out_.push_back(char(encLow_ >> 24));
        encLow_ <<= 8;
    }
    return out_;
}

}  // namespace rundak::testing

// MP4 files built in memory for the player's tests: a video track whose
// samples are given byte strings, with their durations, laid out in chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veltrane::testing {

// Builds a small MP4 file from the inside out, because a box's length prefix can only be written
// once its body is complete. MakeMp4 puts the sample bytes in front of the tables, so chunk
// offsets depend only on the fixed-size ftyp box and not on the size of moov. The tables are
// filled with PutU32, wrapped by MakeBox and strung together by Join, which both return new
// vectors. Samples keep the order in which they are given, and the tables rely on that order.
struct Mp4Sample {
    std::vector<uint8_t> bytes;
    uint32_t duration = 1;  // in timescale units
};

// With the default timescale a sample's duration is in milliseconds. samplesPerChunk is used as a
// divisor and must not be 0.
struct Mp4Layout {
    uint32_t timescale = 1000;
    uint32_t samplesPerChunk = 1;
    uint32_t width = 64, height = 36;
    bool wideOffsets = false;  // co64 instead of stco
};

// MP4 numbers are big-endian, so the highest byte goes first: 0x01020304 is appended as 1, 2, 3,
// 4.
inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The size counts its own four bytes and the four of the type, hence the 8. Exactly four
// characters of type are copied, without the terminator.
inline std::vector<uint8_t> MakeBox(const char* type, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> box;
    PutU32(box, static_cast<uint32_t>(body.size() + 8));
    box.insert(box.end(), type, type + 4);
    box.insert(box.end(), body.begin(), body.end());
    return box;
}

inline std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// ftyp, mdat with the samples in order, then moov.
inline std::vector<uint8_t> MakeMp4(const std::vector<Mp4Sample>& samples, const Mp4Layout& layout = {}) {
    std::vector<uint8_t> data;
    for (const auto& s : samples) data.insert(data.end(), s.bytes.begin(), s.bytes.end());
    const std::vector<uint8_t> ftyp = MakeBox("ftyp", {'i', 's', 'o', 'm', 0, 0, 2, 0});
    const std::vector<uint8_t> mdat = MakeBox("mdat", data);
    // ftyp is 8 + 8 = 16 bytes and the mdat header 8 more, so the first sample lies at offset 24.
    const uint32_t dataStart = static_cast<uint32_t>(ftyp.size() + 8);

    // The track header ends with width and height as 16.16 fixed point, so 640 is stored as
    // 0x02800000. Sizes must stay below 65536 to survive the shift.
    std::vector<uint8_t> tkhd(84, 0);
    for (int i = 0; i < 4; ++i) {
        tkhd[76 + i] = static_cast<uint8_t>((layout.width << 16) >> (24 - 8 * i));
        tkhd[80 + i] = static_cast<uint8_t>((layout.height << 16) >> (24 - 8 * i));
    }
    // The timescale follows the version word and two 32-bit times, at body offset 12.
    std::vector<uint8_t> mdhd(24, 0);
    for (int i = 0; i < 4; ++i) mdhd[12 + i] = static_cast<uint8_t>(layout.timescale >> (24 - 8 * i));
    std::vector<uint8_t> hdlr(24, 0);
    hdlr[8] = 'v', hdlr[9] = 'i', hdlr[10] = 'd', hdlr[11] = 'e';

    // After the version word, a common size of 0 says that the samples differ and that a size for
    // each one follows the count.
    std::vector<uint8_t> stsz(4, 0);
    PutU32(stsz, 0);
    PutU32(stsz, static_cast<uint32_t>(samples.size()));
    for (const auto& s : samples) PutU32(stsz, static_cast<uint32_t>(s.bytes.size()));
    std::vector<uint8_t> stts(4, 0);
    PutU32(stts, static_cast<uint32_t>(samples.size()));
    // Each sample gets a run of its own, even when neighbours have equal durations.
    for (const auto& s : samples) PutU32(stts, 1), PutU32(stts, s.duration);
    std::vector<uint8_t> stsc(4, 0);
    PutU32(stsc, 1);
    // One entry, starting at chunk 1, holds for the chunks after it as well.
    PutU32(stsc, 1), PutU32(stsc, layout.samplesPerChunk), PutU32(stsc, 1);
    std::vector<uint8_t> stco(4, 0);
    // Rounded up, so a short last chunk counts: 3 samples at 2 per chunk give 2 chunks.
    const size_t chunks = (samples.size() + layout.samplesPerChunk - 1) / layout.samplesPerChunk;
    PutU32(stco, static_cast<uint32_t>(chunks));
    uint32_t at = dataStart;
    for (size_t i = 0; i < samples.size(); ++i) {
        // Only a chunk's first sample records an offset. Samples of 5, 6 and 5 bytes at 2 per
        // chunk give 24 and 35. Wide offsets get a zero upper half, since the position itself is
        // kept in 32 bits.
        if (i % layout.samplesPerChunk == 0) {
            if (layout.wideOffsets) PutU32(stco, 0);
            PutU32(stco, at);
        }
        at += static_cast<uint32_t>(samples[i].bytes.size());
    }
    const auto stbl = MakeBox("stbl", Join({MakeBox("stsd", std::vector<uint8_t>(8, 0)), MakeBox("stts", stts),
                                             MakeBox("stsc", stsc), MakeBox("stsz", stsz),
                                             MakeBox(layout.wideOffsets ? "co64" : "stco", stco)}));
    const auto mdia = MakeBox("mdia", Join({MakeBox("mdhd", mdhd), MakeBox("hdlr", hdlr), MakeBox("minf", stbl)}));
    // minf holds stbl directly (vmhd and dinf are not read).
    const auto trak = MakeBox("trak", Join({MakeBox("tkhd", tkhd), mdia}));
    const auto moov = MakeBox("moov", trak);
    return Join({ftyp, mdat, moov});
}

}  // namespace veltrane::testing

/*
 * Turns the nested boxes of an MP4 file into a flat list of frames with file offsets and times.
 * ReadMp4Video walks down to the first track with a video handler, ReadTables copies that track's
 * tables into SampleTables, and the final loops join them: chunk offsets and sizes give the place,
 * durations give the time. Box bodies are views into the caller's buffer, not copies. The frames
 * hold only offsets, so whoever shows them needs the same bytes again.
 */
#include "outside/mediaplayer/mp4_frames.h"

#include <algorithm>
#include <optional>

namespace veltrane::media {
namespace {

// A window on the file's bytes; every read is checked.
class Bytes {
public:
    Bytes(std::span<const uint8_t> data) : data_(data) {}
    size_t size() const { return data_.size(); }
    // Subtracting instead of adding at + count avoids overflow, and the first test keeps the
    // subtraction from wrapping. U32, U64 and Sub do not check anything themselves, so a
    // successful Has must come before them.
    bool Has(size_t at, size_t count) const { return at <= data_.size() && count <= data_.size() - at; }
    uint32_t U32(size_t at) const {
        return (uint32_t{data_[at]} << 24) | (uint32_t{data_[at + 1]} << 16) | (uint32_t{data_[at + 2]} << 8) |
               data_[at + 3];
    }
    uint64_t U64(size_t at) const { return (uint64_t{U32(at)} << 32) | U32(at + 4); }
    std::span<const uint8_t> Sub(size_t at, size_t count) const { return data_.subspan(at, count); }

private:
    std::span<const uint8_t> data_;
};

struct Box {
    uint32_t type = 0;
    std::span<const uint8_t> body;
};

// Packs four characters in the same big-endian order as U32, so box types compare as plain
// integers: "moov" is 0x6D6F6F76. The array length of 5 includes the terminating zero.
constexpr uint32_t Tag(const char (&t)[5]) {
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
           uint32_t(uint8_t(t[3]));
}

// The boxes directly inside `data`; nothing when one does not fit.
std::optional<std::vector<Box>> Children(std::span<const uint8_t> data) {
    const Bytes bytes(data);
    std::vector<Box> boxes;
    size_t at = 0;
    while (at < bytes.size()) {
        if (!bytes.Has(at, 8)) return std::nullopt;
        uint64_t size = bytes.U32(at);
        const uint32_t type = bytes.U32(at + 4);
        size_t header = 8;
        // Size 1 means that the real size follows as 64 bits, which makes the header 16 bytes
        // long.
        if (size == 1) {
            if (!bytes.Has(at, 16)) return std::nullopt;
            size = bytes.U64(at + 8);
            header = 16;
        } else if (size == 0) {
            size = bytes.size() - at;  // to the end
        }
        // The size includes the header, so a smaller value would wrap the body length below, and a
        // size of at least 8 also guarantees that the loop advances. The min keeps the cast sound
        // where size_t has 32 bits, and the last comparison tests the full 64-bit value.
        if (size < header || !bytes.Has(at, static_cast<size_t>(std::min<uint64_t>(size, SIZE_MAX))) ||
            size > bytes.size() - at)
            return std::nullopt;
        boxes.push_back({type, bytes.Sub(at + header, static_cast<size_t>(size) - header)});
        at += static_cast<size_t>(size);
        if (boxes.size() > 10000) return std::nullopt;  // no real file nests this many
    }
    return boxes;
}

// The first match wins. The pointer leads into the vector, so it is valid only while that vector
// lives.
const Box* Find(const std::vector<Box>& boxes, uint32_t type) {
    for (const Box& box : boxes)
        if (box.type == type) return &box;
    return nullptr;
}

// A full box's table: its entry count after version and flags (and any
// fields before it), capped and checked against the body.
std::optional<uint32_t> TableCount(const Bytes& body, size_t countAt, size_t entrySize, size_t entriesAt) {
    if (!body.Has(countAt, 4)) return std::nullopt;
    const uint32_t count = body.U32(countAt);
    // The cap of 400000 entries also keeps the product small: with 12-byte entries it is at most
    // 4800000, which fits a 32-bit size_t.
    if (count > kMaxMp4Frames * 4 || !body.Has(entriesAt, size_t{count} * entrySize)) return std::nullopt;
    return count;
}

Mp4Result Fail(std::string why) {
    Mp4Result result;
    result.error = std::move(why);
    return result;
}

struct SampleTables {
    uint32_t timescale = 0;
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> durations;   // per sample, in timescale units
    std::vector<uint64_t> chunkOffsets;
    struct ChunkRun {
        uint32_t firstChunk, samplesPerChunk;
    };
    std::vector<ChunkRun> runs;
};

// The optional holds the error text, so an empty result means success, the reverse of Children and
// TableCount.
std::optional<std::string> ReadTables(const Box& stbl, SampleTables& t) {
    const auto boxes = Children(stbl.body);
    if (!boxes) return "damaged sample table";
    const Box* stsz = Find(*boxes, Tag("stsz"));
    const Box* stts = Find(*boxes, Tag("stts"));
    const Box* stsc = Find(*boxes, Tag("stsc"));
    const Box* stco = Find(*boxes, Tag("stco"));
    const Box* co64 = Find(*boxes, Tag("co64"));
    if (!stsz || !stts || !stsc || (!stco && !co64)) return "sample table incomplete";

    const Bytes sz(stsz->body);
    if (!sz.Has(4, 8)) return "damaged stsz";
    const uint32_t fixed = sz.U32(4);
    const uint32_t sampleCount = sz.U32(8);
    // With a fixed sample size there is no per-sample table to measure against the file, so this
    // cap alone bounds the allocation below.
    if (sampleCount == 0 || sampleCount > kMaxMp4Frames) return "sample count out of range";
    if (fixed != 0) {
        t.sizes.assign(sampleCount, fixed);
    } else {
        if (!sz.Has(12, size_t{sampleCount} * 4)) return "damaged stsz";
        t.sizes.reserve(sampleCount);
        for (uint32_t i = 0; i < sampleCount; ++i) t.sizes.push_back(sz.U32(12 + size_t{i} * 4));
    }

    const Bytes tt(stts->body);
    const auto runs = TableCount(tt, 4, 8, 8);
    if (!runs) return "damaged stts";
    // Each entry is a count and a duration. Entries (3, 40) and (100, 20) with five samples give
    // 40, 40, 40, 20, 20; take cuts the surplus, so a huge count cannot inflate the vector.
    for (uint32_t i = 0; i < *runs && t.durations.size() < sampleCount; ++i) {
        const uint32_t count = tt.U32(8 + size_t{i} * 8);
        const uint32_t delta = tt.U32(12 + size_t{i} * 8);
        const uint32_t take = std::min<uint32_t>(count, sampleCount - static_cast<uint32_t>(t.durations.size()));
        t.durations.insert(t.durations.end(), take, delta);
    }
    if (t.durations.size() < sampleCount) return "times for fewer samples than there are";

    const Bytes sc(stsc->body);
    const auto scCount = TableCount(sc, 4, 12, 8);
    if (!scCount || *scCount == 0) return "damaged stsc";
    // Entries are 12 bytes long, but only the first two fields are kept.
    for (uint32_t i = 0; i < *scCount; ++i)
        t.runs.push_back({sc.U32(8 + size_t{i} * 12), sc.U32(12 + size_t{i} * 12)});

    // When both offset tables are present, the 32-bit one is used.
    const bool wide = co64 != nullptr && stco == nullptr;
    const Bytes co(wide ? co64->body : stco->body);
    const auto chunks = TableCount(co, 4, wide ? 8 : 4, 8);
    if (!chunks || *chunks == 0) return "damaged chunk offsets";
    for (uint32_t i = 0; i < *chunks; ++i)
        t.chunkOffsets.push_back(wide ? co.U64(8 + size_t{i} * 8) : co.U32(8 + size_t{i} * 4));
    return std::nullopt;
}

}  // namespace

Mp4Result ReadMp4Video(std::span<const uint8_t> file) {
    const auto top = Children(file);
    if (!top) return Fail("damaged box structure");
    const Box* moov = Find(*top, Tag("moov"));
    if (!moov) return Fail("no movie box");
    const auto tracks = Children(moov->body);
    if (!tracks) return Fail("damaged movie box");
    for (const Box& trak : *tracks) {
        if (trak.type != Tag("trak")) continue;
        const auto inTrak = Children(trak.body);
        if (!inTrak) return Fail("damaged track");
        const Box* mdia = Find(*inTrak, Tag("mdia"));
        if (!mdia) continue;
        const auto inMdia = Children(mdia->body);
        if (!inMdia) return Fail("damaged media box");
        const Box* hdlr = Find(*inMdia, Tag("hdlr"));
        const Box* mdhd = Find(*inMdia, Tag("mdhd"));
        const Box* minf = Find(*inMdia, Tag("minf"));
        if (!hdlr || !mdhd || !minf) continue;
        const Bytes handler(hdlr->body);
        // Tracks of another kind are skipped, whereas a video track that turns out damaged further
        // down fails the whole file.
        if (!handler.Has(8, 4) || handler.U32(8) != Tag("vide")) continue;

        Mp4Result result;
        SampleTables t;
        const Bytes md(mdhd->body);
        if (!md.Has(0, 4)) return Fail("damaged media header");
        // Version 1 stores its two leading times in 64 bits instead of 32, which moves the
        // timescale from byte 12 to byte 20.
        const size_t scaleAt = md.Sub(0, 1)[0] == 1 ? 20 : 12;
        if (!md.Has(scaleAt, 4)) return Fail("damaged media header");
        t.timescale = md.U32(scaleAt);
        if (t.timescale == 0) return Fail("media timescale 0");

        if (const Box* tkhd = Find(*inTrak, Tag("tkhd"))) {
            const Bytes th(tkhd->body);
            // Version 1 has wider fields here too. The sizes are 16.16 fixed point, so 0x02800000
            // becomes 640. A missing or short track header is no error and leaves the size at 0.
            const size_t sizeAt = th.Has(0, 1) && th.Sub(0, 1)[0] == 1 ? 88 : 76;
            if (th.Has(sizeAt, 8)) {
                result.video.width = th.U32(sizeAt) >> 16;
                result.video.height = th.U32(sizeAt + 4) >> 16;
            }
        }
        const auto inMinf = Children(minf->body);
        if (!inMinf) return Fail("damaged media information");
        const Box* stbl = Find(*inMinf, Tag("stbl"));
        if (!stbl) return Fail("no sample table");
        if (auto why = ReadTables(*stbl, t)) return Fail(*why);

        // Samples go chunk by chunk; each run of the sample-to-chunk table
        // holds from its first chunk to the next run's.
        const uint64_t fileSize = file.size();
        uint64_t ticks = 0;
        size_t sample = 0;
        for (size_t run = 0; run < t.runs.size() && sample < t.sizes.size(); ++run) {
            const uint64_t first = t.runs[run].firstChunk;
            // The end is exclusive. With runs starting at chunks 1 and 4 and five chunks in all,
            // the first run covers 1 to 3 and the second 4 to 5, since its end is 6.
            const uint64_t last = run + 1 < t.runs.size() ? t.runs[run + 1].firstChunk : t.chunkOffsets.size() + 1;
            // Chunks count from 1, so a first chunk of 0 would wrap at chunk - 1 below. Equal
            // starts are accepted and give an empty run.
            if (first == 0 || last < first) return Fail("damaged sample-to-chunk table");
            for (uint64_t chunk = first; chunk < last && sample < t.sizes.size(); ++chunk) {
                if (chunk > t.chunkOffsets.size()) return Fail("chunk beyond the offsets table");
                uint64_t at = t.chunkOffsets[static_cast<size_t>(chunk - 1)];
                // Samples lie back to back within a chunk, so at moves on by each size. The sample
                // index carries on across chunks and runs.
                for (uint32_t k = 0; k < t.runs[run].samplesPerChunk && sample < t.sizes.size(); ++k, ++sample) {
                    const uint32_t size = t.sizes[sample];
                    if (at > fileSize || size > fileSize - at) return Fail("frame beyond the end of the file");
                    Mp4Frame frame;
                    frame.offset = at;
                    frame.size = size;
                    frame.startMs = ticks * 1000 / t.timescale;
                    ticks += t.durations[sample];
                    // Taking the difference of two running totals keeps rounding from piling up.
                    // With timescale 30000 and 1001 ticks per frame, the starts are 0, 33, 66 and
                    // 100 ms, so the durations are 33, 33 and 34.
                    frame.durationMs = static_cast<uint32_t>(ticks * 1000 / t.timescale - frame.startMs);
                    result.video.frames.push_back(frame);
                    at += size;
                }
            }
        }
        // The runs and chunks can end before every sample has been placed; a partial list is
        // refused.
        if (result.video.frames.size() != t.sizes.size()) return Fail("frames without a chunk");
        result.video.durationMs = ticks * 1000 / t.timescale;
        result.ok = true;
        return result;
    }
    return Fail("no video track");
}

}  // namespace veltrane::media

// The MP4 frame reader on files built in memory: frames, places and times
// in one and several chunks, 32- and 64-bit chunk offsets, and damaged
// files refused with a reason (truncations at every length, a frame beyond
// the end, a huge count) without reading past the bytes.
#include "outside/mediaplayer/mp4_frames.h"
#include "tests/mediaplayer/mp4_file.h"

#include <gtest/gtest.h>

namespace {

using namespace veltrane::media;
namespace vt = veltrane::testing;

// Runs ReadMp4Video on files that MakeMp4 builds in memory, first on well-formed ones and then on
// damaged copies. The three samples here are the common input: each begins and ends with JPEG
// markers and carries its own number, 1 to 3, as its third byte, so a wrong offset shows up as a
// wrong number. The damage tests start from this same well-formed file and change its length or a
// few bytes, so a refusal can be traced to that change. A refusal must also bring a non-empty
// error text.
std::vector<vt::Mp4Sample> ThreeFrames() {
    return {{{0xFF, 0xD8, 1, 0xFF, 0xD9}, 40}, {{0xFF, 0xD8, 2, 2, 0xFF, 0xD9}, 40}, {{0xFF, 0xD8, 3, 0xFF, 0xD9}, 120}};
}

// The same samples go through six layouts, three chunk sizes with narrow and wide offsets, and
// must give identical results each time, since chunking changes only where the tables say the
// bytes are.
TEST(Mp4Frames, FramesPlacesAndTimesWhateverTheChunking) {
    for (uint32_t perChunk : {1u, 2u, 3u}) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(::testing::Message() << perChunk << " per chunk, wide " << wide);
            vt::Mp4Layout layout;
            layout.samplesPerChunk = perChunk;
            layout.wideOffsets = wide;
            layout.width = 640;
            layout.height = 360;
            const auto file = vt::MakeMp4(ThreeFrames(), layout);
            const Mp4Result r = ReadMp4Video(file);
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(r.video.width, 640u);
            EXPECT_EQ(r.video.height, 360u);
            ASSERT_EQ(r.video.frames.size(), 3u);
            // Each start is the sum of the durations before it: 0, 40, then 40 + 40 = 80. Adding
            // the last 120 gives the total of 200 checked below.
            const uint64_t starts[] = {0, 40, 80};
            const uint32_t durations[] = {40, 40, 120};
            for (size_t i = 0; i < 3; ++i) {
                const Mp4Frame& f = r.video.frames[i];
                EXPECT_EQ(f.startMs, starts[i]);
                EXPECT_EQ(f.durationMs, durations[i]);
                // This has to be fatal, because the next lines index the file at that offset.
                ASSERT_LE(f.offset + f.size, file.size());
                EXPECT_EQ(file[f.offset], 0xFF);
                EXPECT_EQ(file[f.offset + 2], i + 1) << "the frame's own bytes";
            }
            EXPECT_EQ(r.video.durationMs, 200u);
        }
    }
}

TEST(Mp4Frames, TimesFollowTheTimescale) {
    vt::Mp4Layout layout;
    layout.timescale = 25;  // 25 ticks a second: one tick is 40 ms
    // Durations of 1, 1 and 2 ticks put the frames at 0, 40 and 80 ms, the last one lasting 80.
    // The one-byte samples are no JPEGs, which the reader must accept.
    const Mp4Result r = ReadMp4Video(vt::MakeMp4({{{1}, 1}, {{2}, 1}, {{3}, 2}}, layout));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.video.frames[1].startMs, 40u);
    EXPECT_EQ(r.video.frames[2].startMs, 80u);
    EXPECT_EQ(r.video.frames[2].durationMs, 80u);
}

TEST(Mp4Frames, EveryTruncationIsRefusedWithAReason) {
    const auto file = vt::MakeMp4(ThreeFrames());
    ASSERT_TRUE(ReadMp4Video(file).ok);
    // moov comes last in the file, so even a cut of one byte damages it. Length 0 covers the empty
    // file.
    for (size_t length = 0; length < file.size(); ++length) {
        const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        const Mp4Result r = ReadMp4Video(cut);
        EXPECT_FALSE(r.ok) << length;
        EXPECT_FALSE(r.error.empty()) << length;
    }
}

TEST(Mp4Frames, DamagedTablesAreRefused) {
    const auto good = vt::MakeMp4(ThreeFrames());
    // Returns where the box's body starts, just past its type. The search begins at 4 because a
    // size precedes each type, so a real result is at least 8 and 0 can mean not found.
    const auto find = [&](const char* type) {
        for (size_t i = 4; i + 4 <= good.size(); ++i)
            if (std::equal(type, type + 4, good.begin() + static_cast<std::ptrdiff_t>(i))) return i + 4;
        return size_t{0};
    };
    const struct {
        const char* what;
        const char* box;
        // In stsz, for example, the version word, common size and count take 12 bytes, so field 12
        // is the first frame's size.
        long field;  // from the box's body (its size field is 8 before)
        uint32_t value;
    } cases[] = {
        {"a frame larger than the file", "stsz", 12, 0x7FFFFFF0},
        {"a sample count beyond the cap", "stsz", 8, kMaxMp4Frames + 1},
        {"no samples", "stsz", 8, 0},
        {"a chunk offset beyond the file", "stco", 8, 0xFFFFFF00},
        {"an entry count beyond the box", "stts", 4, 0x10000000},
        {"first chunk 0", "stsc", 8, 0},
        {"timescale 0", "mdhd", 12, 0},
        {"a box larger than its parent", "stbl", -8, 0x7FFFFFFF},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one case's damage out of the next.
        auto bad = good;
        const size_t body = find(c.box);
        ASSERT_NE(body, 0u) << c.box;
        // Added as signed numbers, because the field is -8 when the box's own size is the target.
        const size_t at = static_cast<size_t>(static_cast<long>(body) + c.field);
        // Written big-endian, as PutU32 does, so the reader sees exactly the value in the table.
        for (int i = 0; i < 4; ++i) bad[at + i] = static_cast<uint8_t>(c.value >> (24 - 8 * i));
        const Mp4Result r = ReadMp4Video(bad);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

TEST(Mp4Frames, AFileWithoutAVideoTrackSaysSo) {
    auto file = vt::MakeMp4(ThreeFrames());
    // Turns the handler type into "side", leaving the box sizes and tables intact, so the missing
    // video handler is the only reason to refuse.
    for (size_t i = 0; i + 4 <= file.size(); ++i)
        if (std::equal(file.begin() + static_cast<std::ptrdiff_t>(i), file.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                       "vide"))
            file[i] = 's';
    const Mp4Result r = ReadMp4Video(file);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "no video track");
    EXPECT_FALSE(ReadMp4Video({}).ok);
}

}  // namespace

// The video frames of an MP4 file: where each sample of the first video
// track lies in the file and when it is shown. Plain portable code over
// untrusted bytes: every box size, table count and sample place is checked
// against the bytes that are there, and the tables are capped, so a damaged
// or hostile file gives an error and never a read or an allocation beyond
// it. The frames are whatever the track holds; the player shows those that
// are JPEG pictures (Motion-JPEG in MP4).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace veltrane::media {

struct Mp4Frame {
    uint64_t offset = 0;   // into the file
    uint32_t size = 0;
    uint64_t startMs = 0;  // from the start of the track
    uint32_t durationMs = 0;
};

struct Mp4Video {
    uint32_t width = 0, height = 0;  // the track header's size
    std::vector<Mp4Frame> frames;
    uint64_t durationMs = 0;
};

struct Mp4Result {
    bool ok = false;
    std::string error;  // why not, when not ok
    Mp4Video video;
};

// More samples than this are not a clip this player shows.
inline constexpr uint32_t kMaxMp4Frames = 100000;

// The first video track ("vide" handler) of the file's bytes.
[[nodiscard]] Mp4Result ReadMp4Video(std::span<const uint8_t> file);

}  // namespace veltrane::media

// Any bytes as an MP4 file: the frame reader must not read or allocate
// beyond them, and every frame it gives lies inside them.
#include "outside/mediaplayer/mp4_frames.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto result = veltrane::media::ReadMp4Video({data, size});
    if (!result.ok) return 0;
    for (const auto& frame : result.video.frames)
        if (frame.offset > size || frame.size > size - frame.offset) std::abort();
    return 0;
}

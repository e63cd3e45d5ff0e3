// Feeds arbitrary bytes to the archive reader and the decompressors. The
// first byte picks the way in: a whole archive (every member unpacked), or a
// bare RAR 3.x or RAR 5.0 packed stream, so that mutations reach the
// decoders without first having to pass header CRCs.
#include <cstddef>
#include <cstdint>

#include "outside/rundak/archive_reader.h"
#include "outside/rundak/bit_reader.h"
#include "outside/rundak/byte_source.h"
#include "outside/rundak/rar3_unpacker.h"
#include "outside/rundak/rar5_unpacker.h"
#include "outside/rundak/unpack_output.h"

namespace {

// Enough to pass every decoder state many times over; more only repeated
// them (a PPM stream of a few bytes can name hundreds of kilobytes).
constexpr uint64_t kStreamOutputLimit = 1 << 14;

void FuzzArchive(const uint8_t* data, size_t size) {
    rundak::MemorySource source(data, size);
    rundak::ArchiveReader reader(source);
    if (reader.Open() != rundak::Status::Ok) return;
    rundak::MemberEntry entry;
    // Each header moves forward in the input, so this ends.
    while (reader.Next(entry) == rundak::Status::Ok) {
        rundak::DiscardSink sink;
        reader.Extract(sink);
    }
}

void FuzzStream(bool rar5, const uint8_t* data, size_t size) {
    rundak::MemorySource source(data, size);
    rundak::DiscardSink sink;
    // One unpacker of each kind for the whole run: a fresh one allocated and
    // cleared its 4 MB window for every input, most of the run's time. The
    // first, non-solid member resets every state a member can see (the
    // fuzzing build also drops the PPM model there).
    static rundak::Rar3Unpacker rar3;
    static rundak::Rar5Unpacker rar5Unpacker;
    // Two members in a row, the second solid, to reach the solid paths too.
    if (rar5) {
        rundak::Rar5Unpacker& unpacker = rar5Unpacker;
        for (bool solid : {false, true}) {
            rundak::BitReader in(source, 0, size);
            rundak::UnpackOutput out(sink, kStreamOutputLimit);
            unpacker.Unpack(in, out, 0x40000, solid);
        }
    } else {
        rundak::Rar3Unpacker& unpacker = rar3;
        for (bool solid : {false, true}) {
            rundak::BitReader in(source, 0, size);
            rundak::UnpackOutput out(sink, kStreamOutputLimit);
            unpacker.Unpack(in, out, solid);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    switch (data[0] % 3) {
    case 0: FuzzArchive(data + 1, size - 1); break;
    case 1: FuzzStream(false, data + 1, size - 1); break;
    case 2: FuzzStream(true, data + 1, size - 1); break;
    }
    return 0;
}

// Feeds arbitrary bytes to the archive reader and unpacks every member.
#include <cstddef>
#include <cstdint>

#include "outside/rundak/archive_reader.h"
#include "outside/rundak/byte_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rundak::MemorySource source(data, size);
    rundak::ArchiveReader reader(source);
    if (reader.Open() != rundak::Status::Ok) return 0;
    rundak::MemberEntry entry;
    // Each header moves forward in the input, so this ends.
    while (reader.Next(entry) == rundak::Status::Ok) {
        rundak::DiscardSink sink;
        reader.Extract(sink);
    }
    return 0;
}

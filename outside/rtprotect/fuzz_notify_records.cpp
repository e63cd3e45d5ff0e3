// libFuzzer target: change-record buffers of any shape.
#include "outside/rtprotect/notify_records.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    auto parsed = veltrane::rtprotect::ParseNotifyRecords({data, size});
    size_t total = 0;
    for (const auto& record : parsed.records) total += record.name.size();
    // Every name lies inside the buffer: together they cannot exceed it.
    if (total * 2 > size) __builtin_trap();
    return 0;
}

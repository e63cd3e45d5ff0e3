// Any text must parse without reading outside it, and every pattern taken
// from it must satisfy the rules a valid line obeys.
#include "engine/database/byte_pattern_list.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& pattern : veltrane::engine::ParseBytePatterns(text)) {
        if (pattern.bytes.size() < 8 || pattern.name.size() < 8) abort();
        if (pattern.name.find('|') != std::string::npos || pattern.name.find('\n') != std::string::npos) abort();
    }
    return 0;
}

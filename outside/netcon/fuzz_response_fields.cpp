// Answers come from the network: the field reader must stay inside them.
#include "outside/netcon/response_fields.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"resp", "tag-x", "tag-y", "app", "db", ""}) {
        const std::string value = veltrane::net::GetResponseField(name, answer);
        if (value.size() > size) std::abort();
        if (!value.empty() && answer.find(value) == std::string_view::npos) std::abort();
    }
    return 0;
}

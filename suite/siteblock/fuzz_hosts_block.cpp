// The hosts file is written by other programs and people: cutting our block
// out of any text must not crash, and applying a list must be stable.
#include "suite/siteblock/hosts_block.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace veltrane::siteblock;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string list = "127.0.0.1 ads.example\r\n";
    const std::string once = HostsTextWithList(text, list);
    if (HostsTextWithList(once, list) != once) std::abort();
    const std::string removed = HostsTextWithList(once, std::nullopt);
    if (HostsTextWithList(removed, std::nullopt) != removed) std::abort();
    return 0;
}

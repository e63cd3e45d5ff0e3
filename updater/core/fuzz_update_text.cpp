// Update texts and answers come from the network: neither reader may crash,
// overrun or let an unchecked signature through, whatever the bytes.
#include "updater/core/exchange.h"
#include "updater/core/update_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Feeds the same bytes to both readers and aborts when a parsed entry breaks a promise of
// SignatureEntry: hex digits only, 32 of them for a hash, and no negative size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = veltrane::updater::ParseUpdateText(text);
    for (const auto& entry : parsed.entries) {
        for (char c : entry.signature) {
            const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (!hex) std::abort();
        }
        if (entry.kind == veltrane::updater::SignatureEntry::Kind::Hash && entry.signature.size() != 32) std::abort();
        if (entry.size < 0) std::abort();
    }
    veltrane::updater::RunValues values;
    // The input's length also sets the run's state, so the same bytes always repeat the same run:
    // 7 bytes give mode 1 and installed version 2. The remainder 0 stands for no installed
    // database.
    values.updateMode = size % 3;
    values.installedDbVer = static_cast<int32_t>(size % 5);
    auto field = [&](std::string_view name, std::string_view answer) {
        auto value = veltrane::updater::GetTagValue(answer, name);
        return value ? std::string(*value) : std::string();
    };
    veltrane::updater::DecideResponse(text, values, field);
    return 0;
}

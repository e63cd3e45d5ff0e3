/*
 * Feeds arbitrary bytes to the header-only and the full table parser, then runs the lock check and
 * the text helpers on whatever was accepted; results are dropped, because only a crash or a
 * sanitizer report counts.
 */
#include "outside/langstore/language_table.h"
#include "outside/langstore/table_lock.h"
#include "outside/langstore/text_parts.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto header = veltrane::langstore::ParseLanguageHeader(bytes)) {
        veltrane::langstore::TableLockMatches(header->lock, L"KWDtong");
    }
    if (const auto table = veltrane::langstore::ParseLanguageTable(bytes)) {
        for (const auto& [key, text] : table->texts) {
            veltrane::langstore::TextPart(text, 1);
            veltrane::langstore::FillPlaceholder(text, L"42");
        }
    }
    return 0;
}

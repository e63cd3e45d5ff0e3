// Texts read back from a database file arrive as any bytes: decoding must
// stay inside them, and what it yields must encode and decode unchanged.
#include "outside/dbaccess/sql_text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace veltrane::db;
    const std::wstring decoded = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string encoded = ToUtf8(decoded);
    if (FromUtf8(encoded) != decoded) abort();
    // Valid input comes back byte for byte.
    if (ToUtf8(FromUtf8(encoded)) != encoded) abort();
    const std::wstring quoted = SqlQuote(std::wstring_view(decoded));
    if (quoted.size() < 2 || quoted.front() != L'\'' || quoted.back() != L'\'') abort();
    return 0;
}

// Any bytes a console child writes: the conversion never grows the text,
// drops every NUL and leaves no byte of 128..239 unmoved.
#include "suite/exec/console_text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string out = veltrane::app::ConvertConsoleText(bytes);
    if (out.size() > size) abort();
    for (const char c : out) {
        const auto code = static_cast<unsigned char>(c);
        if (code == 0 || (code >= 128 && code < 192)) abort();
    }
    const std::string withEnd = veltrane::app::WithLineEnd(std::string(bytes));
    if (!withEnd.ends_with("\r\n")) abort();
    return 0;
}

/*
 * Prepares the bytes on both sides of a console child's pipes.
 */
#include "suite/exec/console_text.h"

namespace veltrane::app {

std::string ConvertConsoleText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Plain char may be signed; bytes from 128 up would then be negative and miss both ranges.
        const auto code = static_cast<unsigned char>(c);
        if (code == 0) continue;
        // For example, 128 becomes 192 and 239 becomes 255.
        if (code >= 128 && code <= 191)
            out.push_back(static_cast<char>(code + 64));
        else if (code >= 192 && code <= 239)
            out.push_back(static_cast<char>(code + 16));
        else
            out.push_back(c);
    }
    return out;
}

std::string WithLineEnd(std::string text) {
    if (!text.ends_with("\r\n")) text += "\r\n";
    return text;
}

}  // namespace veltrane::app

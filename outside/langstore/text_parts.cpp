/*
 * Cuts numbered pieces out of a text and fills its placeholder, in both cases scanning forward
 * with find and copying what lies between the hits.
 */
#include "outside/langstore/text_parts.h"

namespace veltrane::langstore {

std::wstring TextPart(std::wstring_view text, int index) {
    static constexpr std::wstring_view kSeparator = L"<#>";
    if (index < 0) {
        return {};
    }
    std::size_t start = 0;
    // Each pass skips one separator: in "a<#>b<#>c" with index 1, start becomes 4, the next
    // separator is found at 5, and "b" is returned.
    for (int piece = 0; piece < index; ++piece) {
        const std::size_t next = text.find(kSeparator, start);
        if (next == std::wstring_view::npos) {
            return {};
        }
        start = next + kSeparator.size();
    }
    const std::size_t end = text.find(kSeparator, start);
    return std::wstring(text.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start));
}

std::wstring FillPlaceholder(std::wstring_view text, std::wstring_view value) {
    static constexpr std::wstring_view kPlaceholder = L"/RPL1/";
    std::wstring out;
    std::size_t start = 0;
    // The search resumes after the placeholder in the input, so a value that itself contains
    // "/RPL1/" is not expanded again.
    for (std::size_t found; (found = text.find(kPlaceholder, start)) != std::wstring_view::npos;
         start = found + kPlaceholder.size()) {
        out.append(text.substr(start, found - start));
        out.append(value);
    }
    out.append(text.substr(start));
    return out;
}

}  // namespace veltrane::langstore

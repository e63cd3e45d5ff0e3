// Any command line: splitting it and checking it as a scan path must stay
// inside the text, and an accepted location never holds a double quote.
#include "app/core/startup/command_line_scan.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text;
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    const std::wstring arguments = veltrane::app::ArgumentsOf(text);
    if (arguments.size() > text.size()) abort();
    const bool folder = size > 0 && (data[0] & 1);
    const auto location = veltrane::app::ScanLocationFor(text, [folder](const std::wstring& path) {
        return path.empty() ? veltrane::app::PathKind::Missing
                            : folder ? veltrane::app::PathKind::Folder : veltrane::app::PathKind::File;
    });
    if (location && location->find(L'"') != std::wstring::npos) abort();
    return 0;
}

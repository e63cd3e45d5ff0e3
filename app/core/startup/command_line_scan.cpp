#include "app/core/startup/command_line_scan.h"

#include "suite/exec/command_line_split.h"
#include "suite/text/list_text.h"

#include <algorithm>

namespace veltrane::app {

std::wstring ArgumentsOf(const std::wstring& fullCommandLine) { return SplitCommandLine(fullCommandLine).arguments; }

std::optional<std::wstring> ScanLocationFor(const std::wstring& commandLine, const PathKindLookup& kindOf) {
    if (TrimBlanks(commandLine).size() < 4) return std::nullopt;
    std::wstring location = commandLine;
    location.erase(std::remove(location.begin(), location.end(), L'"'), location.end());
    const PathKind kind = kindOf(location);
    if (kind == PathKind::Missing) return std::nullopt;
    if (kind == PathKind::Folder) location += location.ends_with(L'\\') ? L"*.*" : L"\\*.*";
    return location;
}

}  // namespace veltrane::app

/*
 * Cuts the arguments from a command line and turns them into a scan location, leaving questions
 * about the disk to the caller's lookup.
 */
#include "app/core/startup/command_line_scan.h"

#include "suite/exec/command_line_split.h"
#include "suite/text/list_text.h"
#include "suite/text/literal_path.h"

#include <algorithm>

namespace veltrane::app {

std::wstring ArgumentsOf(const std::wstring& fullCommandLine) { return SplitCommandLine(fullCommandLine).arguments; }

std::optional<std::wstring> ScanLocationFor(const std::wstring& commandLine, const PathKindLookup& kindOf) {
    if (TrimBlanks(commandLine).size() < 4) return std::nullopt;
    std::wstring given = commandLine;
    given.erase(std::remove(given.begin(), given.end(), L'"'), given.end());
    PathKind kind = PathKind::Missing;
    auto found = text::ExistingGivenPath(given, [&](const std::wstring& path) {
        // Remembers the kind of the path last looked up, so the folder test below needs no second
        // lookup.
        kind = kindOf(path);
        return kind != PathKind::Missing;
    });
    if (!found) return std::nullopt;
    std::wstring location = std::move(*found);
    if (kind == PathKind::Folder) location += location.ends_with(L'\\') ? L"*.*" : L"\\*.*";
    return location;
}

}  // namespace veltrane::app

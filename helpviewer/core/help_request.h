// What the help viewer is asked to show: its command line (the arguments
// after the program path: a topic number, "|", the help folder of the
// user's language) read into a topic, a folder and a page file name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::quenlit {

struct HelpRequest {
    int32_t topic = 0;       // 1 to 13
    std::wstring folder;     // the folder piece followed by "\"
    std::wstring page;       // empty: the folder itself is shown
};

// The arguments of the program's own command line: what follows the
// program path, without the blanks that separate them from it.
std::wstring HelpArguments(std::wstring_view commandLine, std::wstring_view programPath);

// The page file of a topic; empty for a topic without a page.
std::wstring PageForTopic(int32_t topic);

// Nothing when the command line is not one the viewer accepts: shorter than
// 3 characters, without "|", a topic outside 1 to 13, a folder piece empty,
// longer than 20 characters, or one that would leave the help folder
// (holding "\", "/", ":" or "..").
std::optional<HelpRequest> ParseCommandLine(std::wstring_view command);

// programFolder & "\Help\" & folder & page.
std::wstring PagePath(const std::wstring& programFolder, const HelpRequest& request);

}  // namespace veltrane::quenlit

/*
 * Turns the viewer's command line into the path of the page to show. HelpArguments strips the
 * program path, ParseCommandLine checks the rest and splits it at the first bar, PageForTopic
 * looks the topic up in a fixed table, and PagePath joins the pieces. The functions share no
 * state. PagePath checks nothing itself, so it relies on a request that ParseCommandLine has
 * accepted.
 */
#include "helpviewer/core/help_request.h"

#include "suite/exec/program_arguments.h"
#include "suite/text/numeric_text.h"

#include <string>

namespace veltrane::quenlit {
namespace {

constexpr int32_t kFirstTopic = 1;
constexpr int32_t kLastTopic = 13;
constexpr size_t kMaxFolderLength = 20;
constexpr size_t kMinCommandLength = 3;

struct TopicPage {
    int32_t topic;
    const wchar_t* page;
};

// Topics 4, 5 and 13 are in range but have no row, so a request for one is accepted with an empty
// page.
constexpr TopicPage kPages[] = {
    {1, L"test.html"},      {2, L"welcome.html"},  {3, L"setup.html"},      {6, L"update.html"},
    {7, L"rtp.html"},       {8, L"pushmsgs.html"}, {9, L"improve.html"},    {10, L"scantypes.html"},
    {11, L"scandone.html"}, {12, L"moreupdates.html"},
};

// The number is read from ASCII digits only; any other character ends it.
std::string NarrowForNumber(std::wstring_view text) {
    std::string narrow;
    narrow.reserve(text.size());
    // A plain cast could turn a letter into a digit: U+0131 would keep only its low byte 0x31,
    // which is '1'.
    for (wchar_t c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return narrow;
}

// A folder piece names one folder inside "\Help\": a separator, a drive or
// a parent step would take the page path out of it.
bool StaysInHelpFolder(std::wstring_view folder) {
    return folder.find_first_of(L"\\/:") == std::wstring_view::npos && folder.find(L"..") == std::wstring_view::npos;
}

}  // namespace

std::wstring HelpArguments(std::wstring_view commandLine, std::wstring_view programPath) {
    std::wstring_view arguments = suite::ArgumentsAfterProgram(commandLine, programPath);
    while (!arguments.empty() && (arguments.front() == L' ' || arguments.front() == L'\t')) arguments.remove_prefix(1);
    return std::wstring(arguments);
}

std::wstring PageForTopic(int32_t topic) {
    for (const TopicPage& entry : kPages)
        if (entry.topic == topic) return entry.page;
    return {};
}

std::optional<HelpRequest> ParseCommandLine(std::wstring_view command) {
    if (command.size() < kMinCommandLength) return std::nullopt;
    const size_t bar = command.find(L'|');
    if (bar == std::wstring_view::npos) return std::nullopt;
    const std::wstring_view topicPiece = command.substr(0, bar);
    const std::wstring_view folderPiece = command.substr(bar + 1);  // a second "|" stays in it

    const double number = suite::LeadingNumber(NarrowForNumber(topicPiece));
    // Negated so that a NaN is refused too. The test precedes the rounding: 0.9 is refused
    // although it is nearest to 1.
    if (!(number >= kFirstTopic && number <= kLastTopic)) return std::nullopt;
    if (folderPiece.empty() || folderPiece.size() > kMaxFolderLength) return std::nullopt;
    if (!StaysInHelpFolder(folderPiece)) return std::nullopt;

    // "3|en" gives topic 3, folder "en\" and page "setup.html".
    HelpRequest request;
    request.topic = suite::RoundToInt32(number);
    request.folder = std::wstring(folderPiece) + L"\\";
    request.page = PageForTopic(request.topic);
    return request;
}

std::wstring PagePath(const std::wstring& programFolder, const HelpRequest& request) {
    return programFolder + L"\\Help\\" + request.folder + request.page;
}

}  // namespace veltrane::quenlit

// The help viewer's command line: the cases it accepts and refuses, the
// page table, the page path and the arguments taken from the full command
// line the main program writes.
#include "helpviewer/core/help_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veltrane::quenlit {
namespace {

struct Accepted {
    const wchar_t* command;
    int32_t topic;
    const wchar_t* folder;
    const wchar_t* page;
};

TEST(HelpCommandLine, AcceptsATopicAndAFolder) {
    const Accepted cases[] = {
        {L"7|en", 7, L"en\\", L"rtp.html"},
        {L"1|de", 1, L"de\\", L"test.html"},
        {L"2|en", 2, L"en\\", L"welcome.html"},
        {L"13|en", 13, L"en\\", L""},                 // the folder itself
        {L"4|en", 4, L"en\\", L""},                   // a topic without a page
        {L"12.5|en", 12, L"en\\", L"moreupdates.html"},  // halves to even
        {L"11.5|en", 12, L"en\\", L"moreupdates.html"},
        {L"1.4|en", 1, L"en\\", L"test.html"},
        {L" 6|en", 6, L"en\\", L"update.html"},       // blanks before the number
        {L"10abc|en", 10, L"en\\", L"scantypes.html"},  // the leading number only
        {L"2|en|x", 2, L"en|x\\", L"welcome.html"},   // a second "|" stays in the folder
        {L"3|abcdefghijklmnopqrst", 3, L"abcdefghijklmnopqrst\\", L"setup.html"},  // 20 characters
        {L"8|e", 8, L"e\\", L"pushmsgs.html"},
        {L"9|en.x", 9, L"en.x\\", L"improve.html"},  // a single dot is a name
    };
    for (const Accepted& c : cases) {
        const std::optional<HelpRequest> request = ParseCommandLine(c.command);
        ASSERT_TRUE(request) << c.command;
        EXPECT_EQ(request->topic, c.topic) << c.command;
        EXPECT_EQ(request->folder, c.folder) << c.command;
        EXPECT_EQ(request->page, c.page) << c.command;
    }
}

TEST(HelpCommandLine, RefusesWhatItCannotShow) {
    const wchar_t* cases[] = {
        L"", L"7|", L"7e", L"|en", L"7 en", L"0|en", L"0.6|en", L"14|en", L"13.5|en", L"-1|en", L"x|en",
        L"3|abcdefghijklmnopqrstu",  // 21 characters
        L"7|",                       // ends with the "|"
        L"|7en",                     // begins with it: topic 0
    };
    for (const wchar_t* command : cases) EXPECT_FALSE(ParseCommandLine(command)) << command;
}

TEST(HelpCommandLine, RefusesAFolderThatLeavesTheHelpFolder) {
    // The page path must stay under "\Help\": no separator, drive or parent
    // step in the folder piece.
    const wchar_t* cases[] = {L"7|..", L"7|en\\..\\..", L"7|..\\x", L"7|en/x", L"7|C:", L"7|x:y", L"7|\\\\srv\\s",
                              L"7|/etc", L"7|a..b"};
    for (const wchar_t* command : cases) EXPECT_FALSE(ParseCommandLine(command)) << command;
}

TEST(HelpCommandLine, PageTable) {
    const std::pair<int32_t, const wchar_t*> table[] = {
        {1, L"test.html"},  {2, L"welcome.html"},   {3, L"setup.html"},     {4, L""},
        {5, L""},           {6, L"update.html"},    {7, L"rtp.html"},       {8, L"pushmsgs.html"},
        {9, L"improve.html"}, {10, L"scantypes.html"}, {11, L"scandone.html"}, {12, L"moreupdates.html"},
        {13, L""},          {0, L""},               {14, L""},
    };
    for (const auto& [topic, page] : table) EXPECT_EQ(PageForTopic(topic), page) << topic;
}

TEST(HelpCommandLine, PagePathUnderTheProgramFolder) {
    EXPECT_EQ(PagePath(L"C:\\Program Files\\Veltrane", *ParseCommandLine(L"7|en")),
              L"C:\\Program Files\\Veltrane\\Help\\en\\rtp.html");
    EXPECT_EQ(PagePath(L"C:\\V", *ParseCommandLine(L"13|de")), L"C:\\V\\Help\\de\\");
}

TEST(HelpCommandLine, ArgumentsAfterTheProgramPath) {
    const std::wstring self = L"C:\\Program Files (x86)\\Veltrane\\Quenlit.dll";
    EXPECT_EQ(HelpArguments(L"\"C:\\Program Files (x86)\\Veltrane\\Quenlit.dll\" 7|en", self), L"7|en");
    EXPECT_EQ(HelpArguments(L"C:\\Program Files (x86)\\Veltrane\\Quenlit.dll 7|en", self), L"7|en");
    EXPECT_EQ(HelpArguments(L"Quenlit.dll 2|de", self), L"2|de");
    EXPECT_EQ(HelpArguments(L"\"C:\\Program Files (x86)\\Veltrane\\Quenlit.dll\"", self), L"");
}

}  // namespace
}  // namespace veltrane::quenlit

// The shipped help pages: every topic of the page table has its page in
// every language, and every link and picture a page names inside its own
// folder is there (only the test page names a missing page, on purpose).
#include "helpviewer/core/help_request.h"
#include "outside/htmlview/core/html_parser.h"
#include "outside/htmlview/core/page_layout.h"
#include "outside/htmlview/core/page_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::quenlit {
namespace {

namespace fs = std::filesystem;

const fs::path kPages = HELP_PAGES_DIR;
const char* const kLanguages[] = {"en", "de"};

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HelpPages, EveryTopicHasItsPageInEveryLanguage) {
    for (const char* language : kLanguages) {
        for (int32_t topic = 1; topic <= 13; ++topic) {
            const std::wstring page = PageForTopic(topic);
            if (page.empty()) continue;
            const fs::path file = kPages / language / page;
            EXPECT_TRUE(fs::is_regular_file(file)) << file;
            EXPECT_NE(Read(file).find("<h1>"), std::string::npos) << file;
        }
    }
}

TEST(HelpPages, LinksAndPicturesInsideTheFolderExist) {
    const std::regex reference(R"re((href|src)="([^"]*)")re");
    for (const char* language : kLanguages) {
        for (const auto& entry : fs::directory_iterator(kPages / language)) {
            if (entry.path().extension() != ".html") continue;
            const std::string text = Read(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it) {
                const std::string target = (*it)[2];
                if (target.find("://") != std::string::npos || target.find("..") != std::string::npos) continue;
                if (entry.path().filename() == "test.html" && target == "missing.html") continue;
                const bool staged = fs::exists(kPages / language / target) || fs::exists(kPages / "images" / target);
                EXPECT_TRUE(staged) << entry.path() << " names " << target;
            }
        }
    }
}

// The panel's close button lies over the page's top left corner (4 pixels in,
// 25 high): every page, the shipped ones and the viewer's own, starts its
// first line below it.
TEST(HelpPages, TheFirstLineStartsBelowTheCloseButton) {
    constexpr int kCloseButtonBottom = 4 + 25;
    const htmlview::TextMeasure measure{
        .width = [](std::string_view text, const htmlview::FontStyle&) { return static_cast<int>(text.size()) * 7; },
        .lineHeight = [](const htmlview::FontStyle&) { return 20; },
        .picture = [](const std::string&) { return std::optional<htmlview::PictureSize>(); },
    };
    std::vector<std::pair<std::string, std::string>> pages = {
        {"error page", htmlview::ErrorPage("x.html", "missing")},
        {"folder list", htmlview::FolderListPage("en", {"a.html"})},
    };
    for (const char* language : kLanguages)
        for (const auto& entry : fs::directory_iterator(kPages / language))
            if (entry.path().extension() == ".html") pages.emplace_back(entry.path().string(), Read(entry.path()));
    for (const auto& [name, text] : pages) {
        const htmlview::ParseResult parsed = htmlview::ParseHtml(text);
        ASSERT_TRUE(parsed.ok) << name << ": " << parsed.error;
        const htmlview::PageLayout layout = htmlview::LayOutPage(parsed.document, 400, measure);
        ASSERT_FALSE(layout.runs.empty()) << name;
        EXPECT_GT(layout.runs[0].y, kCloseButtonBottom) << name;
    }
}

}  // namespace
}  // namespace veltrane::quenlit

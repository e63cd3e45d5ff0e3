// The shipped help pages: every topic of the page table has its page in
// every language, and every link and picture a page names inside its own
// folder is there (only the test page names a missing page, on purpose).
#include "helpviewer/core/help_request.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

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

}  // namespace
}  // namespace veltrane::quenlit

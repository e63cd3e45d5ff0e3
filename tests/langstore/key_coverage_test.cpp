// Every text key that the programs look up, and every key the product's
// screens are known to use, must exist in every shipped language table; the
// tables must agree on their keys and on the "<#>" pieces and "/RPL1/"
// markers that the code relies on.

#include "outside/langstore/language_table.h"
#include "outside/langstore/store_password.h"
#include "outside/langstore/table_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace veltrane::langstore {
namespace {

namespace fs = std::filesystem;

// The build supplies both paths as macros. The tests read the source tree at run time, so it has
// to be present where they run.
const fs::path kSourceRoot = VELTRANE_SOURCE_ROOT;
const fs::path kTestData = VELTRANE_KEY_TEST_DATA;
const fs::path kLocales = kSourceRoot / "outside" / "langstore" / "locales";

// Binary mode keeps the bytes as they are on disk, line ends included. A file that cannot be
// opened gives an empty string, not an error, so callers have to notice missing content
// themselves.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Non-empty lines that are not comments.
std::vector<std::string> ReadList(const fs::path& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);) {
        // The binary read leaves the CR of a CRLF line end in place; kept, it would become part of
        // the key and no table would contain it.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}

struct ShippedTable {
    // Name without its folder, used in failure messages.
    std::string file;
    LanguageTable table;
};

std::vector<ShippedTable> LoadShippedTables() {
    std::vector<ShippedTable> tables;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kLocales)) {
        if (entry.path().extension() == ".lang") {
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified. Sorting makes the first table, which the comparison test
    // takes as its reference, the same on every run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        auto table = ParseLanguageTable(ReadFile(file));
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. A
        // table that does not parse is reported and left out, so the others still get checked.
        EXPECT_TRUE(table) << file << " does not parse";
        if (table) {
            tables.push_back({file.filename().string(), std::move(*table)});
        }
    }
    return tables;
}

// Quoted names of the text-key families found in the program sources (tests
// are left out: they use made-up keys on purpose).
std::map<std::string, std::string> KeysQuotedInSources() {
    // Group 1 is the key without its quotes. The last character must be a letter or digit, so a
    // literal such as "TEXT_MALTYPEINFO_", to which a number is appended, is not taken for a key.
    // An L before the opening quote does not matter, so wide literals are found too.
    static const std::regex kKeyLiteral(
        "\"((?:TEXT|TDESC|BUTTON|BUTTTON|MSGBOX|CMENU|UPDATE|REALTIME)_[A-Z0-9_]*[A-Z0-9]|MAIN_WINDOW_TITLE|"
        "HELP_DIRECTORY)\"");
    std::vector<std::regex> ignored;
    // Each line of the list is a regular expression; a malformed one throws while it is being
    // built.
    for (const auto& pattern : ReadList(kTestData / "not_language_names.txt")) {
        ignored.emplace_back(pattern);
    }
    std::map<std::string, std::string> keys;  // key -> first file quoting it
    for (const char* area : {"outside", "libs", "app", "engine", "background", "updater", "helpviewer",
                             "uninstaller", "tools"}) {
        const fs::path root = kSourceRoot / area;
        if (!fs::is_directory(root)) {
            continue;
        }
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory() && it->path().filename() == "fuzz-seeds") {
                // Only keeps the iterator from descending into this folder; the walk goes on with
                // the next entry beside it.
                it.disable_recursion_pending();
                continue;
            }
            const std::string ext = it->path().extension().string();
            if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".rc" && ext != ".inl")) {
                continue;
            }
            const std::string text = ReadFile(it->path());
            // The iterator points into the text, so the string has to outlive the loop and cannot
            // be a temporary.
            for (std::sregex_iterator m(text.begin(), text.end(), kKeyLiteral), end; m != end; ++m) {
                const std::string key = (*m)[1];
                // regex_match needs the whole key to match: a pattern TEXT_A does not ignore
                // TEXT_AB.
                const bool skip = std::any_of(ignored.begin(), ignored.end(),
                                              [&](const std::regex& r) { return std::regex_match(key, r); });
                if (!skip) {
                    // emplace leaves an existing entry alone, so a key quoted in several files
                    // keeps the first one met. The file only serves the failure message.
                    keys.emplace(key, fs::relative(it->path(), kSourceRoot).string());
                }
            }
        }
    }
    return keys;
}

// Counts without overlap: "A<#>B<#>C" gives 2 for "<#>". The mark must not be empty, because the
// search would then never move on.
int CountOf(const std::wstring& text, const std::wstring& mark) {
    int count = 0;
    for (std::size_t at = text.find(mark); at != std::wstring::npos; at = text.find(mark, at + mark.size())) {
        ++count;
    }
    return count;
}

class ShippedTables : public ::testing::Test {
protected:
    // Parsed once for all tests of the suite.
    static const std::vector<ShippedTable>& tables() {
        // Filled on the first call, so a table that does not parse is reported in whichever test
        // asks first.
        static const std::vector<ShippedTable> loaded = LoadShippedTables();
        return loaded;
    }
};

TEST_F(ShippedTables, AtLeastTwoLanguagesOpenWithTheStorePassword) {
    ASSERT_GE(tables().size(), 2u);
    std::set<std::wstring> names;
    for (const auto& shipped : tables()) {
        EXPECT_TRUE(TableLockMatches(shipped.table.header.lock, kLanguageStorePassword)) << shipped.file;
        // insert reports false in second when the name is already in the set.
        EXPECT_TRUE(names.insert(shipped.table.header.name).second) << "two tables named the same: " << shipped.file;
    }
}

TEST_F(ShippedTables, HoldEveryKeyTheProductUses) {
    const auto named = ReadList(kTestData / "named_keys.txt");
    // A missing or cut list reads as few or no keys, and the loops below would then pass without
    // checking anything.
    ASSERT_GT(named.size(), 400u);
    for (const auto& shipped : tables()) {
        for (const auto& key : named) {
            EXPECT_TRUE(shipped.table.texts.count(key)) << shipped.file << " lacks " << key;
        }
    }
}

TEST_F(ShippedTables, HoldEveryKeyTheCodeLooksUp) {
    const auto quoted = KeysQuotedInSources();
    // The engine's own lookups at least are found, so the scan itself works.
    ASSERT_TRUE(quoted.count("TEXT_TACTION_RISK_LEVEL"));
    for (const auto& shipped : tables()) {
        for (const auto& [key, file] : quoted) {
            EXPECT_TRUE(shipped.table.texts.count(key)) << shipped.file << " lacks " << key << " (used in " << file
                                                        << ")";
        }
    }
}

TEST_F(ShippedTables, AgreeOnKeysPiecesAndPlaceholders) {
    ASSERT_FALSE(tables().empty());
    // The first table by file name. Equal key counts plus every reference key being present mean
    // equal key sets, so an extra key shows up as well. The reference is also compared with
    // itself, which puts its own texts through the check for empty ones.
    const auto& reference = tables().front();
    for (const auto& shipped : tables()) {
        EXPECT_EQ(shipped.table.texts.size(), reference.table.texts.size()) << shipped.file;
        for (const auto& [key, text] : reference.table.texts) {
            const auto other = shipped.table.texts.find(key);
            if (other == shipped.table.texts.end()) {
                ADD_FAILURE() << shipped.file << " lacks " << key;
                continue;
            }
            // Pieces are picked by position, so their separators must match in number. For
            // "/RPL1/" it is enough that both texts have it or both lack it.
            EXPECT_EQ(CountOf(other->second, L"<#>"), CountOf(text, L"<#>")) << shipped.file << " " << key;
            EXPECT_EQ(CountOf(other->second, L"/RPL1/") > 0, CountOf(text, L"/RPL1/") > 0)
                << shipped.file << " " << key;
            EXPECT_FALSE(other->second.empty()) << shipped.file << " " << key;
        }
    }
}

}  // namespace
}  // namespace veltrane::langstore

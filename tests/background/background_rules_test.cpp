// The settings rules of the background process, the list choice, the
// in-memory unpacking of a list, and the names tied to a drive's engine.
#include "background/core/background_settings.h"
#include "suite/siteblock/block_lists.h"
#include "background/core/drive_engines.h"
#include "tests/zelvor/zip_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace veltrane::background {

using siteblock::ChooseBlockList;
using siteblock::UnpackBlockList;
namespace {

// The map is copied into the reader, because the tests pass temporaries that are gone before a
// stored reader would be called.
SettingReader FromMap(const std::map<std::wstring, int32_t>& values) {
    return [values](const wchar_t* name) -> std::optional<int32_t> {
        const auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

TEST(BackgroundSettingsRead, EveryValuePresentIsTakenAndOnlyOneCountsAsOn) {
    BackgroundSettings settings;
    // Both 2 and -1 are non-zero, so a plain truth test would wrongly switch their fields on.
    // Language is a number and is taken as it is.
    ReadSettings(settings, FromMap({{L"ParentalControl", 1}, {L"RTProtection", 2}, {L"AdBlocker", 1},
                                    {L"ScanAutoClean", -1}, {L"ScanQuarantine", 1}, {L"AppAutoLaunch", 0},
                                    {L"AppEffects", 1}, {L"Language", 3}}));
    EXPECT_TRUE(settings.ParentalControl);
    EXPECT_FALSE(settings.RTProtection);  // 2 is not on
    EXPECT_TRUE(settings.AdBlocker);
    EXPECT_FALSE(settings.ScanAutoClean);
    EXPECT_TRUE(settings.ScanQuarantine);
    EXPECT_FALSE(settings.AppAutoLaunch);
    EXPECT_TRUE(settings.AppEffects);
    EXPECT_EQ(settings.Language, 3);
}

// A missing ParentalControl (the first value read) must neither stop the
// reading nor switch protection off.
TEST(BackgroundSettingsRead, AMissingValueKeepsItsFieldAndTheOthersAreRead) {
    BackgroundSettings settings;
    settings.ParentalControl = true;
    settings.Language = 2;
    ReadSettings(settings, FromMap({{L"RTProtection", 1}, {L"AdBlocker", 1}, {L"AppEffects", 1}}));
    EXPECT_TRUE(settings.ParentalControl);
    EXPECT_TRUE(settings.RTProtection);
    EXPECT_TRUE(settings.AdBlocker);
    EXPECT_TRUE(settings.AppEffects);
    EXPECT_EQ(settings.Language, 2);

    // A second read into the same settings tells a stored 0 from a missing value: RTProtection is
    // cleared, while AdBlocker keeps the true it got from the first read.
    ReadSettings(settings, FromMap({{L"RTProtection", 0}}));
    EXPECT_FALSE(settings.RTProtection);
    EXPECT_TRUE(settings.AdBlocker);
}

TEST(BackgroundSettingsCompare, SiteBlockAndEngineChangesAreToldApart) {
    // Each case after the first changes one field of a default object, so a flag that comes up can
    // be traced to that field alone.
    const BackgroundSettings applied;
    struct Case {
        const char* name;
        void (*change)(BackgroundSettings&);
        bool siteBlock, engines;
    };
    const Case cases[] = {
        {"nothing", [](BackgroundSettings&) {}, false, false},
        {"AdBlocker", [](BackgroundSettings& s) { s.AdBlocker = true; }, true, false},
        {"ParentalControl", [](BackgroundSettings& s) { s.ParentalControl = true; }, true, false},
        {"ScanAutoClean", [](BackgroundSettings& s) { s.ScanAutoClean = true; }, false, true},
        {"ScanQuarantine", [](BackgroundSettings& s) { s.ScanQuarantine = true; }, false, true},
        {"AppEffects", [](BackgroundSettings& s) { s.AppEffects = true; }, false, true},
        // Protection and the language are acted on elsewhere.
        {"RTProtection", [](BackgroundSettings& s) { s.RTProtection = true; }, false, false},
        {"Language", [](BackgroundSettings& s) { s.Language = 4; }, false, false},
    };
    for (const auto& c : cases) {
        BackgroundSettings current;
        c.change(current);
        const SettingsChanges changes = CompareSettings(applied, current);
        EXPECT_EQ(changes.siteBlock, c.siteBlock) << c.name;
        EXPECT_EQ(changes.engines, c.engines) << c.name;
    }
}

TEST(BlockListChoice, EachCombinationOfTheSettingsHasItsList) {
    // With both settings off there is no list at all, and the result must be tested before it is
    // dereferenced. With both on, one combined list is chosen, not the two single ones.
    EXPECT_FALSE(ChooseBlockList(false, false));
    EXPECT_EQ(std::wstring(ChooseBlockList(true, false)->resourceName), L"ADBLK");
    EXPECT_EQ(std::wstring(ChooseBlockList(false, true)->resourceName), L"PCONT");
    EXPECT_EQ(std::wstring(ChooseBlockList(true, true)->resourceName), L"FCBLK");
    EXPECT_EQ(std::string(ChooseBlockList(true, true)->memberName), "fcblk");
}

// The span only views the text, so the string has to outlive it; the callers pass named strings
// and not temporaries.
std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(BlockListUnpack, GivesTheMemberBytesUnchanged) {
    // The blank line and the space before the last line end are there on purpose: trimming or
    // rewriting line ends would change the text and fail the comparison.
    const std::string list = "127.0.0.1 a.example\r\n\r\n127.0.0.1 b.example \r\n";
    // The wanted member comes second, inside a folder and in upper case, so asking for "adblk"
    // finds it only if position, folder and case do not matter.
    const std::string zip = testing::ZipWriter().AddDeflated("other", "x").AddDeflated("lists/ADBLK", list).Build();
    EXPECT_EQ(UnpackBlockList(Bytes(zip), "adblk"), list);
}

TEST(BlockListUnpack, RefusesWhatIsNoUsableList) {
    const std::string list = "127.0.0.1 a.example\r\n";
    struct Case {
        const char* name;
        std::string zip;
    };
    // The first case has the signature of a local file header with no archive behind it, so the
    // signature alone must not be enough. The nine-byte member is intact but holds an address
    // without a host. In the checksum case the data is a good list and only the stored CRC is
    // wrong, and flags = 1 sets the ZIP bit for encryption. Every refusal has to come back as an
    // empty result.
    const Case cases[] = {
        {"not a zip", "PK\x03\x04 nothing else"},
        {"member missing", testing::ZipWriter().AddDeflated("pcont", list).Build()},
        {"nine bytes", testing::ZipWriter().AddStored("adblk", "127.0.0.1").Build()},
        {"bad crc", testing::ZipWriter().Add({.name = "adblk", .data = list, .deflate = true, .crc = 1234}).Build()},
        {"encrypted", testing::ZipWriter().Add({.name = "adblk", .data = list, .flags = 1}).Build()},
        {"empty", ""},
    };
    for (const auto& c : cases) EXPECT_FALSE(UnpackBlockList(Bytes(c.zip), "adblk")) << c.name;
}

TEST(DriveEngineNames, CommandLineIsQuotedAndCarriesTheLowerCaseCode) {
    // The drive index counts from 0 for a, so 2 gives 97 + 2 = 99 and 25 gives 122. The quotes
    // keep a path with spaces one argument, and they are there for a path without spaces too.
    EXPECT_EQ(EngineCommandLine(L"C:\\Program Files (x86)\\Veltrane", 2),
              L"\"C:\\Program Files (x86)\\Veltrane\\Engine.dll\" -Embedding 99");
    EXPECT_EQ(EngineCommandLine(L"D:\\V", 25), L"\"D:\\V\\Engine.dll\" -Embedding 122");
}

// The engine names its folder after the upper-case letter: that is the one
// holding its leftovers.
TEST(DriveEngineNames, ArchiveFolderIsTheEnginesOwn) {
    // The last two digits are the upper-case code: 65 for index 0 and 65 + 25 = 90 for index 25.
    // The command line counts from 97 instead, so using one code for both would point at a folder
    // the engine does not use.
    EXPECT_EQ(EngineArchiveFolder(L"C:\\windows", 0), L"C:\\windows\\Temp\\___avtemparch01765");
    EXPECT_EQ(EngineArchiveFolder(L"C:\\windows", 25), L"C:\\windows\\Temp\\___avtemparch01790");
}

}  // namespace
}  // namespace veltrane::background

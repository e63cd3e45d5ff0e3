// The custom scan dialog's rules without a window: the defaults and the
// request they give, the enabling rules, the choices kept across repaints
// (the page no longer re-applies its defaults), the location caption, the
// wheel step and the browse loop.
#include "app/core/scan/scan_params.h"
#include "app/dialogs/adv_scan_options.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace veltrane::app::dialogs {
namespace {

// Checks the custom scan dialog's rules as plain values. Clicks change an AdvScanOptions, its
// Choices() give what SetupAdvancedScan turns into scan parameters, and free functions handle the
// location caption, the wheel and the browse loop. In the test of the switches one object goes
// through a chain of clicks, so each expectation depends on the clicks before it. The other rules
// are checked with separate inputs.
TEST(AdvScanOptions, TheDefaultsWriteTheExpectedRequest) {
    const AdvScanOptions options;
    EXPECT_TRUE(options.scanProcesses);
    EXPECT_FALSE(options.noAllExtEnabled);
    EXPECT_FALSE(options.fileExtensionsEnabled);
    EXPECT_EQ(options.fileExtensions, L"*.*;");
    EXPECT_TRUE(options.detectArchEnabled);
    EXPECT_TRUE(options.sizeLimitsEnabled);
    EXPECT_FALSE(options.scanExcluded);

    ScanParams params;
    ResetScanParams(params);
    ScanPresetSources sources;
    // A list that must not show up in the result: with all extensions scanned, Extensions comes
    // out as "0.****" instead.
    sources.peExtensions = L"0.EXE***";
    SetupAdvancedScan(params, L"C:\\data\\", options.Choices(), sources);
    // The location already ends in a backslash, and the file pattern is appended to it.
    EXPECT_EQ(params.Targets, L"C:\\data\\*.*");
    EXPECT_EQ(params.Extensions, L"0.****");
    EXPECT_EQ(params.ScanProcesses, kOn);
    EXPECT_EQ(params.ScanRegistry, kOff);
    EXPECT_EQ(params.ScanAllExtensions, kOn);
    EXPECT_EQ(params.ScanArchives, kOn);
    EXPECT_EQ(params.DetectArchiveByHeader, kOff);
    EXPECT_EQ(params.UseSizeLimit, kOn);
    EXPECT_EQ(params.MinFileSize, 0);
    // The limits are in bytes, so the default of 5 megabytes arrives as 5242880.
    EXPECT_EQ(params.MaxFileSize, 5 * 1048576);
    EXPECT_EQ(params.MinArchiveSize, 0);
    EXPECT_EQ(params.MaxArchiveSize, 10 * 1048576);
    EXPECT_EQ(params.ExcludedLocations, L"");
}

TEST(AdvScanOptions, TheSwitchesAndPairsFollowTheirRules) {
    AdvScanOptions options;
    options.AllExtensionsClicked(false);
    EXPECT_TRUE(options.noAllExtEnabled);
    // A pair has at most one true item. Enabling it chooses the first, and disabling it clears
    // both.
    EXPECT_EQ(options.noAllExt, (std::array<bool, 2>{true, false})) << "only program files chosen";
    EXPECT_FALSE(options.fileExtensionsEnabled);
    EXPECT_EQ(options.fileExtensions, L"*.*;");

    options.NoAllExtClicked(1);
    EXPECT_EQ(options.noAllExt, (std::array<bool, 2>{false, true}));
    EXPECT_TRUE(options.fileExtensionsEnabled);
    EXPECT_TRUE(options.selectFileExtensions);
    options.fileExtensions = L"*.exe; *.dll;";
    // A second click on the chosen item must neither switch it off nor put "*.*;" back over the
    // typed list.
    options.NoAllExtClicked(1);  // the chosen item stays chosen
    EXPECT_EQ(options.noAllExt, (std::array<bool, 2>{false, true}));
    EXPECT_EQ(options.Choices().fileExtensions, L"*.exe; *.dll;");
    EXPECT_FALSE(options.Choices().onlyPeExtensions);

    options.NoAllExtClicked(0);
    EXPECT_FALSE(options.fileExtensionsEnabled);
    // Going back to the first item does drop the typed list.
    EXPECT_EQ(options.fileExtensions, L"*.*;");
    EXPECT_TRUE(options.Choices().onlyPeExtensions);

    options.AllExtensionsClicked(true);
    EXPECT_FALSE(options.noAllExtEnabled);
    EXPECT_EQ(options.noAllExt, (std::array<bool, 2>{false, false}));

    options.ArchivesClicked(false);
    EXPECT_FALSE(options.detectArchEnabled);
    EXPECT_EQ(options.detectArch, (std::array<bool, 2>{false, false}));
    options.ArchivesClicked(true);
    EXPECT_EQ(options.detectArch, (std::array<bool, 2>{true, false})) << "by extension again";
    options.DetectArchClicked(1);
    EXPECT_TRUE(options.Choices().detectByHeader);

    options.SizeLimitClicked(false);
    EXPECT_FALSE(options.sizeLimitsEnabled);
    EXPECT_FALSE(options.Choices().useSizeLimit);
    options.SizeLimitClicked(true);
    EXPECT_TRUE(options.sizeLimitsEnabled);
}

TEST(AdvScanOptions, TheLocationCaptionIsWholeUpTo33Characters) {
    const std::wstring of33 = L"C:\\" + std::wstring(30, L'a');
    // 3 + 15 + 16 characters make 34, one more than fits.
    const std::wstring of34 = L"C:\\" + std::wstring(15, L'b') + std::wstring(16, L'c');
    EXPECT_EQ(LocationCaption(L"C:\\"), L"C:\\");
    EXPECT_EQ(LocationCaption(of33), of33);
    // The first 15 characters, three dots and the last 15 make 33; the four characters at 15 to 18
    // are dropped.
    EXPECT_EQ(LocationCaption(of34), of34.substr(0, 15) + L"..." + of34.substr(19));
    EXPECT_EQ(LocationCaption(of34).size(), 33u);
}

// A negative key scrolls down and raises the value by 32 per 120. 390 would become 422 and stops
// at 400; 10 would become -22 and stops at 0.
TEST(AdvScanOptions, AWheelNotchMoves32AndStaysInRange) {
    struct Case {
        int32_t value, key, expected;
    } cases[] = {
        {0, -120, 32}, {32, 120, 0}, {0, 120, 0}, {390, -120, 400}, {400, -120, 400}, {10, 120, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(WheelScrollValue(c.value, c.key, 0, 400), c.expected) << c.value << " " << c.key;
    // The upper limit lies below the lower one here, and the lower one must win.
    EXPECT_EQ(WheelScrollValue(0, -120, 0, -50), 0) << "a page shorter than its viewport does not scroll";
}

TEST(AdvScanOptions, TheBrowseLoopAcceptsAsksOrKeeps) {
    struct Case {
        const char* name;
        std::deque<std::wstring> answers;
        std::deque<bool> again;
        std::optional<std::wstring> result;
        int asked;
    } cases[] = {
        {"cancel keeps the location", {L""}, {}, std::nullopt, 0},
        {"three characters are a location", {L"  C:\\ "}, {}, L"C:\\", 0},
        {"two characters ask; no keeps", {L"C:"}, {false}, std::nullopt, 1},
        {"one character asks; yes browses again", {L"C", L"D:\\data\\"}, {true}, L"D:\\data\\", 1},
    };
    // Not const, because the callbacks use up the queues. Each queue must hold as many answers as
    // the loop will request, since front() on an empty deque is undefined.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        const auto result = BrowseForLocation(
            [&] {
                const std::wstring next = c.answers.front();
                c.answers.pop_front();
                return next;
            },
            [&] {
                ++asked;
                const bool yes = c.again.front();
                c.again.pop_front();
                return yes;
            });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(asked, c.asked);
        // An answer left over would mean that the loop ended too early.
        EXPECT_TRUE(c.answers.empty());
    }
}

}  // namespace
}  // namespace veltrane::app::dialogs

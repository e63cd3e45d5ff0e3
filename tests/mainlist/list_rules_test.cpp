// The main window list's rules and the settings switches' rules, without a
// window: modes and widths, process rows, marking, menu states, double-click
// targets, the clean-up pass's table, and what each switch click saves.
#include "app/mainwindow/list_rules.h"
#include "app/mainwindow/settings_switches.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace veltrane::app;

namespace {

TEST(ListModes, ColumnsSortingAndIconsOfEachMode) {
    struct Case {
        int32_t mode;
        std::vector<std::wstring> keys;
        // Expected pixel widths for a list 533 wide. By the width rule tested below, a share of
        // 2.0 gives 106.6, so 107, a share of 1.3 gives 69.29, so 69, and an offset of -40 gives
        // 493.
        std::vector<int32_t> widthsAt533;
        bool descending, system;
        int32_t iconSize;
        std::vector<std::wstring> icons;
    } cases[] = {
        {1, {L"TEXT_LV1_1", L"TEXT_LV1_2", L"TEXT_LV1_3", L"TEXT_LV1_4"}, {107, 53, 53, 256}, false, true, 20, {}},
        {2, {L"TEXT_LV2_1", L"TEXT_LV2_2", L"TEXT_LV2_3", L"TEXT_LV2_4"}, {107, 69, 53, 240}, false, false, 24,
         {L"MALICON", L"AOKICON", L"SELICON"}},
        {3, {L""}, {493}, true, false, 24, {L"AVSICON", L"RTPICON", L"EXPICON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto look = ListModeOf(c.mode);
        // These two checks must end the test on failure: the look is dereferenced next, and the
        // loop indexes its columns by the number of expected keys.
        ASSERT_TRUE(look);
        ASSERT_EQ(look->columns.size(), c.keys.size());
        for (size_t i = 0; i < c.keys.size(); ++i) {
            // A column may carry a null header key. It is read as an empty text here, because
            // comparing a null pointer with a std::wstring is undefined.
            EXPECT_EQ(look->columns[i].headerKey ? look->columns[i].headerKey : L"", c.keys[i]);
            EXPECT_EQ(ColumnWidthFor(look->columns[i], 533.0f), c.widthsAt533[i]) << i;
        }
        EXPECT_EQ(look->descending, c.descending);
        EXPECT_EQ(look->systemIcons, c.system);
        EXPECT_EQ(look->iconSize, c.iconSize);
        EXPECT_EQ(std::vector<std::wstring>(look->iconNames.begin(), look->iconNames.end()), c.icons);
    }
    // Numbers just outside 1 to 3 have no look, so a caller has to test the result before using
    // it.
    for (int32_t other : {0, 4, -1}) EXPECT_FALSE(ListModeOf(other)) << other;
}

TEST(ListModes, WidthsAreSinglePrecisionRoundedHalvesToEven) {
    // A positive second value counts tenths of the list's width, and a negative one is added to
    // the whole width, so -40 leaves 766 of 806. Both halves are needed to pin the rounding: 12.5
    // to 12 rules out rounding halves up, and 13.5 to 14 rules out cutting the fraction off.
    const ListColumnLook half{L"", 1.0f}, twice{L"", 2.0f}, share{L"", 1.3f}, rest{nullptr, -40.0f};
    struct Case {
        // Held by reference, so the four columns above must outlive the table.
        const ListColumnLook& column;
        float width;
        int32_t expected;
    } cases[] = {
        {half, 125.0f, 12},   // 12.5 to even
        {half, 135.0f, 14},   // 13.5 to even
        {twice, 125.0f, 25},
        {share, 100.0f, 13},  // 1.3 in single precision times 10
        {share, 805.0f, 105}, // 104.65
        {rest, 40.0f, 0},
        {rest, 806.0f, 766},
    };
    for (const Case& c : cases) EXPECT_EQ(ColumnWidthFor(c.column, c.width), c.expected) << c.width;
}

TEST(ProcessRows, ItemTextAndCountCaption) {
    EXPECT_EQ(ProcessItemText(L"[System Process]"), L"  System Idle Process");
    // The system process name is matched with its case; any other spelling is kept as it is. Two
    // blanks are put in front in each case, even for an empty name.
    EXPECT_EQ(ProcessItemText(L"[system process]"), L"  [system process]");
    EXPECT_EQ(ProcessItemText(L"explorer.exe"), L"  explorer.exe");
    EXPECT_EQ(ProcessItemText(L""), L"  ");
    EXPECT_EQ(ProcessCountCaption(L"/RPL1/ processes (/RPL1/)", 1024), L"1024 processes (1024)");
    EXPECT_EQ(ProcessCountCaption(L"no marker", 3), L"no marker");
    // Without its closing slash the marker is plain text and no count is filled in.
    EXPECT_EQ(ProcessCountCaption(L"/RPL1", 3), L"/RPL1");
}

TEST(DetectionMarks, AClickTogglesPendingEntriesOnly) {
    struct Case {
        // The first character is the mark and the rest is the path, which a toggle leaves alone. 0
        // becomes 2 with image 2 and a step of +1; 2 goes back to 0 with image 0 and a step of -1.
        // A mark of 1, the lone letters X and Y and an empty tag give no change at all.
        std::wstring tag;
        std::optional<std::wstring> after;
        int32_t image, step;
    } cases[] = {
        {L"0C:\\a.exe", L"2C:\\a.exe", 2, +1},
        {L"2C:\\a.exe", L"0C:\\a.exe", 0, -1},
        {L"3C:\\a.exe", L"0C:\\a.exe", 0, -1},   // any other mark unmarks
        {L"AC:\\a.exe", L"2C:\\a.exe", 2, +1},   // a letter reads as 0
        {L"1C:\\a.exe", std::nullopt, 0, 0},
        {L"X", std::nullopt, 0, 0},
        {L"Y", std::nullopt, 0, 0},
        {L"", std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag.begin(), c.tag.end()));
        const auto change = ToggleDetectionMark(c.tag);
        // Presence is compared first and must match, so that past the next line both optionals
        // hold a value.
        ASSERT_EQ(change.has_value(), c.after.has_value());
        if (!change) continue;
        EXPECT_EQ(change->tag, *c.after);
        EXPECT_EQ(change->image, c.image);
        EXPECT_EQ(change->countStep, c.step);
        // Twice returns the entry to where it was.
        if (c.tag[0] == L'0') {
            EXPECT_EQ(ToggleDetectionMark(change->tag)->tag, c.tag);
        }
    }
}

TEST(MenuStates, HandledDetectionsAndShortPathsOfferLess) {
    EXPECT_TRUE(DetectionActionsOffered(L"0C:\\a.exe"));
    EXPECT_TRUE(DetectionActionsOffered(L"2x"));
    EXPECT_FALSE(DetectionActionsOffered(L"X"));
    EXPECT_FALSE(DetectionActionsOffered(L""));
    EXPECT_TRUE(ProcessLocationOffered(L"C:\\a"));
    EXPECT_FALSE(ProcessLocationOffered(L"C:\\"));
    EXPECT_FALSE(ProcessLocationOffered(L""));
}

TEST(OpenTargets, DetectionsAndProcesses) {
    struct Detection {
        // The target comes from the object text, not from the tag, which only has to be non-empty.
        // The object is cut at a bar and trimmed: "C:\box.zip | inner/x.com" gives "C:\box.zip",
        // which drops the part inside the archive.
        std::wstring tag, object;
        std::optional<std::wstring> target;
    } detections[] = {
        {L"0C:\\a\\b.exe", L"C:\\a\\b.exe", L"C:\\a\\b.exe"},
        {L"0C:\\box.zip^^^x.com", L"C:\\box.zip | inner/x.com", L"C:\\box.zip"},
        {L"X", L"  C:\\gone.exe  ", L"C:\\gone.exe"},     // handled entries open too
        {L"0x", L"|C:\\odd.exe", L"|C:\\odd.exe"},         // a bar at the start does not cut
        {L"", L"C:\\a\\b.exe", std::nullopt},              // no tag
        {L"0x", L"C:\\", std::nullopt},                    // shorter than 4
    };
    for (const Detection& d : detections)
        EXPECT_EQ(DetectionOpenTarget(d.tag, d.object), d.target) << std::string(d.object.begin(), d.object.end());

    // A process path must begin with a drive, so a network path and a path with a leading blank
    // give nothing. A trailing blank is trimmed: "C:\a " opens as "C:\a", which is just long
    // enough.
    struct Process {
        std::wstring path;
        std::optional<std::wstring> target;
    } processes[] = {
        {L"C:\\windows\\system32\\cmd.exe", L"C:\\windows\\system32\\cmd.exe"},
        {L"C:\\a ", L"C:\\a"},
        {L"C:\\", std::nullopt},
        {L"\\\\server\\share\\x.exe", std::nullopt},
        {L"", std::nullopt},
        {L" C:\\x.exe", std::nullopt},
    };
    for (const Process& p : processes)
        EXPECT_EQ(ProcessOpenTarget(p.path), p.target) << std::string(p.path.begin(), p.path.end());
    // The quotes keep a path with blanks together as one argument.
    EXPECT_EQ(ExplorerSelectParameters(L"C:\\a b\\c.exe"), L"/select, \"C:\\a b\\c.exe\"");
}

TEST(CleanPass, QueueOnlyWhereTheListShowsIt) {
    struct Case {
        // The previous screen can decide the result: 21 reached from 10 uses the queue, but 21
        // reached from 19 or 23 does not. On 10 the sub page counts too, as sub page 1 uses the
        // queue with no previous screen.
        int32_t active, sub, prev;
        bool queue;
    } cases[] = {
        {21, 0, 10, true}, {21, 0, 19, false}, {21, 0, 23, false}, {10, 0, 21, true},
        {10, 1, 0, true},  {10, 2, 10, false}, {22, 0, 10, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanPassOnQueue(c.active, c.sub, c.prev), c.queue) << c.active << " " << c.sub;
}

// A switch array as the settings pages hold it.
struct Switches final : SettingSwitchArray {
    std::array<bool, 9> values{};
    // at() throws on an index outside 0 to 8, so a handler that reaches too far fails the test
    // instead of reading other memory.
    bool Value(int index) const override { return values.at(static_cast<size_t>(index)); }
    void SetValue(int index, bool value) override { values.at(static_cast<size_t>(index)) = value; }
};

// Each row stands for one click, handled after the switch has already changed. With quarantine
// just switched on, {false, true, true} and index 2 must clear switch 1 and save the whole page,
// clean-up as 0 and quarantine as 1. The two update switches share one value: 1 for the first, 2
// for the second and 0 when both are off.
TEST(SettingsSwitchRules, EachPageSavesItsSwitchesAndPairsStayExclusive) {
    struct Case {
        const char* what;
        int32_t frame, sub;
        std::array<bool, 9> before;  // the switches as shown, the clicked one already changed
        int index;
        std::array<bool, 9> after;
        std::map<std::wstring, int32_t> written;
    } cases[] = {
        {"sounds rewrites the whole page", 10, 11, {true, false, false, true}, 2, {true, false, false, true},
         {{L"AppAutoLaunch", 1}, {L"WarningMsgs", 0}, {L"AppSounds", 0}, {L"AppEffects", 1}}},
        {"quarantine on turns clean-up off", 10, 12, {false, true, true}, 2, {false, false, true},
         {{L"ScanPowerScan", 0}, {L"ScanAutoClean", 0}, {L"ScanQuarantine", 1}}},
        {"clean-up on turns quarantine off", 10, 12, {true, true, true}, 1, {true, true, false},
         {{L"ScanPowerScan", 1}, {L"ScanAutoClean", 1}, {L"ScanQuarantine", 0}}},
        {"clean-up off leaves quarantine off", 10, 12, {false, false, true}, 1, {false, false, false},
         {{L"ScanPowerScan", 0}, {L"ScanAutoClean", 0}, {L"ScanQuarantine", 0}}},
        {"update check on", 10, 13, {true, true}, 0, {true, false}, {{L"UpdateMode", 1}}},
        {"automatic update on", 10, 13, {true, true}, 1, {false, true}, {{L"UpdateMode", 2}}},
        {"the only update switch off", 10, 13, {false, false}, 0, {false, false}, {{L"UpdateMode", 0}}},
        {"parental control", 10, 15, {true}, 0, {true}, {{L"ParentalControl", 1}}},
        {"ad blocker", 10, 16, {false}, 0, {false}, {{L"AdBlocker", 0}}},
        {"another page", 10, 2, {true}, 0, {true}, {}},
        {"another screen", 22, 11, {true}, 0, {true}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings;
        // No row writes 7, so an update mode that was saved but not stored in the settings would
        // show up below.
        settings.CfgUpdateMode = 7;
        std::map<std::wstring, int32_t> written;
        int reloads = 0;
        // emplace returns false for a name that is already there, so writing a value twice in one
        // click counts as a failed write and breaks the expectation on the click's result.
        SettingsSwitches handler(
            settings, [&](const wchar_t* name, int32_t value) { return written.emplace(name, value).second; },
            [&] { ++reloads; });
        Switches switches;
        switches.values = c.before;
        // True is also expected where nothing is saved, as in the last two rows.
        EXPECT_TRUE(handler.RadSettClick(c.index, c.frame, c.sub, switches));
        EXPECT_EQ(switches.values, c.after);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(reloads, 0);
        // Read after the click. Only names the row expects to be written are compared, because the
        // other settings have no expected value here.
        const std::map<std::wstring, int32_t> kept{{L"ScanQuarantine", settings.CfgScanQuarantine},
                                                   {L"AppSounds", settings.CfgAppSounds},
                                                   {L"UpdateMode", settings.CfgUpdateMode}};
        for (const auto& [name, value] : kept) {
            if (c.written.count(name)) {
                EXPECT_EQ(value, c.written.at(name)) << "the setting keeps what was written";
            }
        }
    }
}

TEST(SettingsSwitchRules, ReportsScreenReloadsAndAFailedWriteKeepsTheValue) {
    Settings settings;
    int reloads = 0;
    std::vector<std::wstring> written;
    // This writer notes the name and then reports failure, so the test sees both the attempt and
    // how the handler takes it.
    SettingsSwitches handler(
        settings, [&](const wchar_t* name, int32_t) { written.push_back(name); return false; }, [&] { ++reloads; });
    Switches switches;
    // Screen 24 asks for one reload and writes nothing, so the failing writer plays no part and
    // the click succeeds.
    EXPECT_TRUE(handler.RadSettClick(4, 24, 0, switches));
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(written.empty());

    // Update page, a third switch: the mode stays and is written again.
    settings.CfgUpdateMode = 2;
    // Switch 0 is on, which would mean mode 1 had it been clicked. The click is on index 2, so the
    // mode stays 2.
    switches.values = {true, false, true};
    EXPECT_FALSE(handler.RadSettClick(2, 10, 13, switches));
    EXPECT_EQ(settings.CfgUpdateMode, 2);
    // One entry in total shows that the value is tried once and not repeated after the failure.
    EXPECT_EQ(written, std::vector<std::wstring>{L"UpdateMode"});

    // Switch 1 is on and is the one clicked, yet the setting must end at 0, the state of switch 0.
    switches.values = {false, true};
    EXPECT_FALSE(handler.RadSettClick(1, 10, 15, switches)) << "the failed write is told";
    EXPECT_EQ(settings.CfgParentalControl, 0);
    switches.values = {true};
    EXPECT_FALSE(handler.RadSettClick(0, 10, 15, switches));
    EXPECT_EQ(settings.CfgParentalControl, 1) << "the setting keeps the switch's state";
}

}  // namespace

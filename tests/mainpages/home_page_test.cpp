// The security home page on a recording surface: the status rules (with the
// 15-day boundary), the headline, shield and values per case, the link
// buttons' visibility, the full and layout passes, the places on a 798 x 272
// tab area, and the faults: unreadable dates and queue, failing controls.
#include "app/mainpages/tab_area_pages.h"
#include "suite/text/date_value.h"
#include "tests/mainpages/recording_surface.h"

#include <gtest/gtest.h>

#include <optional>

namespace veltrane::app::pages {
namespace {

using fake::DrawnText;
using fake::FakeControl;
using fake::RecordingSurface;

// Counts back from the surface's own `now`, not the system clock, so an age of exactly 15 days
// stays exact however long the test takes to run.
std::wstring DaysAgo(RecordingSurface& s, double days) { return FormatDateText(FromDateValue(s.now - days)); }

// Both markers are negative, so no real age can equal them and `scanDaysAgo < 0` in the status
// test catches either one. A further marker has to be negative too.
constexpr double kNoDate = -1;     // nothing stored
constexpr double kNotADate = -2;   // a stored text that is no date

// Leaves the key out of the config altogether for kNoDate, so an absent entry and an unreadable
// one reach the page as two different inputs. The exact comparison of doubles works because the
// markers are passed through without arithmetic.
void Store(RecordingSurface& s, const wchar_t* key, double daysAgo) {
    if (daysAgo == kNoDate) return;
    s.config[key] = daysAgo == kNotADate ? L"last tuesday" : DaysAgo(s, daysAgo);
}

// One row of the status table: what is stored, then what the page must show for it. `level` is 0
// at risk, 1 infected, 2 protected; the test uses it as an index into its headline tables and as
// the offset of the shield picture, so the numbering must stay the same in all three.
struct HomeCase {
    const char* name;
    std::optional<int32_t> pending;
    int32_t rtp, fullScan;
    double updateDaysAgo, scanDaysAgo;
    // expected
    int32_t level;
    const wchar_t* sentence;
    const wchar_t* databaseValue;  // nullptr: the version and age text
    uint32_t databaseColour;
    const wchar_t* queueValue;
    uint32_t queueColour;
    // The first is true in the rows with a readable scan date, the second in those with at least
    // one threat waiting; an unreadable queue does not count as a threat.
    bool scanInfoShown, takeActionShown;
};

// Rows that break several rules at once fix the precedence: waiting threats win over protection,
// scan and dates, and a missing protection and full scan wins over an unreadable queue. For
// example, pending 3 with everything else unset gives level 1, while an unreadable queue with both
// settings at 0 gives TEXT_RTP_0_FS_0 and not the error sentence.
const HomeCase kHomeCases[] = {
    {"protected", 0, 1, 1, 1, 2, 2, L"TEXT_SUB_PROTECTED", nullptr, 0x1C9323, L"0 waiting", 0x1C9323, true, false},
    {"one threat waiting", 1, 1, 1, 1, 2, 1, L"TEXT_INFECTED_D", nullptr, 0x1C9323, L"1 waiting", 0x2010FF, true, true},
    {"threats beat every other rule", 3, 0, 0, kNoDate, kNoDate, 1, L"TEXT_INFECTED_D", L"TEXT_DB_DEFAULT_ACT_REQ",
     0x2010FF, L"3 waiting", 0x2010FF, false, true},
    {"rtp off, no full scan", 0, 0, 0, 1, 2, 0, L"TEXT_RTP_0_FS_0", nullptr, 0x1C9323, L"0 waiting", 0x1C9323, true,
     false},
    {"rtp on, no full scan", 0, 1, 0, 1, 2, 0, L"TEXT_RTP_1_FS_0", nullptr, 0x1C9323, L"0 waiting", 0x1C9323, true,
     false},
    {"rtp off, full scan", 0, 0, 1, 1, 2, 0, L"TEXT_RTP_0_FS_1", nullptr, 0x1C9323, L"0 waiting", 0x1C9323, true,
     false},
    // A stored value other than 0 and 1 runs no protection in the background
    // process: it is off here too, and never protected.
    {"rtp 2, full scan", 0, 2, 1, 1, 2, 0, L"TEXT_RTP_0_FS_1", nullptr, 0x1C9323, L"0 waiting", 0x1C9323, true,
     false},
    {"rtp 2, no full scan", 0, 2, 0, 1, 2, 0, L"TEXT_RTP_0_FS_0", nullptr, 0x1C9323, L"0 waiting", 0x1C9323, true,
     false},
    {"rtp -1, full scan", 0, -1, 1, 1, 2, 0, L"TEXT_RTP_0_FS_1", nullptr, 0x1C9323, L"0 waiting", 0x1C9323, true,
     false},
    {"never updated, never scanned", 0, 1, 1, kNoDate, kNoDate, 0, L"TEXT_DB_UPDATE_REQUIRED",
     L"TEXT_DB_DEFAULT_ACT_REQ", 0x2010FF, L"0 waiting", 0x1C9323, false, false},
    {"exactly 15 days: not out of date", 0, 1, 1, 15, 2, 2, L"TEXT_SUB_PROTECTED", nullptr, 0x1C9323, L"0 waiting",
     0x1C9323, true, false},
    {"15 days and a minute: out of date", 0, 1, 1, 15 + 1.0 / 1440, 2, 0, L"TEXT_DB_OUT_OF_DATE",
     L"TEXT_LAST_UPDATE_OUTOFDATE_STR", 0x2010FF, L"0 waiting", 0x1C9323, true, false},
    // Stored texts that are no dates count as none stored.
    {"update date not a date", 0, 1, 1, kNotADate, 2, 0, L"TEXT_DB_UPDATE_REQUIRED", L"TEXT_DB_DEFAULT_ACT_REQ",
     0x2010FF, L"0 waiting", 0x1C9323, true, false},
    {"scan date not a date", 0, 1, 1, 1, kNotADate, 2, L"TEXT_SUB_PROTECTED", nullptr, 0x1C9323, L"0 waiting",
     0x1C9323, false, false},
    // An unreadable queue never makes the computer protected.
    {"queue unreadable", std::nullopt, 1, 1, 1, 2, 0, L"TEXT_UNEXPECTED_ERROR", nullptr, 0x1C9323, L"? waiting",
     0x2010FF, true, false},
    {"queue unreadable, rule 3", std::nullopt, 0, 0, 1, 2, 0, L"TEXT_RTP_0_FS_0", nullptr, 0x1C9323, L"? waiting",
     0x2010FF, true, false},
};

TEST(HomePage, StatusRulesValuesAndLinks) {
    for (const HomeCase& c : kHomeCases) {
        SCOPED_TRACE(c.name);
        RecordingSurface s;
        s.pending = c.pending;
        s.settings = {c.rtp, c.fullScan};
        // Stored for every row, so the rows expecting TEXT_DB_DEFAULT_ACT_REQ show that the
        // missing or unreadable update date alone replaces the version text.
        s.config[L"DATABASE_VERSTR"] = L"2026.12.01";
        Store(s, L"LAST_UPDATE", c.updateDaysAgo);
        Store(s, L"LAST_SCAN", c.scanDaysAgo);
        TabAreaPages pages(s);
        pages.Paint(1, true);
        // Paint keeps a failure to itself, so it has to be asked for here; otherwise a paint that
        // stopped halfway would show up only as puzzling mismatches below.
        ASSERT_EQ(pages.LastFailure(), "");
        EXPECT_EQ(pages.Home().statusLevel, c.level);

        const wchar_t* headline[] = {L"TEXT_AT_RISK", L"TEXT_IS_INFECTED", L"TEXT_IS_PROTECTED"};
        const uint32_t headlineColour[] = {0x80FF, 0x2010FF, 0x1CA323};
        // Headline, sentence and four label and value pairs make ten texts; the check guards the
        // fixed indexes up to 9 used below.
        ASSERT_GE(s.drawn.size(), 10u);
        EXPECT_EQ(s.drawn[0].text.text, headline[c.level]);
        EXPECT_EQ(s.drawn[0].text.colour, headlineColour[c.level]);
        EXPECT_TRUE(s.drawn[0].bold);
        EXPECT_EQ(s.drawn[1].text.text, c.sentence);
        EXPECT_FALSE(s.drawn[1].bold);
        EXPECT_EQ(s.At(L"PicInDraw").picture, 59 + c.level);

        // Lines: label, value in pairs after headline and sentence.
        const DrawnText& database = s.drawn[3];
        // With a version and age text only the beginning is compared, as the wording of the age
        // follows it; `rfind` with position 0 is a starts-with test.
        if (c.databaseValue)
            EXPECT_EQ(database.text.text, c.databaseValue);
        else
            EXPECT_EQ(database.text.text.rfind(L"2026.12.01 updated ", 0), 0u) << database.text.text;
        EXPECT_EQ(database.text.colour, c.databaseColour);
        // Compares with 1 rather than testing for non-zero, so the rows with 2 and -1 expect
        // "off".
        EXPECT_EQ(s.drawn[5].text.text, c.rtp == 1 ? L"TEXT_ON" : L"TEXT_OFF");
        EXPECT_EQ(s.drawn[5].text.colour, c.rtp == 1 ? 0x1C9323u : 0x2010FFu);
        const bool neverScanned = c.scanDaysAgo < 0;
        EXPECT_EQ(s.drawn[7].text.text == L"TEXT_NEVER_SCANNED", neverScanned);
        // Unlike the other values, the last scan keeps this colour even when there was none.
        EXPECT_EQ(s.drawn[7].text.colour, 0x1C9323u);
        EXPECT_EQ(s.drawn[9].text.text, c.queueValue);
        EXPECT_EQ(s.drawn[9].text.colour, c.queueColour);

        EXPECT_TRUE(s.At(L"BtnOptional", 3).visible);
        EXPECT_TRUE(s.At(L"BtnOptional", 4).visible);
        EXPECT_EQ(s.At(L"BtnOptional", 5).visible, c.scanInfoShown);
        EXPECT_EQ(s.At(L"BtnOptional", 6).visible, c.takeActionShown);
        // The headline was drawn bold, so this checks that the paint put both bold flags back.
        EXPECT_FALSE(s.bold[0] || s.bold[1]);
    }
}

TEST(HomePage, PlacesOnTheTabArea) {
    RecordingSurface s;
    s.config[L"LAST_UPDATE"] = DaysAgo(s, 1);
    s.config[L"LAST_SCAN"] = DaysAgo(s, 1);
    TabAreaPages pages(s);
    // Sub-frame 0 gives the home page as well; the other tests here paint it as 1.
    pages.Paint(0, true);
    // 798 / 25 = 31.92 and 272 / 6 - 10 = 35.33 in whole pixels.
    const Box shield = s.At(L"PicInDraw").place;
    EXPECT_EQ(shield.left, 32);
    EXPECT_EQ(shield.top, 35);
    EXPECT_EQ(shield.width, 200);
    EXPECT_EQ(shield.height, 200);
    EXPECT_EQ(s.At(L"PicInDraw").pictureAlpha, 255);
    EXPECT_TRUE(s.At(L"PicInDraw").visible);

    const FakeControl& run = s.At(L"CmdMain", 3);
    EXPECT_EQ(run.texts.at(L"Caption"), L"BUTTON_RUN_SCAN");
    EXPECT_TRUE(run.visible);
    // The button is anchored by its right and bottom edges, 788 and 262, so the check holds
    // whatever its size.
    EXPECT_EQ(run.place.left + run.place.width, 798 - 10);
    EXPECT_EQ(run.place.top + run.place.height, 272 - 10);

    // X0 = 798 / 10 + 180 = 259.8 -> 260; headline at 272 / 8 = 34.
    const int32_t x0 = 260;
    EXPECT_EQ(s.drawn[0].text.x, x0);
    EXPECT_EQ(s.drawn[0].text.top, 34);
    EXPECT_EQ(s.drawn[0].text.flags, 0x400A4);
    EXPECT_EQ(s.drawn[1].text.top, s.drawn[0].bottom + 4);
    // Database line: label at X0, value after the label's width + 4, the
    // button after both widths + 8, all at the status bottom + 15.
    const DrawnText& label = s.drawn[2];
    const DrawnText& value = s.drawn[3];
    EXPECT_EQ(label.text.top, s.drawn[1].bottom + 15);
    EXPECT_EQ(label.text.fontName, L"Calibri");
    // The recording surface measures 6 pixels a character for these lines. A label of ten
    // characters would be 60 wide and put its value at 260 + 60 + 4 = 324.
    const double labelWidth = label.text.text.size() * 6.0, valueWidth = value.text.text.size() * 6.0;
    EXPECT_EQ(value.text.x, x0 + labelWidth + 4);
    const FakeControl& check = s.At(L"BtnOptional", 3);
    // The 8 is two gaps of 4: one between label and value, one between value and button.
    EXPECT_EQ(check.place.left, x0 + labelWidth + valueWidth + 8);
    EXPECT_EQ(check.place.top, label.text.top);
    EXPECT_EQ(check.texts.at(L"Caption"), L"BUTTON_CHECK_FOR_UPDATES");
    EXPECT_EQ(check.numbers.at(L"CaptionAlign"), 0);
    EXPECT_TRUE(check.flags.at(L"AutoSize2"));
    // Each line starts below the value of the one before.
    EXPECT_EQ(s.drawn[4].text.top, s.drawn[3].bottom + 4);
    EXPECT_EQ(s.drawn[6].text.top, s.drawn[5].bottom + 4);
    EXPECT_EQ(s.drawn[8].text.top, s.drawn[7].bottom + 4);
}

TEST(HomePage, WrappedSentencePushesTheLinesDown) {
    RecordingSurface s;
    s.config[L"LAST_UPDATE"] = DaysAgo(s, 1);
    TabAreaPages pages(s);
    pages.Paint(1, true);
    const int32_t shortTop = s.drawn[2].text.top;
    RecordingSurface wide;
    wide.config = s.config;
    // From X0 = 260 at most 538 of the 798 pixels are left, so 1000 pixels cannot fit on one line
    // but do fit on two.
    wide.texts[L"TEXT_SUB_PROTECTED"] = std::wstring(200, L'x');  // 1000 pixels in size 10
    TabAreaPages widePages(wide);
    widePages.Paint(1, true);
    EXPECT_EQ(wide.drawn[2].text.top, shortTop + 20);  // one more line of 20
}

TEST(HomePage, LayoutPassMovesAndKeepsCaptions) {
    RecordingSurface s;
    s.config[L"LAST_UPDATE"] = DaysAgo(s, 1);
    s.config[L"LAST_SCAN"] = DaysAgo(s, 1);
    TabAreaPages pages(s);
    pages.Paint(1, true);
    // A copy, because the surface appends each pass to the same list, which is cleared before the
    // second one.
    const std::vector<DrawnText> first = s.drawn;
    s.drawn.clear();
    // Changed between the passes so that a layout pass that set captions again would be noticed.
    s.texts[L"BUTTON_RUN_SCAN"] = L"changed";
    pages.Paint(1, false);
    ASSERT_EQ(s.drawn.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(s.drawn[i].text.text, first[i].text.text);
        EXPECT_EQ(s.drawn[i].text.top, first[i].text.top);
        EXPECT_EQ(s.drawn[i].text.x, first[i].text.x);
    }
    EXPECT_EQ(s.At(L"CmdMain", 3).texts.at(L"Caption"), L"BUTTON_RUN_SCAN");
    EXPECT_EQ(s.At(L"PicInDraw").pictureDraws, 1);  // same level: the shield stays

    // A wider tab area: the layout pass moves the shield and the button.
    s.picHeadScale.width = s.picHeadOuter.width = 1000;
    pages.Paint(1, false);
    // 1000 / 25 = 40; the height is unchanged, so only the horizontal places are checked.
    EXPECT_EQ(s.At(L"PicInDraw").place.left, 40);
    EXPECT_EQ(s.At(L"CmdMain", 3).place.left + s.At(L"CmdMain", 3).place.width, 990);

    // The queue filled while the page is shown: the next layout pass draws
    // the new level's shield; emptied again, the take-action link goes.
    s.pending = 2;
    pages.Paint(1, false);
    // One draw from the full pass and one for the change from level 2 to 1; the layout passes in
    // between added none.
    EXPECT_EQ(s.At(L"PicInDraw").pictureDraws, 2);
    EXPECT_EQ(s.At(L"PicInDraw").picture, 60);
    EXPECT_TRUE(s.At(L"BtnOptional", 6).visible);
    s.pending = 0;
    pages.Paint(1, false);
    EXPECT_EQ(s.At(L"PicInDraw").picture, 61);
    EXPECT_FALSE(s.At(L"BtnOptional", 6).visible);
}

// Fails one control at a time, then paints again with the same page object once the control works.
TEST(HomePage, AFailingControlEndsThePaintQuietly) {
    for (const wchar_t* failing : {L"PicInDraw", L"CmdMain", L"BtnOptional"}) {
        // Narrowing character by character is enough here, since the control names are plain
        // ASCII.
        SCOPED_TRACE(std::string(failing, failing + std::wstring(failing).size()));
        RecordingSurface s;
        s.failingControl = failing;
        TabAreaPages pages(s);
        EXPECT_NO_THROW(pages.Paint(1, true));
        EXPECT_EQ(pages.LastFailure(), "control call failed");
        // The bold flags must be restored on the failure path too, or later drawing on that
        // surface would come out bold.
        EXPECT_FALSE(s.bold[0] || s.bold[1]);
        s.failingControl.clear();
        pages.Paint(1, true);
        // A good paint clears the earlier failure, so LastFailure speaks of the latest paint only.
        EXPECT_EQ(pages.LastFailure(), "");
    }
}

// Covers sub-frames that belong to no painter, including a negative one; both the full and the
// layout pass must return without a control call or a drawn text.
TEST(TabAreaPages, PagesWithoutPainterTouchNothing) {
    for (int32_t subFrame : {5, 14, 99, -1}) {
        RecordingSurface s;
        TabAreaPages pages(s);
        pages.Paint(subFrame, true);
        pages.Paint(subFrame, false);
        EXPECT_EQ(s.ControlCalls(), 0) << subFrame;
        EXPECT_TRUE(s.drawn.empty());
    }
}

}  // namespace
}  // namespace veltrane::app::pages

// The scan road's pages on a recording surface: scan type, the two scope
// pages, before-scan and initial-scan in the tab area; scanning, scan failed
// and scan done on the window, each in its full (entry) and layout passes,
// with and without a slide offset, and their tables.
#include "app/mainpages/scan_road_pages.h"
#include "app/mainpages/scan_screens.h"
#include "app/mainpages/tab_area_pages.h"
#include "app/mainpages/page_steps.h"
#include "suite/text/date_value.h"
#include "tests/mainpages/recording_surface.h"

#include <gtest/gtest.h>

namespace veltrane::app::pages {
namespace {

using fake::DrawnText;
using fake::FakeControl;
using fake::RecordingSurface;

// Returns a copy, so a box taken before a paint keeps the old place and can be compared with the
// one after it. Asking for a control that has no record creates one at 0, 0 with 100 x 30.
Box Of(RecordingSurface& s, const wchar_t* name, int32_t index = -1) { return s.At(name, index).place; }

// Tiles as the window gives them: 150 x 170.
void TilesAsLoaded(RecordingSurface& s) {
    // Page 2 shows three of these; the fourth is expected to stay hidden. Without this size the
    // tiles would keep the record's 100 x 30 and the centring checks would not hold.
    for (int i = 0; i < 4; ++i) s.At(L"OptBtnSet", i).place = {40, 51, 150, 170};
}

// One painter, two passes. The full pass must write captions, icons and title and draw the tiles;
// the layout pass may only place things, which is shown by changing the inputs in between and
// finding the old caption and call count.
TEST(ScanTypePage, FullPassSetsTilesAndLayoutPassOnlyMoves) {
    RecordingSurface s;
    TilesAsLoaded(s);
    TabAreaPages pages(s);
    pages.Paint(2, true);
    ASSERT_EQ(pages.LastFailure(), "");
    for (int i = 0; i < 3; ++i) {
        const FakeControl& tile = s.At(L"OptBtnSet", i);
        // at() throws for a property the page did not set, so a missing write fails the test
        // instead of reading as a default.
        EXPECT_EQ(tile.texts.at(L"Caption"), kScanTypeTiles[i].captionKey);
        EXPECT_EQ(tile.numbers.at(L"ButtonIcon"), kScanTypeTiles[i].icons[0]);
        EXPECT_EQ(tile.numbers.at(L"ButtonIcon3"), kScanTypeTiles[i].icons[2]);
        EXPECT_EQ(tile.invoked, std::vector<std::wstring>{L"ForceDraw"});
        EXPECT_TRUE(tile.visible);
        EXPECT_EQ(tile.place.left, 40 + i * 190);
        EXPECT_EQ(tile.place.top, 51);  // (272 - 170) / 2
    }
    EXPECT_FALSE(s.At(L"OptBtnSet", 3).visible);
    const Box back = Of(s, L"CmdMain", 3), link = Of(s, L"BtnOptional", 3);
    EXPECT_EQ(back.left + back.width, 788);
    EXPECT_EQ(back.top + back.height, 262);
    EXPECT_EQ(link.left, 26);  // its left-aligned caption 4 further in, under the title
    EXPECT_EQ(link.top + link.height / 2, back.top + back.height / 2);
    EXPECT_EQ(s.At(L"BtnOptional", 3).numbers.at(L"CaptionAlign"), 0);
    ASSERT_EQ(s.drawn.size(), 1u);
    EXPECT_EQ(s.drawn[0].text.text, L"TEXT_SELECT_SCAN_TYPE");
    EXPECT_EQ(s.drawn[0].text.x, 30);
    EXPECT_EQ(s.drawn[0].text.top, 8);
    EXPECT_EQ(s.drawn[0].text.flags, 0x40094);

    // Layout pass on a taller area with taller tiles: re-centred on their
    // own height, nothing drawn again.
    s.picHeadScale.height = s.picHeadOuter.height = 400;
    for (int i = 0; i < 3; ++i) s.At(L"OptBtnSet", i).place.height = 200;
    // A page that read its captions again in a layout pass would now show this text; the tile must
    // still hold the key from the full pass, and a single ForceDraw.
    s.texts[L"BUTTON_QUICK_SCAN"] = L"changed";
    pages.Paint(2, false);
    EXPECT_EQ(Of(s, L"OptBtnSet", 2).top, 100);
    EXPECT_EQ(s.At(L"OptBtnSet", 0).texts.at(L"Caption"), L"BUTTON_QUICK_SCAN");
    EXPECT_EQ(s.At(L"OptBtnSet", 0).invoked.size(), 1u);
    EXPECT_EQ(Of(s, L"CmdMain", 3).top + Of(s, L"CmdMain", 3).height, 390);
}

// Pages 3 and 4 are painted on separate surfaces: first their pictures are told apart and their
// places compared, then the places themselves are checked on the quick one alone, then what
// survives a layout pass.
TEST(ScanScopePage, QuickAndFullShareTheLayout) {
    RecordingSurface quick, full;
    quick.texts[L"TDESC_QUICK_SCAN"] = L"Quick<#>Looks where it matters";
    full.texts[L"TDESC_FULL_SCAN"] = L"Full<#>Looks everywhere else";
    for (RecordingSurface* s : {&quick, &full})
        for (int i = 0; i < 3; ++i) s->At(L"ChBox", i).place = {0, 0, 20, 20};
    TabAreaPages(quick).Paint(3, true);
    TabAreaPages(full).Paint(4, true);
    EXPECT_EQ(quick.At(L"PicInDraw").picture, 106);
    EXPECT_EQ(full.At(L"PicInDraw").picture, 109);
    EXPECT_EQ(quick.drawn[0].text.text, L"Quick");
    EXPECT_TRUE(quick.drawn[0].bold);
    EXPECT_EQ(quick.drawn[1].text.text, L"Looks where it matters");
    EXPECT_FALSE(quick.drawn[1].bold);
    for (const wchar_t* name : {L"CmdMain", L"ChBox"})
        for (int i = 0; i < 6; ++i) {
            // Asked by count because Of would add the record. A control that quick has and full
            // lacks is then compared with a fresh record at 0, 0 and shows up as a difference.
            if (!quick.controls.count({name, i})) continue;
            EXPECT_EQ(Of(quick, name, i).left, Of(full, name, i).left);
            EXPECT_EQ(Of(quick, name, i).top, Of(full, name, i).top);
        }
    EXPECT_EQ(Of(quick, L"LabBox").top, Of(full, L"LabBox").top);

    RecordingSurface& s = quick;
    const Box pic = Of(s, L"PicInDraw");
    EXPECT_EQ(pic.left, 30);
    EXPECT_EQ(pic.top, 12);
    EXPECT_EQ(pic.width, 50);
    // Cancel, go back, go ahead from left to right, 8 apart, the row 10 in from the corner.
    const Box ahead = Of(s, L"CmdMain", 3), back = Of(s, L"CmdMain", 4), cancel = Of(s, L"CmdMain", 5);
    // The row is built from the right: each button's right edge follows from the left edge of its
    // neighbour, so a wider caption pushes the buttons to its left further out.
    EXPECT_EQ(ahead.left + ahead.width, 788);
    EXPECT_EQ(back.left + back.width, ahead.left - 8);
    EXPECT_EQ(cancel.left + cancel.width, back.left - 8);
    EXPECT_EQ(cancel.top, ahead.top);
    EXPECT_EQ(s.At(L"CmdMain", 4).numbers.at(L"BackColor"), 0xDADADA);
    EXPECT_EQ(s.At(L"CmdMain", 5).numbers.at(L"ForeColor"), 0x5A5A5A);
    // The go-ahead button keeps its own colour: no write at all is expected, not the write of a
    // default.
    EXPECT_EQ(s.At(L"CmdMain", 3).numbers.count(L"BackColor"), 0u);
    // Check boxes at x 40, below the prompt, 8 apart; captions beside them.
    const DrawnText& prompt = s.drawn[2];
    // The column is a chain of title, description, prompt, boxes and folder label, each placed
    // from what stands above it. A taller text moves everything below, so the checks use recorded
    // bottoms and not fixed numbers.
    EXPECT_EQ(prompt.text.top, s.drawn[1].bottom + 20);
    EXPECT_EQ(Of(s, L"ChBox", 0).top, prompt.bottom + 15);
    EXPECT_EQ(Of(s, L"ChBox", 1).top, Of(s, L"ChBox", 0).top + 28);
    EXPECT_EQ(s.drawn[5].text.text, L"TEXT_SCAN_SPECIFIC_DRIVE");
    EXPECT_EQ(s.drawn[5].text.x, 70);
    EXPECT_EQ(s.drawn[5].text.top, Of(s, L"ChBox", 2).top + 4);
    EXPECT_EQ(Of(s, L"LabBox").left, 80);
    EXPECT_EQ(Of(s, L"LabBox").top, s.drawn[5].bottom + 10);
    EXPECT_TRUE(s.At(L"ChBox", 0).flags.at(L"Value"));
    EXPECT_FALSE(s.At(L"ChBox", 2).flags.at(L"Value"));

    // The user chose a folder: a layout pass keeps it, a full pass resets.
    TabAreaPages pages(s);
    s.At(L"ChBox", 0).flags[L"Value"] = false;
    s.At(L"ChBox", 2).flags[L"Value"] = true;
    // Written straight to the record, as a choice made outside the painter; the ampersand has to
    // come through unchanged.
    s.At(L"LabBox").texts[L"Caption"] = L"C:\\R&D";
    pages.Paint(3, false);
    EXPECT_TRUE(s.At(L"ChBox", 2).flags.at(L"Value"));
    EXPECT_EQ(s.At(L"LabBox").texts.at(L"Caption"), L"C:\\R&D");
    EXPECT_EQ(s.At(L"PicInDraw").pictureDraws, 1);
    pages.Paint(3, true);
    EXPECT_TRUE(s.At(L"ChBox", 0).flags.at(L"Value"));
    EXPECT_EQ(s.At(L"LabBox").texts.at(L"Caption"), L"");
}

// Page 6 offers its buttons and turns nothing; page 7 has no go-ahead button and starts the
// rotation. Each gets its own surface, so a control missing on page 7 can be told by its missing
// record.
TEST(BeforeScanPages, BeforeScanButtonsAndInitialScanRotation) {
    RecordingSurface s;
    s.texts[L"TDESC_BEFORE_CONTINUE_SCAN"] = L"Ready<#>Close your programs";
    s.texts[L"TDESC_INIT_SCAN"] = L"Starting<#>One moment";
    TabAreaPages pages(s);
    pages.Paint(6, true);
    EXPECT_EQ(s.At(L"PicInDraw").picture, 73);
    EXPECT_EQ(Of(s, L"PicInDraw").left, 32);
    EXPECT_EQ(Of(s, L"PicInDraw").top, 35);
    EXPECT_EQ(s.At(L"CmdMain", 3).texts.at(L"Caption"), L"BUTTON_START_SCAN2");
    EXPECT_TRUE(s.At(L"CmdMain", 5).visible);
    EXPECT_EQ(s.drawn[0].text.text, L"Ready");
    EXPECT_EQ(s.drawn[0].text.colour, 0x80FFu);
    EXPECT_EQ(s.drawn[0].text.x, 260);
    EXPECT_EQ(s.drawn[1].text.top, s.drawn[0].bottom + 4);
    EXPECT_EQ(s.rotations, 0);
    pages.Paint(6, false);
    EXPECT_EQ(s.At(L"PicInDraw").pictureDraws, 1);

    RecordingSurface init;
    init.texts = s.texts;
    TabAreaPages initPages(init);
    initPages.Paint(7, true);
    EXPECT_EQ(init.rotations, 1);
    EXPECT_TRUE(init.At(L"PicInDraw").visible);
    EXPECT_EQ(init.At(L"PicInDraw").clears, 1);
    EXPECT_EQ(Of(init, L"PicInDraw").width, 200);
    EXPECT_EQ(init.drawn[0].text.colour, 0x1CA323u);
    // Asked by count, since At would create the very record whose absence is checked.
    EXPECT_EQ(init.controls.count({L"CmdMain", 3}), 0u);  // no button on the page
    initPages.Paint(7, false);
    EXPECT_EQ(init.rotations, 1);
    initPages.Paint(7, true);  // each full pass starts the turn again
    EXPECT_EQ(init.rotations, 2);
}

TEST(ScanningScreen, ScanTypeCaptions) {
    struct Case {
        int32_t type, kind;
        const wchar_t* key;
    };
    // For types 0 and 1 the kinds 0, 1 and 2 map to the suffixes 2, 3 and 1, not in step with the
    // number. Type 2 gives its caption even for kind 7, while type 0 with kind 3 gives null, as do
    // the types 3 and -1.
    const Case cases[] = {{0, 0, L"TEXT_QUICK_SCANNING_TYPE_STR_2"}, {0, 1, L"TEXT_QUICK_SCANNING_TYPE_STR_3"},
                          {0, 2, L"TEXT_QUICK_SCANNING_TYPE_STR_1"}, {1, 0, L"TEXT_FULL_SCANNING_TYPE_STR_2"},
                          {1, 1, L"TEXT_FULL_SCANNING_TYPE_STR_3"},  {1, 2, L"TEXT_FULL_SCANNING_TYPE_STR_1"},
                          {2, 7, L"TEXT_ADV_SCANNING_TYPE_STR_1"},   {0, 3, nullptr},
                          {3, 0, nullptr},                           {-1, 1, nullptr}};
    for (const Case& c : cases) {
        const wchar_t* key = ScanTypeCaptionKey(c.type, c.kind);
        EXPECT_EQ(key ? std::wstring(key) : L"(unchanged)", c.key ? std::wstring(c.key) : L"(unchanged)")
            << c.type << "," << c.kind;
    }
    RecordingSurface s;
    // No caption belongs to type 5, so the entry paint must leave the label's old text alone.
    s.scan.ScanType = 5;
    s.At(L"LabScanType").texts[L"Caption"] = L"before";
    ScanScreens(s).Paint(16, 0);
    EXPECT_EQ(s.At(L"LabScanType").texts.at(L"Caption"), L"before");
}

// The same call does two jobs. The first Paint of 16 is the entry: it sets up the controls, starts
// the bounce, the taskbar progress and the timer, and draws no text. The calls after it draw the
// column texts and place the controls again, starting nothing. One ScanScreens instance is
// therefore kept through the whole test.
TEST(ScanningScreen, EntrySetsUpLaterPaintsDrawAndMove) {
    RecordingSurface s;
    s.scan.ScanState = 1;
    s.settings.scanPowerScan = -1;
    s.settings.scanAutoClean = 0;
    s.settings.scanQuarantine = 1;
    ScanScreens screens(s);
    screens.Paint(16, 0);
    ASSERT_EQ(screens.LastFailure(), "");
    EXPECT_TRUE(s.drawn.empty()) << "the entry paint draws no text";
    const Box pic = Of(s, L"PicBox");
    EXPECT_EQ(pic.left, 303);   // (806 - 200) / 2
    EXPECT_EQ(pic.top, 118);    // (600 - 265) / 2 - 50 = 117.5, halves to even
    EXPECT_EQ(s.At(L"PicBox").picture, 78);
    EXPECT_EQ(s.At(L"PicBox").pictureAlpha, 10);
    // The small box is centred in the large one: (200 - 80) / 2 = 60, added to 303 and to 118.
    EXPECT_EQ(Of(s, L"PicBox2").left, 363);
    EXPECT_EQ(Of(s, L"PicBox2").top, 178);
    EXPECT_EQ(Of(s, L"PicBox2").width, 80);
    EXPECT_EQ(s.bounces, 1);
    EXPECT_EQ(s.taskbarStarts, 1);
    EXPECT_EQ(s.timerStarts, 1);
    EXPECT_EQ(s.statusShown, 1);
    EXPECT_EQ(s.At(L"LabScanStatus").texts.at(L"Caption"), L"TEXT_SCANNING_RUNNING");
    EXPECT_EQ(s.At(L"CmdMain", 1).texts.at(L"Caption"), L"BUTTON_PAUSE_SCAN");
    const Box stop = Of(s, L"CmdMain", 0), pause = Of(s, L"CmdMain", 1);
    EXPECT_EQ(stop.left + stop.width, 806 - 8);
    EXPECT_EQ(stop.top, 550);
    EXPECT_EQ(pause.left + pause.width, stop.left - 8);
    EXPECT_EQ(s.At(L"ProgrLoad").numbers.at(L"Max"), 1000);
    // The argument is recorded in decimal; in hexadecimal it is 0xD7D7D7.
    EXPECT_EQ(s.At(L"ProgrLoad").invoked, std::vector<std::wstring>{L"SetBackColorEx 14145495"});
    EXPECT_EQ(s.At(L"Lab2B").texts.at(L"Caption"), L"0%");
    EXPECT_EQ(Of(s, L"LabScanType").width, 806 - 230);
    // The entry puts the label at 415; the next paint moves it to 400, the line of the column
    // texts.
    EXPECT_EQ(Of(s, L"LabScanType").top, 600 - 185);
    EXPECT_EQ(Of(s, L"LabScannedCap").width, pic.left);

    // A later paint while paused: texts, layout, and nothing started again.
    s.scan.ScanState = 2;
    // A caption ShowScanStatus does not write: were it called again, the label would read
    // TEXT_SCANNING_PAUSED.
    s.At(L"LabScanStatus").texts[L"Caption"] = L"paused";
    screens.Paint(16, 0);
    EXPECT_EQ(s.taskbarStarts, 1);
    EXPECT_EQ(s.timerStarts, 1);
    EXPECT_EQ(s.bounces, 1);
    EXPECT_EQ(s.At(L"LabScanStatus").texts.at(L"Caption"), L"paused");
    // The checks below index by drawing order: 0 to 5 are three pairs of caption and state in the
    // right column, 6 to 9 the captions of the left one.
    ASSERT_EQ(s.drawn.size(), 10u);
    // Right column: caption, then its state in bold, at W / 2.
    EXPECT_EQ(s.drawn[0].text.text, L"TEXT_SCAN_POWERSCN");
    EXPECT_EQ(s.drawn[0].text.x, 403);
    EXPECT_EQ(s.drawn[0].text.top, 400);
    EXPECT_EQ(s.drawn[1].text.text, L"TEXT_SCAN_ENABLED");  // -1 counts as on
    EXPECT_TRUE(s.drawn[1].bold);
    EXPECT_EQ(s.drawn[1].text.colour, 0x1CA323u);
    EXPECT_EQ(s.drawn[3].text.text, L"TEXT_SCAN_DISABLED");
    EXPECT_EQ(s.drawn[3].text.colour, 0x80FFu);
    EXPECT_EQ(s.drawn[2].text.top, s.drawn[1].bottom);
    // Left column.
    EXPECT_EQ(s.drawn[6].text.text, L"TEXT_CURRENTLY_SCAN_TYPE");
    EXPECT_EQ(s.drawn[6].text.x, 30);
    EXPECT_EQ(s.drawn[7].text.top, s.drawn[6].bottom + 8);
    EXPECT_EQ(s.drawn[9].text.top, s.drawn[8].bottom + 20);
    EXPECT_EQ(Of(s, L"LabScanning").top, s.drawn[9].text.top);
    EXPECT_EQ(Of(s, L"LabScanType").top, 400);
    // Each value stands on its caption's line; the bar is centred on its own.
    EXPECT_EQ(Of(s, L"LabElapsed").top, s.drawn[7].text.top);
    const Box bar = Of(s, L"ProgrLoad");
    EXPECT_NEAR(bar.top + bar.height / 2.0, (s.drawn[8].text.top + s.drawn[8].bottom) / 2.0, 1.0);
    // Weight is a state of the surface: left on, it would carry over to the next text painted.
    EXPECT_FALSE(s.bold[0] || s.bold[1]);

    // A slide step: the buttons move left, the picture and status line right,
    // the column texts stay.
    s.drawn.clear();
    screens.Paint(16, 10);
    // With an offset of 10 the width counts as 796. The buttons keep to its right edge and go 10
    // left; the picture is centred in it and then shifted by 10, a net 5 to the right.
    EXPECT_EQ(Of(s, L"CmdMain", 0).left, stop.left - 10);
    EXPECT_EQ(Of(s, L"PicBox").left, 308);  // (806 - 10 - 200) / 2 + 10
    EXPECT_EQ(Of(s, L"LabScanStatus").left, 40);
    EXPECT_EQ(s.drawn[6].text.x, 30);
}

// At 100 wide the plain sums go negative, as the scan type label's 100 - 230 = -130. It is painted
// twice so that the entry's widths and those of the later pass are both covered; the least is 0
// for the labels and 1 for the bar.
TEST(ScanningScreen, NarrowWindowClampsWidths) {
    RecordingSurface s;
    s.formScale = {0, 0, 100, 600};
    ScanScreens screens(s);
    screens.Paint(16, 0);
    screens.Paint(16, 0);
    ASSERT_EQ(screens.LastFailure(), "");
    EXPECT_GE(Of(s, L"ProgrLoad").width, 1);
    EXPECT_GE(Of(s, L"LabScanning").width, 0);
    EXPECT_GE(Of(s, L"LabScanType").width, 0);
    EXPECT_GE(Of(s, L"LabDetectedCap").width, 0);
}

// Unlike the scanning screen, 17 draws its texts in the first paint, so one call is enough. Both
// descriptions are given; the flag decides which one is split into title and advice.
TEST(ScanFailedScreen, AStartThatFoundNoTargetSaysTheLocationWasNotFound) {
    RecordingSurface s;
    s.texts[L"TDESC_SCAN_LOAD_FAILED"] = L"The engine did not answer<#>Reinstall";
    s.texts[L"TDESC_SCAN_LOC_NOT_FOUND"] = L"Location not found<#>Choose it again";
    s.scan.TargetsNotFound = true;
    ScanScreens screens(s);
    screens.Paint(17, 0);
    ASSERT_EQ(s.drawn.size(), 2u);
    EXPECT_EQ(s.drawn[0].text.text, L"Location not found");
    EXPECT_EQ(s.drawn[1].text.text, L"Choose it again");
}

// Each start that failed says why: earlier results that could not be
// written, a database that took no write with no earlier results, and a
// location not found never reached the engine, so only the remaining case
// blames it.
TEST(ScanFailedScreen, SaysWhyTheStartFailed) {
    // The rows fix a rank among the flags: results not written and database not written each win
    // over a location flag. databaseNotWritten stands last with a default, so the rows that do not
    // need it can leave it out.
    const struct {
        const char* name;
        bool resultsNotWritten, targetsNotFound;
        const wchar_t* title;
        bool databaseNotWritten = false;
    } cases[] = {
        {"the engine did not answer", false, false, L"The engine did not answer"},
        {"the location was not found", false, true, L"Location not found"},
        {"earlier results not written", true, false, L"Results not written"},
        {"earlier results not written, an earlier start's location flag left", true, true, L"Results not written"},
        {"no earlier results, the database took no write", false, false, L"Database not written", true},
        {"no earlier results, the database took no write, a location flag left", false, true, L"Database not written",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Surface and painter are new for each row, so each paint is an entry and no flag is
        // carried over.
        RecordingSurface s;
        s.texts[L"TDESC_SCAN_LOAD_FAILED"] = L"The engine did not answer<#>Reinstall";
        s.texts[L"TDESC_SCAN_LOC_NOT_FOUND"] = L"Location not found<#>Choose it again";
        s.texts[L"TDESC_SCAN_RESULTS_NOT_WRITTEN"] = L"Results not written<#>Close other programs";
        s.texts[L"TDESC_SCAN_DB_NOT_WRITTEN"] = L"Database not written<#>Close other programs";
        s.scan.EarlierResultsNotWritten = c.resultsNotWritten;
        s.scan.ResultsDatabaseNotWritten = c.databaseNotWritten;
        s.scan.TargetsNotFound = c.targetsNotFound;
        ScanScreens screens(s);
        screens.Paint(17, 0);
        ASSERT_EQ(s.drawn.size(), 2u);
        EXPECT_EQ(s.drawn[0].text.text, c.title);
    }
}

TEST(ScanFailedScreen, PictureOnEntryTextsOnEveryPaint) {
    RecordingSurface s;
    s.texts[L"TDESC_SCAN_LOAD_FAILED"] = L"The scan could not start<#>Try again later";
    ScanScreens screens(s);
    screens.Paint(17, 0);
    EXPECT_EQ(s.At(L"PicBox").picture, 76);
    EXPECT_EQ(Of(s, L"PicBox").left, 328);  // (806 - 150) / 2
    // Halves round to even: 142.5 goes down to 142 here, while 117.5 goes up to 118 on the
    // scanning screen.
    EXPECT_EQ(Of(s, L"PicBox").top, 142);   // (600 - 215) / 2 - 50 = 142.5
    ASSERT_EQ(s.drawn.size(), 2u);
    EXPECT_EQ(s.drawn[0].text.colour, 0x2010FFu);
    EXPECT_EQ(s.drawn[0].text.top, 142 + 150);
    EXPECT_EQ(s.drawn[0].text.flags, 0x40025);
    EXPECT_EQ(s.drawn[1].text.top, s.drawn[0].bottom);
    EXPECT_EQ(s.drawn[1].text.text, L"Try again later");
    s.drawn.clear();
    screens.Paint(17, 6);
    EXPECT_EQ(s.At(L"PicBox").pictureDraws, 1);
    // (806 - 6 - 150) / 2 + 6 = 331: a centred picture moves by half the offset, here 3.
    EXPECT_EQ(Of(s, L"PicBox").left, 331);
    EXPECT_EQ(s.drawn[0].text.anchor, 6);
    EXPECT_EQ(s.drawn.size(), 2u);
}

// Both tables are asked directly, without a surface, also for inputs the painted cases further
// down do not contain, such as a negative count or a scan in state 1.
TEST(ScanDoneScreen, OutcomeAndActionTables) {
    struct Case {
        int32_t threats, state;
        bool autoHandling, notFullyScanned;
        const wchar_t* key;
        bool notAllListed = false;  // the list lacks detections, named or not
    };
    // The rows amount to a ranking. With threats, notAllListed beats autoHandling and
    // notFullyScanned: {1, 4, true, true} with it gives NOT_LISTED. Without threats, state 3 keeps
    // its NO_THREATS text even if not everything was read, while state 4 turns to NOT_FULLY. State
    // 5 reads like 3. State 1 or a count of -1 has no text and gives null.
    const Case outcomes[] = {{2, 3, false, false, L"TEXT_SCAN_TERMINATED_THREATS"},
                             {2, 5, true, false, L"TEXT_SCAN_TERMINATED_THREATS"},
                             {2, 3, false, false, L"TEXT_SCAN_TERMINATED_NOT_RECORDED", true},
                             {1, 3, true, false, L"TEXT_SCAN_TERMINATED_NOT_RECORDED", true},
                             {2, 5, false, false, L"TEXT_SCAN_TERMINATED_NOT_RECORDED", true},
                             // A finished scan whose list lacks detections never says
                             // they only need the user's action, nor that they were handled.
                             {2, 4, false, false, L"TEXT_SCAN_COMPLETE_NOT_LISTED", true},
                             {1, 4, true, true, L"TEXT_SCAN_COMPLETE_NOT_LISTED", true},
                             {0, 3, false, false, L"TEXT_SCAN_TERMINATED_NO_THREATS"},
                             {0, 3, false, true, L"TEXT_SCAN_TERMINATED_NO_THREATS"},
                             {1, 4, false, false, L"TEXT_SCAN_COMPLETE_THREATS_NO_AUTOC"},
                             {1, 4, true, false, L"TEXT_SCAN_COMPLETE_THREATS_AUTOC"},
                             {0, 4, false, false, L"TEXT_SCAN_COMPLETE_NO_THREATS"},
                             {0, 4, true, true, L"TEXT_SCAN_COMPLETE_NOT_FULLY"},
                             {0, 1, false, false, nullptr},
                             {-1, 4, false, false, nullptr}};
    for (const Case& c : outcomes) {
        const KeyedText t = ScanOutcome(c.threats, c.state, c.autoHandling, c.notFullyScanned, c.notAllListed);
        EXPECT_EQ(t.key ? std::wstring(t.key) : L"-", c.key ? std::wstring(c.key) : L"-") << c.threats << c.state;
    }
    struct Action {
        int32_t threats, autoClean, quarantine;
        bool notFullyScanned;
        const wchar_t* key;
        uint32_t colour;
    };
    // Without threats both settings are ignored and notFullyScanned alone decides. With threats
    // the two settings pick one of four texts, and of these only the one for both at 0 has the
    // warning colour.
    const Action actions[] = {{0, 0, 0, false, L"TEXT_SCAN_NO_ACTION_REQ", 0x1CA323},
                              {0, 1, 1, true, L"TEXT_SCAN_SEE_REPORT", 0x80FF},
                              {3, 1, 1, false, L"TEXT_SCAN_QUARANTINED_REMOVED", 0x1CA323},
                              {3, 0, 1, false, L"TEXT_SCAN_QUARANTINED", 0x1CA323},
                              {3, 1, 0, false, L"TEXT_SCAN_REMOVED", 0x1CA323},
                              {3, 0, 0, false, L"TEXT_SCAN_TO_BE_TAKEN", 0x80FF}};
    for (const Action& a : actions) {
        const KeyedText t = ScanActionValue(a.threats, a.autoClean, a.quarantine, a.notFullyScanned);
        EXPECT_EQ(std::wstring(t.key), a.key);
        EXPECT_EQ(t.colour, a.colour);
    }
}

// One scan result and what the done screen must show for it. The fields up to notScanned and the
// three at the end are inputs; those between are expected on the controls or among the drawn
// texts. The rows are filled by position, so a field added in the middle shifts the values of
// every row.
struct DoneCase {
    const char* name;
    int32_t threats, state, autoClean, quarantine;
    int notScanned;  // objects the engine named as not fully scanned
    // 82 with no threats and everything read, 60 with no threats but something unread, 83 with
    // threats. The state plays no part: the rows with state 5 show all three.
    int32_t picture;
    const wchar_t* heading;
    uint32_t headingColour;
    const wchar_t* button1;
    const wchar_t* button2;
    // True in the rows with threats and both settings at 0; in these the first button changes too,
    // from BUTTON_RAW_DATA to BUTTON_DETAILED_INFORMATION.
    bool button2Enabled;
    const wchar_t* outcome;
    const wchar_t* status;
    uint32_t statusColour;
    const wchar_t* action;
    uint32_t actionColour;
    int notStored = 0;  // of those, detections the engine could not write to the threat database
    bool endedByForce = false;  // the stop's bound passed and the window ended the engine
    // Counts when the engine died: 2 threats with 0 listed read as NOT_RECORDED, with 2 listed as
    // TERMINATED_THREATS. The plain stop in state 3 leaves it at 0 and still reads as
    // TERMINATED_THREATS.
    int32_t listed = 0;         // the entries of the results list once the engine had ended
};

// Some rows differ from another in one input, so its effect can be read off. With one quarantined
// threat, an unread object changes nothing, while a detection not stored changes heading, status
// and outcome but not the action. With two threats in state 3, endedByForce changes only the
// outcome.
const DoneCase kDoneCases[] = {
    {"finished clean", 0, 4, 0, 0, 0, 82, L"TEXT_SCANNING_COMPLETED", 0x1CA323, L"BUTTON_RAW_DATA",
     L"BUTTON_NOTHING_TO_CLEAN", false, L"TEXT_SCAN_COMPLETE_NO_THREATS", L"TEXT_SCAN_COMPLETE", 0x1CA323,
     L"TEXT_SCAN_NO_ACTION_REQ", 0x1CA323},
    // Nothing found, but not everything read: the amber notice shield and
    // the warning colour, never the safe shield or "no action required".
    {"finished, two objects not fully scanned", 0, 4, 0, 0, 2, 60, L"TEXT_SCAN_NOT_FULLY_SCANNED", 0x80FF,
     L"BUTTON_RAW_DATA", L"BUTTON_NOTHING_TO_CLEAN", false, L"not fully scanned: 2, see the report",
     L"TEXT_SCAN_NOT_FULLY_SCANNED", 0x80FF, L"TEXT_SCAN_SEE_REPORT", 0x80FF},
    {"stopped with threats left to the user", 2, 3, 0, 0, 0, 83, L"TEXT_SCANNING_TERMINATED", 0x2010FF,
     L"BUTTON_DETAILED_INFORMATION", L"BUTTON_TAKE_ACTION", true, L"TEXT_SCAN_TERMINATED_THREATS",
     L"TEXT_SCAN_TERMINATED", 0x2010FF, L"TEXT_SCAN_TO_BE_TAKEN", 0x80FF},
    {"threats quarantined", 1, 4, 0, 1, 0, 83, L"TEXT_SCANNING_COMPLETED", 0x1CA323, L"BUTTON_RAW_DATA",
     L"BUTTON_NOTHING_TO_CLEAN", false, L"TEXT_SCAN_COMPLETE_THREATS_AUTOC", L"TEXT_SCAN_COMPLETE", 0x1CA323,
     L"TEXT_SCAN_QUARANTINED", 0x1CA323},
    // Threats found keep their state, whatever else was left unread.
    {"threats quarantined, one object not fully scanned", 1, 4, 0, 1, 1, 83, L"TEXT_SCANNING_COMPLETED", 0x1CA323,
     L"BUTTON_RAW_DATA", L"BUTTON_NOTHING_TO_CLEAN", false, L"TEXT_SCAN_COMPLETE_THREATS_AUTOC", L"TEXT_SCAN_COMPLETE",
     0x1CA323, L"TEXT_SCAN_QUARANTINED", 0x1CA323},
    // A detection missing from the list: not fully scanned, never completed,
    // and the sentence says the list lacks what the report names.
    {"threats left to the user, one not stored", 2, 4, 0, 0, 1, 83, L"TEXT_SCAN_NOT_FULLY_SCANNED", 0x80FF,
     L"BUTTON_DETAILED_INFORMATION", L"BUTTON_TAKE_ACTION", true, L"TEXT_SCAN_COMPLETE_NOT_LISTED",
     L"TEXT_SCAN_NOT_FULLY_SCANNED", 0x80FF, L"TEXT_SCAN_TO_BE_TAKEN", 0x80FF, 1},
    {"every threat refused and named", 2, 4, 0, 0, 0, 83, L"TEXT_SCAN_NOT_FULLY_SCANNED", 0x80FF,
     L"BUTTON_DETAILED_INFORMATION", L"BUTTON_TAKE_ACTION", true, L"TEXT_SCAN_COMPLETE_NOT_LISTED",
     L"TEXT_SCAN_NOT_FULLY_SCANNED", 0x80FF, L"TEXT_SCAN_TO_BE_TAKEN", 0x80FF, 2},
    {"quarantined automatically, one refused and named", 1, 4, 0, 1, 0, 83, L"TEXT_SCAN_NOT_FULLY_SCANNED", 0x80FF,
     L"BUTTON_RAW_DATA", L"BUTTON_NOTHING_TO_CLEAN", false, L"TEXT_SCAN_COMPLETE_NOT_LISTED",
     L"TEXT_SCAN_NOT_FULLY_SCANNED", 0x80FF, L"TEXT_SCAN_QUARANTINED", 0x1CA323, 1},
    // The engine ended by itself without its final message after it told of
    // two threats: when the list lacks what nothing named, the sentence says
    // so as after a forced end; a list that holds both is whole.
    {"engine died after two threats, none listed", 2, 5, 0, 0, 0, 83, L"TEXT_SCANNING_TERMINATED", 0x2010FF,
     L"BUTTON_DETAILED_INFORMATION", L"BUTTON_TAKE_ACTION", true, L"TEXT_SCAN_TERMINATED_NOT_RECORDED",
     L"TEXT_SCAN_TERMINATED", 0x2010FF, L"TEXT_SCAN_TO_BE_TAKEN", 0x80FF},
    {"engine died after two threats, both listed", 2, 5, 0, 0, 0, 83, L"TEXT_SCANNING_TERMINATED", 0x2010FF,
     L"BUTTON_DETAILED_INFORMATION", L"BUTTON_TAKE_ACTION", true, L"TEXT_SCAN_TERMINATED_THREATS",
     L"TEXT_SCAN_TERMINATED", 0x2010FF, L"TEXT_SCAN_TO_BE_TAKEN", 0x80FF, 0, false, 2},
    // The stop had to end the engine after it told of threats: it never
    // looks like a stop whose list is whole, nor like one without threats.
    {"stopped, the engine ended by force after two threats", 2, 3, 0, 0, 0, 83, L"TEXT_SCANNING_TERMINATED",
     0x2010FF, L"BUTTON_DETAILED_INFORMATION", L"BUTTON_TAKE_ACTION", true, L"TEXT_SCAN_TERMINATED_NOT_RECORDED",
     L"TEXT_SCAN_TERMINATED", 0x2010FF, L"TEXT_SCAN_TO_BE_TAKEN", 0x80FF, 0, true},
    {"stopped, the engine ended by force before any threat", 0, 3, 0, 0, 0, 82, L"TEXT_SCANNING_TERMINATED",
     0x2010FF, L"BUTTON_RAW_DATA", L"BUTTON_NOTHING_TO_CLEAN", false, L"TEXT_SCAN_TERMINATED_NO_THREATS",
     L"TEXT_SCAN_TERMINATED", 0x2010FF, L"TEXT_SCAN_NO_ACTION_REQ", 0x1CA323, 0, true},
    {"engine died", 0, 5, 1, 1, 0, 82, L"TEXT_SCANNING_TERMINATED", 0x2010FF, L"BUTTON_RAW_DATA",
     L"BUTTON_NOTHING_TO_CLEAN", false, L"TEXT_SCAN_TERMINATED_NO_THREATS", L"TEXT_SCAN_TERMINATED", 0x2010FF,
     L"TEXT_SCAN_NO_ACTION_REQ", 0x1CA323},
    {"engine died, one object not fully scanned", 0, 5, 1, 1, 1, 60, L"TEXT_SCANNING_TERMINATED", 0x2010FF,
     L"BUTTON_RAW_DATA", L"BUTTON_NOTHING_TO_CLEAN", false, L"TEXT_SCAN_TERMINATED_NO_THREATS",
     L"TEXT_SCAN_TERMINATED", 0x2010FF, L"TEXT_SCAN_SEE_REPORT", 0x80FF},
};

// Each row runs through the same two paints: the first sets picture and buttons and draws no text,
// the second draws heading, sentence and rows. All inputs go in before the first, since picture
// and buttons are checked right after it.
TEST(ScanDoneScreen, SetUpThenTexts) {
    for (const DoneCase& c : kDoneCases) {
        SCOPED_TRACE(c.name);
        RecordingSurface s;
        // The one text here with a placeholder; the row with two unread objects expects the 2
        // filled in.
        s.texts[L"TEXT_SCAN_COMPLETE_NOT_FULLY"] = L"not fully scanned: /RPL1/, see the report";
        s.scan.ThreatsDetected = c.threats;
        // The same path each time: repeated names are counted, not merged.
        for (int i = 0; i < c.notScanned; ++i) s.scan.NotScannedObjects.push_back(L"C:\\data\\nested.zip");
        s.scan.DetectionsNotStored = c.notStored;
        s.scan.EngineEndedByForce = c.endedByForce;
        s.scan.DetectionsListed = c.listed;
        s.scan.ObjectsScanned = 1234;
        s.scan.ScanState = c.state;
        // The two times cover the turns of the 12-hour clock: 14:05:09 becomes 02:05:09 PM and
        // 00:06:01 becomes 12:06:01 AM. The elapsed time is handed over as a text of its own, so
        // the end may lie before the begin.
        s.scan.ScanBeginTime = ToDateValue({2026, 3, 7, 14, 5, 9});
        s.scan.ScanEndTime = ToDateValue({2026, 3, 7, 0, 6, 1});
        s.scan.ScanElapsedText = L"0h 0m 52s";
        s.settings.scanAutoClean = c.autoClean;
        s.settings.scanQuarantine = c.quarantine;
        ScanScreens screens(s);
        screens.Paint(19, 0);
        ASSERT_EQ(screens.LastFailure(), "");
        EXPECT_TRUE(s.drawn.empty());
        EXPECT_EQ(s.At(L"PicBox").picture, c.picture);
        EXPECT_EQ(Of(s, L"PicBox").left, 40);
        EXPECT_EQ(Of(s, L"PicBox").top, 142);
        EXPECT_EQ(s.At(L"CmdMain", 1).texts.at(L"Caption"), c.button1);
        EXPECT_EQ(s.At(L"CmdMain", 2).texts.at(L"Caption"), c.button2);
        // The page is to write Enabled only to switch the button off, so no entry at all means
        // enabled.
        EXPECT_EQ(s.At(L"CmdMain", 2).flags.count(L"Enabled") == 0, c.button2Enabled);
        const Box one = Of(s, L"CmdMain", 1), two = Of(s, L"CmdMain", 2);
        EXPECT_EQ(one.left + one.width, 798);
        EXPECT_EQ(one.top + one.height, 505);
        EXPECT_EQ(two.left + two.width, one.left - 8);
        EXPECT_EQ(Of(s, L"BtnOptional", 0).left, 234);

        screens.Paint(19, 0);
        ASSERT_GE(s.drawn.size(), 17u);
        EXPECT_EQ(s.drawn[0].text.text, c.heading);
        EXPECT_EQ(s.drawn[0].text.colour, c.headingColour);
        EXPECT_EQ(s.drawn[0].text.top, 90);
        EXPECT_EQ(s.drawn[0].text.x, 250);
        EXPECT_NE(s.Find(c.outcome), nullptr);
        // A row's value is drawn right after its label.
        const auto valueOf = [&s](const wchar_t* label) -> const DrawnText* {
            for (size_t i = 0; i + 1 < s.drawn.size(); ++i)
                if (s.drawn[i].text.text == label) return &s.drawn[i + 1];
            return nullptr;
        };
        const DrawnText* status = valueOf(L"TEXT_SCAN_STATUS");
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text.text, c.status);
        EXPECT_EQ(status->text.colour, c.statusColour);
        const DrawnText* action = valueOf(L"TEXT_SCAN_ACTION");
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text.text, c.action);
        EXPECT_TRUE(action->bold);
        EXPECT_EQ(action->text.colour, c.actionColour);
        EXPECT_NE(s.Find(L"Mar 07, 2026 - 02:05:09 PM"), nullptr);
        EXPECT_NE(s.Find(L"Mar 07, 2026 - 12:06:01 AM"), nullptr);
        EXPECT_NE(s.Find(L"1234"), nullptr);
        EXPECT_FALSE(s.bold[0] || s.bold[1]);
    }
}

// The offset of 12 is added in full to what is placed from the left, 250 to 262 and 40 to 52,
// unlike the centred pictures of the other screens, which move by half. The buttons hang on the
// right edge and go 12 to the left.
TEST(ScanDoneScreen, SlideMovesTextsRightAndButtonsLeft) {
    RecordingSurface s;
    s.scan.ScanState = 4;
    ScanScreens screens(s);
    screens.Paint(19, 0);
    const Box one = Of(s, L"CmdMain", 1);
    screens.Paint(19, 12);
    EXPECT_EQ(s.drawn[0].text.x, 262);
    EXPECT_EQ(Of(s, L"PicBox").left, 52);
    EXPECT_EQ(Of(s, L"CmdMain", 1).left, one.left - 12);
    EXPECT_EQ(Of(s, L"BtnOptional", 0).left, 246);
}

// Touch throws PaintFailure at the picture box. Paint has to catch it, keep its message for
// LastFailure and leave bold off, although it stops part of the way. PicBox2 is another name and
// does not fail.
TEST(ScanScreens, AFailingControlEndsThePaintQuietly) {
    for (int32_t frame : {16, 17, 19}) {
        RecordingSurface s;
        s.failingControl = L"PicBox";
        ScanScreens screens(s);
        EXPECT_NO_THROW(screens.Paint(frame, 0));
        EXPECT_EQ(screens.LastFailure(), "control call failed") << frame;
        EXPECT_FALSE(s.bold[0] || s.bold[1]);
    }
}

}  // namespace
}  // namespace veltrane::app::pages

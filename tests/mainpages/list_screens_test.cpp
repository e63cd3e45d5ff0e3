// The list screens on a recording surface: the action queue in its two
// roles, the processes, the raw data and the reports, each in its set-up
// (first paint after entry) and layout passes, at rest and during a slide,
// and in a window too small for them.
#include "app/mainpages/list_screens.h"
#include "app/mainwindow/page_state.h"
#include "tests/mainpages/recording_surface.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veltrane::app::pages {
namespace {

using fake::FakeControl;
using fake::RecordingSurface;

// Boxes hold a corner and a size, while the screens align controls by their right and bottom
// edges. Comparing computed edges keeps the checks independent of how wide or high a control turns
// out.
double Right(const Box& b) { return b.left + b.width; }
double Bottom(const Box& b) { return b.top + b.height; }

std::wstring Caption(RecordingSurface& s, const wchar_t* name, int32_t index) {
    return s.At(name, index).texts[L"Caption"];
}

// Entry into the screen and `layouts` later paints, all at slide offset `offset`.
void Enter(RecordingSurface& s, ListScreens& screens, int32_t frame, int32_t offset, int layouts = 1) {
    // The first paint on a fresh surface takes the set-up path; the paints in the loop find the
    // screen already entered and take the layout path.
    screens.Paint(frame, offset);
    // A fatal assertion leaves only this helper, which has to return void for it; the calling test
    // goes on with its own checks.
    ASSERT_EQ(screens.LastFailure(), "");
    for (int i = 0; i < layouts; ++i) {
        screens.Paint(frame, offset);
        ASSERT_EQ(screens.LastFailure(), "");
    }
}

// The screen decides between its two roles from prevFrame alone, so each case builds a new
// surface, sets prevFrame before the first paint and then checks one set-up and one layout.
TEST(ActionQueueScreen, QueueAndResultsRolesByTheWayBack) {
    struct Case {
        int32_t prevFrame;
        bool results;
        const wchar_t *back, *heading, *description, *refresh;
    };
    // Coming from the main screen gives the queue; coming from the scan's end or back from the raw
    // data gives the results. The last two rows expect the same texts because raw data is itself
    // reached from the results.
    const Case cases[] = {
        {screen::kMain, false, L"BUTTON_SCAN_DONE_GO_BACK", L"TEXT_ACTION_QUEUE2", L"TEXT_AQ_DESC", L"BUTTON_REFRESH_AQ"},
        {screen::kScanDone, true, L"BUTTON_SCAN_DONE_GO_BACK2", L"TEXT_SCAN_INFORMATION", L"TEXT_DETECTED_LIST",
         L"BUTTON_REFRESH_THREATLIST"},
        {screen::kRawData, true, L"BUTTON_SCAN_DONE_GO_BACK2", L"TEXT_SCAN_INFORMATION", L"TEXT_DETECTED_LIST",
         L"BUTTON_REFRESH_THREATLIST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prevFrame);
        RecordingSurface s;
        s.prevFrame = c.prevFrame;
        ListScreens screens(s);
        screens.Paint(screen::kActionQueue, 0);
        ASSERT_EQ(screens.LastFailure(), "");
        // The set-up: captions, the detections' look, no heading, no rows.
        EXPECT_EQ(Caption(s, L"CmdMain", 0), c.back);
        // The raw data button belongs to the results role only. In the queue role it must stay
        // hidden, and its caption is left unchecked.
        EXPECT_EQ(s.At(L"CmdMain", 1).visible, c.results);
        if (c.results) {
            EXPECT_EQ(Caption(s, L"CmdMain", 1), L"BUTTON_RAW_DATA");
        }
        EXPECT_EQ(Caption(s, L"CmdMain", 2), L"BUTTON_OPEN_QUA_FOLDER");
        EXPECT_EQ(Caption(s, L"CmdMain", 8), L"BUTTON_TAKE_ACTION3");
        EXPECT_EQ(Caption(s, L"BtnOptional", 0), c.refresh);
        for (auto [name, index] : {std::pair{L"CmdMain", 0}, {L"CmdMain", 2}, {L"CmdMain", 8}, {L"BtnOptional", 0}})
            EXPECT_TRUE(s.At(name, index).visible) << index;
        EXPECT_TRUE(s.At(L"LVProcesses").visible);
        EXPECT_EQ(s.At(L"LVProcesses").numbers[L"FontSize"], 10);
        // The vectors are compared whole, so this fixes the order of the calls as well as their
        // number: icons before columns here, the reverse on the process screen.
        EXPECT_EQ(s.listCalls, (std::vector<std::wstring>{L"LoadListIcons 2", L"SetListColumns 2"}));
        ASSERT_EQ(s.drawn.size(), 1u);
        EXPECT_EQ(s.drawn[0].text.text, c.description);
        EXPECT_EQ(s.drawn[0].text.top, 424);  // under the provisional list at 120, 300 high
        EXPECT_EQ(s.drawn[0].text.flags, 0x40014);

        // The layout: heading, list under it, the rest from the list.
        s.drawn.clear();
        // Both records grow across paints. Emptied here, they hold the layout's work alone, so
        // drawn[0] is the heading and the column widths are the one list call.
        s.listCalls.clear();
        screens.Paint(screen::kActionQueue, 0);
        ASSERT_EQ(screens.LastFailure(), "");
        ASSERT_EQ(s.drawn.size(), 2u);
        EXPECT_EQ(s.drawn[0].text.text, c.heading);
        EXPECT_EQ(s.drawn[0].text.colour, 0x404040u);
        EXPECT_EQ(s.drawn[0].text.fontSize, 14);
        EXPECT_EQ(s.drawn[0].text.top, 90);
        const Box list = s.At(L"LVProcesses").place;
        EXPECT_EQ(list.left, 8);
        // The list hangs from where the heading's text really ended, so a heading that needs more
        // height pushes down the list and what is placed from it.
        EXPECT_EQ(list.top, s.drawn[0].bottom + 4);
        // 806 less a margin of 8 on both sides; the list's right edge is therefore 798, the same
        // as the back button's.
        EXPECT_EQ(list.width, 790);
        EXPECT_EQ(list.height, 300);
        EXPECT_EQ(s.listCalls, std::vector<std::wstring>{L"SetColumnWidths 2"});
        EXPECT_EQ(s.drawn[1].text.text, c.description);
        EXPECT_EQ(s.drawn[1].text.top, Bottom(list) + 4);
        EXPECT_EQ(s.drawn[1].text.x, 10);
        const Box back = s.At(L"CmdMain", 0).place, raw = s.At(L"CmdMain", 1).place;
        EXPECT_EQ(Right(back), 806 - 8);
        EXPECT_EQ(back.top, 550);
        // The lower buttons are placed from right to left: back ends at 798, and raw data ends 8
        // pixels before back begins, wherever that is.
        EXPECT_EQ(Right(raw), back.left - 8);
        EXPECT_EQ(raw.top, back.top);
        const Box folder = s.At(L"CmdMain", 2).place, act = s.At(L"CmdMain", 8).place;
        EXPECT_EQ(folder.left, list.left + 2);
        // The 40 pixels leave room for the description, which starts 4 pixels under the list.
        EXPECT_EQ(folder.top, Bottom(list) + 40);
        EXPECT_EQ(Right(act), Right(list) - 2);
        EXPECT_EQ(act.top, folder.top);
        const Box refresh = s.At(L"BtnOptional", 0).place;
        EXPECT_EQ(Right(refresh), Right(list));  // flush at rest
        EXPECT_EQ(Bottom(refresh), list.top - 6);
        // Captions stay as the set-up made them.
        EXPECT_EQ(s.At(L"BtnOptional", 0).texts[L"Caption"], c.refresh);
    }
}

// At slide offset s, by screen: how many times s each control moved from
// where it stands at rest (+1 right, -1 left).
TEST(ListScreens, ControlsMoveWithTheSlide) {
    // An index of -1 stands for a control that is addressed by name alone. The factor is signed,
    // so with an offset of 14 the values 1, -1 and 2 mean shifts of +14, -14 and +28.
    struct Moved {
        const wchar_t* name;
        int32_t index;
        int32_t times;
    };
    struct Case {
        int32_t frame, prevFrame;
        std::vector<Moved> moved;
    };
    // The action queue appears once for each role, as the raw data button counts only among the
    // results. The optional button moves twice the offset where it is aligned to a list or box at
    // rest, but once on the raw data screen, where it is placed from the window's edge.
    const Case cases[] = {
        {screen::kActionQueue, screen::kScanDone,
         {{L"LVProcesses", -1, 1}, {L"CmdMain", 2, 1}, {L"CmdMain", 8, 1}, {L"CmdMain", 0, -1}, {L"CmdMain", 1, -1},
          {L"BtnOptional", 0, 2}}},
        {screen::kActionQueue, screen::kMain,
         {{L"LVProcesses", -1, 1}, {L"CmdMain", 2, 1}, {L"CmdMain", 0, -1}, {L"BtnOptional", 0, 2}}},
        {screen::kProcesses, screen::kMain,
         {{L"LVProcesses", -1, 1}, {L"CmdMain", 0, -1}, {L"BtnOptional", 0, 2}, {L"LabProcessCount", -1, 2}}},
        {screen::kRawData, screen::kScanDone,
         {{L"TxtProcesses", -1, 1}, {L"CmdMain", 0, -1}, {L"CmdMain", 1, -1}, {L"BtnOptional", 0, 1}}},
        {screen::kReports, screen::kMain,
         {{L"LVProcesses", -1, 1}, {L"TxtProcesses", -1, 1}, {L"CmdMain", 0, -1}, {L"BtnOptional", 0, 2}}},
    };
    constexpr int32_t kOffset = 14;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // The same screen is painted on two surfaces that differ only in the offset, so the
        // differences show the slide alone and no resting position has to be repeated here.
        RecordingSurface rest, sliding;
        for (RecordingSurface* s : {&rest, &sliding}) {
            s->prevFrame = c.prevFrame;
            // The count label is placed by its right edge, so its left depends on its width. Both
            // surfaces must start with the same size for the comparison to hold.
            s->At(L"LabProcessCount").place = {0, 0, 90, 20};
        }
        ListScreens restScreens(rest), slidingScreens(sliding);
        Enter(rest, restScreens, c.frame, 0);
        Enter(sliding, slidingScreens, c.frame, kOffset);
        for (const Moved& m : c.moved) {
            const Box a = rest.At(m.name, m.index).place, b = sliding.At(m.name, m.index).place;
            EXPECT_EQ(b.left - a.left, m.times * kOffset) << m.name << m.index;
            // A slide is purely horizontal; the offset must not leak into any top.
            EXPECT_EQ(b.top, a.top) << m.name << m.index;
        }
        // The heading moves with the content.
        ASSERT_FALSE(sliding.drawn.empty());
        // The record still holds the set-up's texts, and on the action queue the description comes
        // first there. The heading is therefore looked up by its font size, not by position.
        const auto heading = std::find_if(sliding.drawn.begin(), sliding.drawn.end(),
                                          [](const fake::DrawnText& d) { return d.text.fontSize == 14; });
        ASSERT_NE(heading, sliding.drawn.end());
        EXPECT_EQ(heading->text.x, kOffset + 10);
    }
}

TEST(ProcessScreen, FillsTheListOncePerEntryAndKeepsItsTwoBottoms) {
    RecordingSurface s;
    s.At(L"LabProcessCount").place = {0, 0, 90, 20};
    ListScreens screens(s);
    screens.Paint(screen::kProcesses, 0);
    ASSERT_EQ(screens.LastFailure(), "");
    // Filling comes last, after the columns and icons are in place.
    EXPECT_EQ(s.listCalls,
              (std::vector<std::wstring>{L"SetListColumns 1", L"LoadListIcons 1", L"RefreshProcList"}));
    EXPECT_TRUE(s.drawn.empty());  // no heading on the first paint
    EXPECT_EQ(Caption(s, L"CmdMain", 0), L"BUTTON_GO_BACK");
    EXPECT_EQ(Caption(s, L"BtnOptional", 0), L"BUTTTON_REFRESH_PROCLIST");  // three T's, as the key is stored
    EXPECT_EQ(s.At(L"LVProcesses").numbers[L"FontSize"], 11);
    EXPECT_TRUE(s.At(L"LabProcessCount").visible);
    EXPECT_EQ(s.At(L"LabProcessCount").texts[L"Caption"], L"42 processes");
    // The set-up ends the list 57 pixels above the window's bottom, at 543; the layout further
    // down ends it 82 above, at 518. Both values are kept on purpose.
    EXPECT_EQ(Bottom(s.At(L"LVProcesses").place), 600 - 57);
    EXPECT_EQ(s.At(L"LVProcesses").place.top, 118);

    screens.Paint(screen::kProcesses, 0);
    screens.Paint(screen::kProcesses, 0);
    ASSERT_EQ(screens.LastFailure(), "");
    // The record was not cleared, so these counts cover all three paints: one filling from the
    // set-up, and one setting of the widths for each of the two layouts.
    EXPECT_EQ(std::count(s.listCalls.begin(), s.listCalls.end(), L"RefreshProcList"), 1);
    EXPECT_EQ(std::count(s.listCalls.begin(), s.listCalls.end(), L"SetColumnWidths 1"), 2);
    // Find gives a null pointer for a text that was not drawn; the fatal assertion stops the test
    // before the pointer is used.
    ASSERT_NE(s.Find(L"TEXT_PROCESSES_CAPTION"), nullptr);
    const Box list = s.At(L"LVProcesses").place;
    EXPECT_EQ(list.top, s.Find(L"TEXT_PROCESSES_CAPTION")->bottom + 3);
    EXPECT_EQ(Bottom(list), 600 - 82);
    const Box refresh = s.At(L"BtnOptional", 0).place, count = s.At(L"LabProcessCount").place;
    // The positions form a chain: heading, list, refresh button, count label. A change to an
    // earlier link moves the ones after it.
    EXPECT_EQ(Right(refresh), Right(list));
    EXPECT_EQ(Bottom(refresh), list.top - 6);
    EXPECT_EQ(Right(count), refresh.left - 20);
    EXPECT_EQ(Bottom(count), list.top - 1);

    // A larger heading leaves a shorter list.
    RecordingSurface tall;
    tall.texts[L"TEXT_PROCESSES_CAPTION"] = L"heading";
    ListScreens tallScreens(tall);
    Enter(tall, tallScreens, screen::kProcesses, 0);
    // The bottom is measured from the window, so another heading text leaves it at 518; only the
    // top follows the heading.
    EXPECT_EQ(Bottom(tall.At(L"LVProcesses").place), 600 - 82);
}

TEST(RawDataScreen, BackToResultsOnlyWhenTheUserWasLeftToAct) {
    struct Case {
        int32_t threats, autoClean, quarantine;
        bool enabled;
    };
    // The button is enabled only with at least one threat and both automatic actions off. Each
    // later row breaks one of these conditions, and -1 shows that the count must be above zero,
    // not merely different from it.
    const Case cases[] = {{1, 0, 0, true}, {0, 0, 0, false}, {2, 1, 0, false}, {2, 0, 1, false}, {-1, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threats << c.autoClean << c.quarantine);
        RecordingSurface s;
        // The set-up reads these values, so they have to be in place before the paint.
        s.scan.ThreatsDetected = c.threats;
        s.settings.scanAutoClean = c.autoClean;
        s.settings.scanQuarantine = c.quarantine;
        ListScreens screens(s);
        screens.Paint(screen::kRawData, 0);
        ASSERT_EQ(screens.LastFailure(), "");
        FakeControl& results = s.At(L"CmdMain", 1);
        EXPECT_EQ(results.texts[L"Caption"], L"BUTTON_BACK_TO_RESULTS");
        EXPECT_TRUE(results.visible);
        if (c.enabled) {
            // An enabled button is left untouched, without even a write of true. The check uses
            // count because reading with [] would create the entry it is looking for.
            EXPECT_EQ(results.flags.count(L"Enabled"), 0u);
            EXPECT_EQ(results.numbers.count(L"BackColor"), 0u);
        } else {
            EXPECT_FALSE(results.flags[L"Enabled"]);
            // The disabled button stays visible, so it gets grey colours along with the flag.
            EXPECT_EQ(results.numbers[L"BackColor"], 0xE2E2E2);
            EXPECT_EQ(results.numbers[L"ForeColor"], 0x8A8A8A);
        }
    }
}

TEST(RawDataScreen, ReportBuiltOncePerEntryAndTheLinkUnderTheBoxCorner) {
    RecordingSurface s;
    ListScreens screens(s);
    screens.Paint(screen::kRawData, 0);
    ASSERT_EQ(screens.LastFailure(), "");
    // Held by reference, so the checks after later paints see what those paints wrote; the boxes
    // further down are copies of one moment.
    FakeControl& box = s.At(L"TxtProcesses");
    EXPECT_EQ(box.texts[L"Text"], L"report of the scan");
    EXPECT_TRUE(box.flags[L"Locked"]);
    EXPECT_TRUE(box.visible);
    // 385 / 2 - 50 is 142.5, which goes to 142 and puts the box at 146. Rounding halves up would
    // give 147.
    EXPECT_EQ(box.place.top, 142 + 4);  // Y0 = (600 - 65 - 150) / 2 - 50, halves to even
    EXPECT_EQ(Bottom(box.place), s.At(L"BtnOptional", 0).place.top - 4);
    EXPECT_EQ(Caption(s, L"CmdMain", 0), L"BUTTON_BACK_TO_SUMMARY");
    EXPECT_EQ(Caption(s, L"BtnOptional", 0), L"BUTTON_WHAT_MEAN");
    EXPECT_TRUE(s.drawn.empty());

    // The source changes while the screen stays open. The layouts must not pick it up: the box
    // keeps the first text and the build count stays at 1.
    s.report = L"a later scan";
    screens.Paint(screen::kRawData, 0);
    screens.Paint(screen::kRawData, 0);
    ASSERT_EQ(screens.LastFailure(), "");
    EXPECT_EQ(s.reportBuilds, 1);
    EXPECT_EQ(box.texts[L"Text"], L"report of the scan");
    ASSERT_NE(s.Find(L"TEXT_SCAN_RAW_DATA"), nullptr);
    EXPECT_EQ(s.Find(L"TEXT_SCAN_RAW_DATA")->text.top, 90);
    EXPECT_EQ(box.place.left, 8);
    EXPECT_EQ(box.place.width, 790);
    EXPECT_EQ(box.place.top, s.Find(L"TEXT_SCAN_RAW_DATA")->bottom + 4);
    // The link stands at the lower right under the box, which ends 4 pixels
    // above it: it covers neither the last line nor the scroll bar's arrow.
    const Box link = s.At(L"BtnOptional", 0).place;
    EXPECT_EQ(Bottom(link), 600 - 95);
    EXPECT_EQ(Right(link), 806 - 10);
    // Without a height the edge checks around this one could hold for a link that takes no space
    // at all.
    EXPECT_GT(link.height, 0);
    EXPECT_EQ(Bottom(box.place) + 4, link.top);
    // The link ends at 796 and the box at 798.
    EXPECT_LT(Right(link), Right(box.place));

    // A second entry builds it again.
    s.At(L"CmdMain", 0).visible = false;
    // With the back button hidden, the same object treats this paint as a new entry: it runs the
    // set-up again and takes the text changed above.
    screens.Paint(screen::kRawData, 0);
    EXPECT_EQ(s.reportBuilds, 2);
    EXPECT_EQ(box.texts[L"Text"], L"a later scan");
}

TEST(ReportsScreen, ToggleOffersTheLastScanOnlyFromTheHomePage) {
    struct Case {
        int32_t prevFrame, prevSubFrame;
        const wchar_t* toggle;
    };
    // Both values must match: the main screen as the previous frame and one of its two home pages
    // as the previous subframe. The last row has the home subframe but another frame, and so
    // offers the stored reports.
    const Case cases[] = {
        {screen::kMain, subscreen::kHomeEntry, L"BUTTON_LAST_SCAN"},
        {screen::kMain, subscreen::kHome, L"BUTTON_LAST_SCAN"},
        {screen::kMain, subscreen::kSettingsMenu, L"BUTTON_LOAD_REPORTS"},
        {screen::kScanDone, subscreen::kHome, L"BUTTON_LOAD_REPORTS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prevFrame << "/" << c.prevSubFrame);
        RecordingSurface s;
        s.prevFrame = c.prevFrame;
        s.prevSubFrame = c.prevSubFrame;
        // Filled beforehand, so the empty text expected below proves that the set-up clears the
        // box.
        s.At(L"TxtProcesses").texts[L"Text"] = L"the report shown last time";
        ListScreens screens(s);
        screens.Paint(screen::kReports, 0);
        ASSERT_EQ(screens.LastFailure(), "");
        EXPECT_EQ(Caption(s, L"BtnOptional", 0), c.toggle);
        EXPECT_EQ(Caption(s, L"CmdMain", 0), L"BUTTON_REPORTS_GO_BACK");
        EXPECT_TRUE(s.At(L"BtnOptional", 0).visible);
        EXPECT_EQ(s.At(L"TxtProcesses").texts[L"Text"], L"");
        EXPECT_TRUE(s.At(L"TxtProcesses").flags[L"Locked"]);
        EXPECT_TRUE(s.At(L"TxtProcesses").visible);
        EXPECT_TRUE(s.At(L"LVProcesses").visible);
        EXPECT_EQ(s.listCalls, (std::vector<std::wstring>{L"LoadListIcons 3", L"SetListColumns 3"}));
        EXPECT_EQ(s.At(L"LVProcesses").place.width, 210);
        // 363 pixels, using the same rounded 142 that the raw data box starts from.
        EXPECT_EQ(s.At(L"LVProcesses").place.height, 600 - 95 - 142);
        EXPECT_TRUE(s.drawn.empty());
    }
}

TEST(ReportsScreen, LayoutUnderTheHeadingAt86) {
    RecordingSurface s;
    s.prevFrame = screen::kMain;
    ListScreens screens(s);
    // Two layouts follow the set-up, so the places checked are those a repeated layout leaves; an
    // offset added up from paint to paint would show.
    Enter(s, screens, screen::kReports, 0, 2);
    const fake::DrawnText* heading = s.Find(L"TEXT_LOG_REPORTS");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text.top, 86);
    EXPECT_EQ(heading->text.colour, 0x404040u);
    const Box list = s.At(L"LVProcesses").place, box = s.At(L"TxtProcesses").place;
    EXPECT_EQ(list.left, 10);
    EXPECT_EQ(list.top, heading->bottom + 8);
    EXPECT_EQ(list.width, 210);
    EXPECT_EQ(Bottom(list), 600 - 87);
    // The list ends at 10 + 210 = 220, and a gap of 20 separates it from the text box. The box is
    // 560 wide and ends at 800.
    EXPECT_EQ(box.left, 240);
    EXPECT_EQ(box.top, list.top);
    EXPECT_EQ(box.width, 806 - 246);
    EXPECT_EQ(box.height, list.height);
    const Box toggle = s.At(L"BtnOptional", 0).place;
    EXPECT_EQ(Right(toggle), Right(box));
    EXPECT_EQ(Bottom(toggle), box.top - 4);
    // Unlike the other screens with a list, this one never sets column widths. The match is on the
    // start of the call, so it covers every mode number.
    EXPECT_TRUE(std::none_of(s.listCalls.begin(), s.listCalls.end(),
                             [](const std::wstring& call) { return call.rfind(L"SetColumnWidths", 0) == 0; }));
}

// A window smaller than a screen's fixed parts: every size taken from the
// window's size stays at 0, on the set-up and on the layout.
TEST(ListScreens, SizesFromTheWindowNeverGoBelowZero) {
    for (int32_t frame : {screen::kActionQueue, screen::kProcesses, screen::kRawData, screen::kReports}) {
        SCOPED_TRACE(frame);
        RecordingSurface s;
        // A window 12 wide and 60 high. Unclamped, the action queue's list would be 12 - 16 = -4
        // wide, the reports' text box 12 - 246 = -234, and the process list would end above the
        // window at 60 - 82 = -22.
        s.formScale = {0, 0, 12, 60};
        ListScreens screens(s);
        screens.Paint(frame, 0);
        ASSERT_EQ(screens.LastFailure(), "");
        for (const wchar_t* name : {L"LVProcesses", L"TxtProcesses"}) {
            EXPECT_GE(s.At(name).place.width, 0) << name;
            EXPECT_GE(s.At(name).place.height, 0) << name;
        }
        // The layout computes the sizes anew from the heading's bottom, so it needs its own lower
        // limit besides the set-up's.
        screens.Paint(frame, 0);
        ASSERT_EQ(screens.LastFailure(), "");
        for (const wchar_t* name : {L"LVProcesses", L"TxtProcesses"}) {
            EXPECT_GE(s.At(name).place.width, 0) << name;
            EXPECT_GE(s.At(name).place.height, 0) << name;
        }
    }
}

// A control that fails must not throw out of Paint: the paint ends early and the reason is read
// from LastFailure afterwards.
TEST(ListScreens, AFailedControlEndsThePaintWithItsReason) {
    RecordingSurface s;
    s.failingControl = L"LVProcesses";
    ListScreens screens(s);
    screens.Paint(screen::kProcesses, 0);
    EXPECT_NE(screens.LastFailure(), "");
    // Bold must be off after a broken paint too, or it would carry over into later drawing.
    EXPECT_FALSE(s.bold[0]);
    // Paints is static and answers from the frame number alone, so a caller can ask before it has
    // a surface.
    EXPECT_TRUE(ListScreens::Paints(screen::kReports));
    EXPECT_FALSE(ListScreens::Paints(screen::kScanDone));
}

}  // namespace
}  // namespace veltrane::app::pages

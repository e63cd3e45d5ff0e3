// The pages of the scan road until their painters come: each page shows only
// the controls its handlers use (the same arrays and indices), captioned
// from their language keys and set in one plain row, so that the road can be
// walked. The scanning and results screens also do what their painters must
// (the progress timer, the status line).
#include "app/mainwindow/main_navigation.h"

#include "app/core/interproc/scan_session.h"
#include "app/core/lang/mod_lang.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/twips.h"

#include <iterator>

namespace veltrane::app {

namespace {

// One control of a page, found by its array name and index. A null array name marks the end of a
// page's controls.
struct Shown {
    const wchar_t* array;
    int index;
    const wchar_t* key;  // caption; nullptr keeps the caption (set by a handler)
};

// Entries not filled in are zeroed, which gives the null array name that ends the row. A page that
// uses all six has no such end mark, and the loop stops at the array's size; a seventh control
// needs a larger array.
struct RoadPage {
    int32_t frame, subFrame;  // subFrame -1: every one
    Shown controls[6];
};

// The order within a page is the order on screen, counted from the right edge: the first control
// listed stands furthest right. The two home pages list the same controls, so a change to one
// belongs in the other too. A page without an entry, such as kInitScan, gets no row of controls.
constexpr RoadPage kRoadPages[] = {
    {screen::kMain, subscreen::kHomeEntry,
     {{L"CmdMain", 3, L"BUTTON_RUN_SCAN"}, {L"BtnOptional", 3, L"BUTTON_CHECK_FOR_UPDATES"},
      {L"BtnOptional", 4, L"BUTTON_CHANGE_STATUS"}, {L"BtnOptional", 5, L"BUTTON_LSCAN_MORE_INFO"},
      {L"BtnOptional", 6, L"BUTTON_TAKE_ACTION2"}}},
    {screen::kMain, subscreen::kHome,
     {{L"CmdMain", 3, L"BUTTON_RUN_SCAN"}, {L"BtnOptional", 3, L"BUTTON_CHECK_FOR_UPDATES"},
      {L"BtnOptional", 4, L"BUTTON_CHANGE_STATUS"}, {L"BtnOptional", 5, L"BUTTON_LSCAN_MORE_INFO"},
      {L"BtnOptional", 6, L"BUTTON_TAKE_ACTION2"}}},
    {screen::kMain, subscreen::kScanType,
     {{L"OptBtnSet", 0, L"BUTTON_QUICK_SCAN"}, {L"OptBtnSet", 1, L"BUTTON_FULL_SCAN"},
      {L"OptBtnSet", 2, L"BUTTON_ADVANCED_SCAN"}, {L"CmdMain", 3, L"BUTTON_MAIN_GO_BACK"},
      {L"BtnOptional", 3, L"BUTTON_CORRECT_SCAN_TYPE"}}},
    {screen::kMain, subscreen::kQuickScanScope,
     {{L"ChBox", 0, nullptr}, {L"ChBox", 1, nullptr}, {L"ChBox", 2, nullptr}, {L"CmdMain", 3, L"BUTTON_GO_AHEAD"},
      {L"CmdMain", 4, L"BUTTON_MAIN_GO_BACK"}, {L"CmdMain", 5, L"BUTTON_CANCEL"}}},
    {screen::kMain, subscreen::kFullScanScope,
     {{L"ChBox", 0, nullptr}, {L"ChBox", 1, nullptr}, {L"ChBox", 2, nullptr}, {L"CmdMain", 3, L"BUTTON_GO_AHEAD"},
      {L"CmdMain", 4, L"BUTTON_MAIN_GO_BACK"}, {L"CmdMain", 5, L"BUTTON_CANCEL"}}},
    {screen::kMain, subscreen::kBeforeScan,
     {{L"CmdMain", 3, L"BUTTON_START_SCAN2"}, {L"CmdMain", 4, L"BUTTON_MAIN_GO_BACK"},
      {L"CmdMain", 5, L"BUTTON_CANCEL"}}},
    {screen::kMain, subscreen::kSettingsMenu,
     {{L"OptBtnSet", 0, nullptr}, {L"OptBtnSet", 1, nullptr}, {L"OptBtnSet", 2, nullptr}, {L"OptBtnSet", 3, nullptr}}},
    {screen::kMain, subscreen::kExtrasMenu,
     {{L"OptBtnSet", 0, nullptr}, {L"OptBtnSet", 1, nullptr}, {L"OptBtnSet", 2, nullptr}}},
    {screen::kMain, subscreen::kMoreMenu,
     {{L"OptBtnSet", 0, nullptr}, {L"OptBtnSet", 1, nullptr}, {L"OptBtnSet", 2, nullptr}}},
    {screen::kScanning, -1, {{L"CmdMain", 0, L"BUTTON_STOP_SCAN"}, {L"CmdMain", 1, L"BUTTON_PAUSE_SCAN"}}},
    {screen::kScanFailed, -1, {{L"CmdMain", 0, L"BUTTON_GOTO_MAINPAGE"}}},
    {screen::kScanDone, -1,
     {{L"CmdMain", 0, L"BUTTON_SCAN_DONE_GO_BACK"}, {L"CmdMain", 1, L"BUTTON_RAW_DATA"},
      {L"CmdMain", 2, L"BUTTON_TAKE_ACTION"}, {L"BtnOptional", 0, L"BUTTON_WHAT_MEAN"}}},
    {screen::kActionQueue, -1,
     {{L"CmdMain", 0, L"BUTTON_SCAN_DONE_GO_BACK"}, {L"CmdMain", 1, L"BUTTON_RAW_DATA"},
      {L"CmdMain", 2, L"BUTTON_OPEN_QUA_FOLDER"}, {L"CmdMain", 8, L"BUTTON_TAKE_ACTION3"},
      {L"BtnOptional", 0, L"BUTTON_REFRESH_AQ"}}},
    {screen::kProcesses, -1, {{L"CmdMain", 0, L"BUTTON_GO_BACK"}, {L"BtnOptional", 0, L"BUTTTON_REFRESH_PROCLIST"}}},
    {screen::kRawData, -1, {{L"CmdMain", 0, L"BUTTON_BACK_TO_SUMMARY"}, {L"CmdMain", 1, L"BUTTON_BACK_TO_RESULTS"}}},
    {screen::kReports, -1, {{L"CmdMain", 0, L"BUTTON_REPORTS_GO_BACK"}, {L"BtnOptional", 0, nullptr}}},
};

// The scanning screen's labels.
constexpr const wchar_t* kScanLabels[] = {L"LabScanning", L"LabElapsed", L"LabScanStatus", L"Lab2B", L"LabScanned",
                                          L"LabDetected"};

// A property that cannot be read, or is not a boolean, counts as hidden, so the painter places and
// shows that control. The answer is worked out before the variant is cleared.
bool ControlVisible(forms::HostedControl& control) {
    VARIANT value;
    VariantInit(&value);
    const bool visible = SUCCEEDED(control.Get(L"Visible", &value)) && value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
    VariantClear(&value);
    return visible;
}

}  // namespace

// Can be called again for a page already on screen: controls that are visible keep their place and
// caption, and only hidden ones are set up. It hides nothing, so the controls of the page before
// must be hidden by then.
void MainNavigation::PaintRoadPage(int32_t frame, int32_t subFrame) {
    // The main screen's row is measured against PicHead, that of the other screens against the
    // form itself.
    const bool onPicHead = frame == screen::kMain;
    const int width = onPicHead ? form_.PicHead().ScaleWidth() : form_.ScaleWidth();
    const int rowTop = onPicHead ? form_.PicHead().ScaleHeight() - 44 : form_.ScaleHeight() - 56;
    // Turns true when at least one control of the page was still hidden, which tells a page just
    // opened from a repaint.
    bool firstPaint = false;
    for (const RoadPage& page : kRoadPages) {
        if (page.frame != frame || (page.subFrame != -1 && page.subFrame != subFrame)) continue;
        int slot = 0;
        for (const Shown& shown : page.controls) {
            if (!shown.array) break;
            forms::HostedControl* control = form_.Ctl(shown.array, shown.index);
            // A control that does not exist takes no slot, so the next one closes the gap.
            if (!control) continue;
            // Counted before the visibility test: a control already shown keeps its slot, and a
            // later one is not laid over it.
            ++slot;
            if (ControlVisible(*control)) continue;
            firstPaint = true;
            if (shown.key) (void)control->Put(L"Caption", comkit::TextValue(comkit::Bstr(Text(shown.key)).Get()));
            const RECT place = control->Placement();
            // Slots are 160 pixels wide: at a width of 800 the first three controls start at 640,
            // 480 and 320.
            const int left = width - slot * 160;
            control->Move(forms::PixelsToTwipsX(left), forms::PixelsToTwipsY(rowTop), place.right, place.bottom);
            control->SetVisible(true);
        }
    }
    const bool scope = frame == screen::kMain &&
                       (subFrame == subscreen::kQuickScanScope || subFrame == subscreen::kFullScanScope);
    if (scope && firstPaint) {
        // One box is ticked when the page opens with none set. A repaint does not come here, so a
        // user who clears all three does not see the first ticked again.
        if (!CheckValue(0) && !CheckValue(1) && !CheckValue(2)) SetCheckValue(0, true);
        // Takes the boxes out of the button row, where the loop above put them, into a column with
        // tops at 16, 46 and 76. The slots they took stay counted, so the buttons do not move up.
        for (int box = 0; box <= 2; ++box)
            if (forms::HostedControl* check = form_.Ctl(L"ChBox", box))
                check->Move(forms::PixelsToTwipsX(16), forms::PixelsToTwipsY(16 + 30 * box), check->Placement().right,
                            check->Placement().bottom);
        if (forms::Label* label = form_.Lab(L"LabBox")) {
            // A label takes its edges in pixels, so 16 + 400 is the right edge and not a width;
            // the hosted controls take twips.
            label->Move(RECT{16, 110, 16 + 400, 130});
            label->SetVisible(true);
        }
    }
    // The picture's visibility serves as the mark that the rotation has begun, so a repaint does
    // not start it again.
    if (frame == screen::kMain && subFrame == subscreen::kInitScan && !form_.PicInDraw().Visible()) {
        form_.PicInDraw().SetVisible(true);
        if (_ElemMoveEffect* effect = form_.EffectObj()) {
            // The call takes pointers, so the values need variables of their own.
            LONG interval = 20, step = 1, start = 0;
            VARIANT_BOOL increasing = VARIANT_TRUE;
            effect->StartRotation(&interval, &step, &start, &increasing);
        }
    }
    if (frame == screen::kScanning) {
        // The range is 0 to 1000 because the scan monitor sets the bar in thousandths and puts it
        // at 1000 when a scan has finished.
        if (forms::HostedControl* bar = form_.Ctl(L"ProgrLoad"); bar && !ControlVisible(*bar)) {
            (void)bar->Put(L"Min", comkit::LongValue(0));
            (void)bar->Put(L"Max", comkit::LongValue(1000));
            // Leaves 16 pixels free on each side: a form 800 wide gets a bar of 768.
            bar->Move(forms::PixelsToTwipsX(16), forms::PixelsToTwipsY(200), forms::PixelsToTwipsX(form_.ScaleWidth() - 32),
                      bar->Placement().bottom);
            bar->SetVisible(true);
        }
        int top = 100;
        for (const wchar_t* name : kScanLabels) {
            if (forms::Label* label = form_.Lab(name); label && !label->Visible()) {
                label->Move(RECT{16, top, 16 + 500, top + 20});
                label->SetVisible(true);
            }
            // Moves on even when a label is missing or already visible, so each name keeps its own
            // line: 100 for the first, 116 for the second, 180 for the last. That one ends at 200,
            // where the bar begins.
            top += 16;
        }
        forms::PictureBox& bounce = form_.PicBox(1);
        if (!bounce.Visible()) {
            // Starts 120 pixels from the form's right edge, so at a width of 800 its left is 680.
            bounce.Move(forms::Placement{static_cast<double>(form_.ScaleWidth() - 120), 100, 100, 100});
            bounce.SetVisible(true);
        }
        // Outside the visibility tests, so each paint of this screen sets the timer going again,
        // four ticks a second. ScanMonitor's ProgressTick turns it off when the engine has ended.
        form_.TimScanUpdate().SetInterval(250);
        form_.TimScanUpdate().SetEnabled(true);
        form_.taskbarProgressOn = true;
        monitor_.ShowScanStatus();
    }
    if (frame == screen::kScanDone) {
        // The scanning screen uses this label too, with its top at 132. It moves to 100 only if it
        // was hidden in between; left visible, it would keep the old place.
        if (forms::Label* status = form_.Lab(L"LabScanStatus"); status && !status->Visible()) {
            status->Move(RECT{16, 100, 16 + 500, 120});
            status->SetVisible(true);
        }
        // Done on each paint, so the line follows the scan's state, including the wording for a
        // finished scan that did not read everything.
        monitor_.ShowScanStatus();
    }
    // The text is loaded only while the box is not visible, so a repaint does not replace what the
    // user is reading. IsWindowVisible is also false when a parent window is hidden, and the text
    // is then set again.
    if (frame == screen::kRawData && !IsWindowVisible(form_.TxtProcesses().Window())) {
        form_.TxtProcesses().SetText(threatListText_);
        form_.TxtProcesses().SetVisible(true);
    }
    // These three screens share one list control. Only its visibility is set here, not its rows.
    if ((frame == screen::kActionQueue || frame == screen::kProcesses || frame == screen::kReports) &&
        !IsWindowVisible(form_.LVProcesses().Window()))
        form_.LVProcesses().SetVisible(true);
}

// The navigation is made on the first call, for the form given then, and lives until the program
// ends, so the returned reference stays valid. A later call attaches the same object again and
// does not switch it to another form.
MainNavigation& AttachMainNavigation(FrmMain& form) {
    static MainNavigation navigation(form);
    navigation.Attach();
    return navigation;
}

}  // namespace veltrane::app

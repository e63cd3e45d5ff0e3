/*
 * Paints the main window's screens for a running, a failed and a finished scan. Whether the first
 * main button is visible decides the pass: while it is hidden, a painter fills, places and shows
 * the controls, and once it is visible, later calls only move them. The button must therefore be
 * hidden before a screen is entered anew. The running and finished screens return from the first
 * pass without painting form texts, which come with the next call. Small functions without side
 * effects turn the scan's numbers and settings into text keys, colours and pictures for the
 * painters.
 */
#include "app/mainpages/scan_screens.h"

#include "app/mainpages/page_colours.h"
#include "app/mainpages/page_steps.h"
#include "suite/text/date_value.h"
#include "suite/text/list_text.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <string>

namespace veltrane::app::pages {

namespace {

constexpr ControlRef kMain0{L"CmdMain", 0}, kMain1{L"CmdMain", 1}, kMain2{L"CmdMain", 2};
constexpr ControlRef kLink0{L"BtnOptional", 0};
constexpr ControlRef kPicBox{L"PicBox"}, kPicBox2{L"PicBox2"};
constexpr ControlRef kScannedCap{L"LabScannedCap"}, kScanned{L"LabScanned"}, kDetectedCap{L"LabDetectedCap"},
    kDetected{L"LabDetected"}, kStatus{L"LabScanStatus"}, kScanType{L"LabScanType"}, kScanning{L"LabScanning"},
    kElapsed{L"LabElapsed"}, kBar{L"ProgrLoad"}, kPercent{L"Lab2B"};

// Move with left, top and width; the height stays.
void MoveWidth(PageSurface& s, ControlRef control, double left, double top, double width) {
    s.MoveSize(control, {left, top, width, s.Place(control).height});
}

// --- scanning ----------------------------------------------------------------

void PlaceCounters(PageSurface& s, const ScreenFrame& f) {
    // All places here derive from the big picture, so PicBox must already be at its new place when
    // this runs.
    const Box pic = s.Place(kPicBox);
    MoveWidth(s, kScannedCap, 0, pic.top + 80, pic.left);
    // The captions fill the space on either side of the picture. With a window 900 wide and the
    // picture from 400 to 600, the left one is 400 wide and the right one 300; the maximum keeps a
    // narrow window from giving a negative width.
    MoveWidth(s, kDetectedCap, pic.right(), pic.top + 80, std::max(0.0, f.W - pic.right()));
    // Read back after the move, so that each value gets its caption's left edge and width and
    // starts at its lower edge.
    const Box scannedCap = s.Place(kScannedCap), detectedCap = s.Place(kDetectedCap);
    MoveWidth(s, kScanned, scannedCap.left, scannedCap.bottom(), scannedCap.width);
    MoveWidth(s, kDetected, detectedCap.left, detectedCap.bottom(), detectedCap.width);
    const Box box2 = s.Place(kPicBox2);
    s.Move(kPicBox2, pic.left + (pic.width - box2.width) / 2, pic.top + (pic.height - box2.height) / 2);
}

// Measured on the form, not on PicHead. Callers add 40: the captions are painted at x = 30, and 10
// is the gap before the value.
double CaptionWidth(PageSurface& s, const wchar_t* key) { return s.TextWidth(false, s.Text(key)); }

// The bar under the elapsed time, or (with a caption line) centred on the
// line of its caption.
void PlaceBar(PageSurface& s, const ScreenFrame& f, std::optional<std::pair<int32_t, int32_t>> captionLine = {}) {
    // Unless its width is clamped, the bar ends 80 before the middle of the window, whatever the
    // caption's width. With f.W = 900 and a caption of 60 it starts at 100, is 270 wide and ends
    // at 370; the percentage follows at 378, before the options column at 450.
    const double progress = CaptionWidth(s, L"TEXT_PROGRESS");
    // Without a caption line the bar hangs on this label, which must then have been placed before
    // the call.
    const Box elapsed = s.Place(kElapsed);
    const double height = s.Place(kBar).height;
    // A caption line from 500 to 520 and a bar 10 tall give 500 + (20 - 10) / 2 = 505.
    const double top = captionLine ? captionLine->first + (captionLine->second - captionLine->first - height) / 2
                                   : elapsed.bottom() + 2;
    // A window narrower than the columns still gets a bar of one pixel.
    MoveWidth(s, kBar, progress + 40, top, std::max(1.0, f.W / 2.0 - progress - 120));
    const Box bar = s.Place(kBar);
    s.Move(kPercent, bar.right() + 8, bar.top);
}

constexpr const wchar_t* kCalibri = L"Calibri";

// Where the captions of the left column were drawn: each value stands on
// its caption's line.
struct CaptionLines {
    int32_t scanType = 0, elapsed = 0, progressTop = 0, progressBottom = 0, scanning = 0;
};

// Paints the options column from the middle of the window and the caption column at the left. It
// returns the caption lines because the live values are controls of their own, which the caller
// must move onto them.
CaptionLines PaintScanningTexts(PageSurface& s, const ScreenFrame& f) {
    const PageSettings settings = s.Settings();
    struct Option {
        const wchar_t* key;
        int32_t value;
    };
    const Option options[] = {{L"TEXT_SCAN_POWERSCN", settings.scanPowerScan},
                              {L"TEXT_SCAN_AUTOCLN", settings.scanAutoClean},
                              {L"TEXT_SCAN_QUARNT", settings.scanQuarantine}};
    int32_t top = f.H - 200;
    for (const Option& option : options) {
        const std::wstring caption = s.Text(option.key);
        (void)s.PaintFormText({caption, kCalibri, 11, kCaption, 1, top, N(f.W / 2.0), kFormLine});
        // Made after the caption is painted and gone at the end of the round, so it covers the
        // value and not the next caption.
        BoldTitle bold(s, false);
        const bool on = option.value != 0;
        // The value starts 10 after its caption: with f.W = 900 and a caption 120 wide, at 450 +
        // 120 + 10 = 580. Its lower edge is the next option's top, so the rows follow without a
        // gap.
        top = s.PaintFormText({s.Text(on ? L"TEXT_SCAN_ENABLED" : L"TEXT_SCAN_DISABLED"), kCalibri, 11,
                               on ? kGood : kWarning, 1, top, N(f.W / 2.0 + s.TextWidth(false, caption) + 10),
                               kFormLine});
    }
    CaptionLines lines;
    lines.scanType = f.H - 200;
    int32_t bottom = s.PaintFormText({s.Text(L"TEXT_CURRENTLY_SCAN_TYPE"), kCalibri, 11, kCaption, 1, lines.scanType,
                                      30, kFormLine});
    lines.elapsed = bottom + 8;
    bottom = s.PaintFormText({s.Text(L"TEXT_TIME_ELAPSED"), kCalibri, 11, kCaption, 1, lines.elapsed, 30, kFormLine});
    lines.progressTop = bottom + 8;
    lines.progressBottom =
        s.PaintFormText({s.Text(L"TEXT_PROGRESS"), kCalibri, 11, kCaption, 1, lines.progressTop, 30, kFormLine});
    lines.scanning = lines.progressBottom + 20;
    (void)s.PaintFormText(
        {s.Text(L"TEXT_CURRENTLY_SCANNING"), kCalibri, 11, kCaption, 1, lines.scanning, 30, kFormLine});
    return lines;
}

// --- scan done ---------------------------------------------------------------

void PlaceDoneButtons(PageSurface& s, const ScreenFrame& f) {
    PlaceButtonRowAt(s, {kMain0}, f.W - 8 - f.S, f.H - 50);
    // The height is needed because the upper row is reckoned from f.H - 95 less the button's
    // height, as PlaceWhatMean does for its link.
    const Box one = s.Place(kMain1);
    PlaceButtonRowAt(s, {kMain1, kMain2}, f.W - 8 - f.S, f.H - 95 - one.height);
}

void PlaceWhatMean(PageSurface& s, const ScreenFrame& f) {
    // The link's lower edge stays at f.H - 95 for any height: with f.H = 600 and a link 20 tall,
    // its top is 485.
    s.Move(kLink0, f.S + 234, f.H - 95 - s.Place(kLink0).height);
}

}  // namespace

// Returns nullptr for a type or location outside the tables, and the caller then leaves the
// caption as it is. The tables are indexed by locationKind and their keys do not run in number
// order: type 0 with location 2 gives the quick text ending in 1.
const wchar_t* ScanTypeCaptionKey(int32_t scanType, int32_t locationKind) {
    static constexpr const wchar_t* kQuick[3] = {L"TEXT_QUICK_SCANNING_TYPE_STR_2", L"TEXT_QUICK_SCANNING_TYPE_STR_3",
                                                 L"TEXT_QUICK_SCANNING_TYPE_STR_1"};
    static constexpr const wchar_t* kFull[3] = {L"TEXT_FULL_SCANNING_TYPE_STR_2", L"TEXT_FULL_SCANNING_TYPE_STR_3",
                                                L"TEXT_FULL_SCANNING_TYPE_STR_1"};
    // Tested before the range check, because this type has one text and its location does not
    // matter.
    if (scanType == 2) return L"TEXT_ADV_SCANNING_TYPE_STR_1";
    if ((scanType != 0 && scanType != 1) || locationKind < 0 || locationKind > 2) return nullptr;
    return (scanType == 0 ? kQuick : kFull)[locationKind];
}

// True when threats were found and neither setting dealt with them, so 3, 0, 0 is true and 3, 1, 0
// is false. The done screen offers its action button by this.
bool ManualThreats(int32_t threats, int32_t autoClean, int32_t quarantine) {
    return threats > 0 && autoClean == 0 && quarantine == 0;
}

// Picks the sentence under the done screen's heading. The colour is left at 0, as the painter does
// not use it. Unread objects count only when there are no threats.
KeyedText ScanOutcome(int32_t threats, int32_t state, bool autoHandling, bool notFullyScanned,
                      bool notAllListed) {
    const bool ended = state == 5 || state == 3;
    if (threats > 0 && ended)
        return {notAllListed ? L"TEXT_SCAN_TERMINATED_NOT_RECORDED" : L"TEXT_SCAN_TERMINATED_THREATS", 0};
    if (threats == 0 && ended) return {L"TEXT_SCAN_TERMINATED_NO_THREATS", 0};
    // Must stand before the next test, which matches the same threats and state and would hide
    // that some detections are not listed.
    if (threats > 0 && state == 4 && notAllListed) return {L"TEXT_SCAN_COMPLETE_NOT_LISTED", 0};
    if (threats > 0 && state == 4)
        return {autoHandling ? L"TEXT_SCAN_COMPLETE_THREATS_AUTOC" : L"TEXT_SCAN_COMPLETE_THREATS_NO_AUTOC", 0};
    if (threats == 0 && state == 4)
        return {notFullyScanned ? L"TEXT_SCAN_COMPLETE_NOT_FULLY" : L"TEXT_SCAN_COMPLETE_NO_THREATS", 0};
    // Reached for a state other than 3, 4 or 5, or a negative count; the painter then leaves the
    // paragraph out.
    return {nullptr, 0};
}

KeyedText ScanActionValue(int32_t threats, int32_t autoClean, int32_t quarantine, bool notFullyScanned) {
    // Nothing to clean, but what was not read is for the user to look at.
    if (threats == 0 && notFullyScanned) return {L"TEXT_SCAN_SEE_REPORT", kWarning};
    if (threats == 0) return {L"TEXT_SCAN_NO_ACTION_REQ", kGood};
    // Both settings together are tested first, since either single test below would also match and
    // name only half of what was done.
    if (autoClean != 0 && quarantine != 0) return {L"TEXT_SCAN_QUARANTINED_REMOVED", kGood};
    if (quarantine != 0) return {L"TEXT_SCAN_QUARANTINED", kGood};
    if (autoClean != 0) return {L"TEXT_SCAN_REMOVED", kGood};
    return {L"TEXT_SCAN_TO_BE_TAKEN", kWarning};
}

KeyedText ScanStatusValue(int32_t scanState, bool notFullyScanned) {
    // Every state but 4 reads as terminated. This goes first, so a scan that ended early stays red
    // even if it also left objects unread.
    if (scanState != 4) return {L"TEXT_SCAN_TERMINATED", kBad};
    if (notFullyScanned) return {L"TEXT_SCAN_NOT_FULLY_SCANNED", kWarning};
    return {L"TEXT_SCAN_COMPLETE", kGood};
}

// Threats outrank unread objects: 2 threats with objects unread still give 83.
int32_t ScanDonePicture(int32_t threats, bool notFullyScanned) {
    if (threats > 0) return 83;      // ELEMENT_SCANTHREATS
    if (notFullyScanned) return 60;  // ELEMENT_SHIELD2, the amber notice shield
    return 82;                       // ELEMENT_SCANSAFE
}

void PaintScanningScreen(PageSurface& s, int32_t offset) {
    const ScreenFrame f = ScreenFrameOf(s, offset);
    // With f.H = 705 the top is (705 - 265) / 2 - 50 = 170. The picture is centred in the part
    // right of f.S: with f.W = 1000 and f.S = 200 it runs from 500 to 700.
    const int32_t y0 = N((f.H - 65 - 200) / 2.0 - 50);
    const double picLeft = (f.W - f.S - 200) / 2.0 + f.S;
    if (!s.Visible(kMain0)) {
        SetUpButton(s, kMain0, L"BUTTON_STOP_SCAN");
        SetUpButton(s, kMain1, L"BUTTON_PAUSE_SCAN");
        PlaceButtonRowAt(s, {kMain0, kMain1}, f.W - 8 - f.S, f.H - 50);
        Show(s, {kMain0, kMain1});
        s.MoveSize(kPicBox, {picLeft, static_cast<double>(y0), 200, 200});
        s.DrawBoxPicture(kPicBox, 78, 10, 0);  // ELEMENT_SCANNING, faint until the pulse starts
        s.StartBounce();
        s.ClearBox(kPicBox2);
        const Box pic = s.Place(kPicBox);
        // 60 on each side centres a box of 80 in the 200 of the picture, the same spot
        // PlaceCounters works out from the sizes.
        s.MoveSize(kPicBox2, {pic.left + 60, pic.top + 60, 80, 80});
        Show(s, {kPicBox2, kPicBox});
        s.SetText(kScannedCap, L"Caption", s.Text(L"TEXT_OBJECTS_SCANNED"));
        s.SetText(kDetectedCap, L"Caption", s.Text(L"TEXT_THREATS_DETECTED"));
        PlaceCounters(s, f);
        Show(s, {kScannedCap, kDetectedCap, kScanned, kDetected});
        const ScanParams& scan = s.Scan();
        if (const wchar_t* key = ScanTypeCaptionKey(scan.ScanType, scan.LocationKind))
            s.SetText(kScanType, L"Caption", s.Text(key));
        // These are first places only, each reckoned from the control above, because no caption
        // has been painted yet. The next pass moves the labels onto their caption lines.
        MoveWidth(s, kScanType, CaptionWidth(s, L"TEXT_CURRENTLY_SCAN_TYPE") + 40, f.H - 185, std::max(0, f.W - 230));
        s.SetText(kScanning, L"Caption", L"...");
        MoveWidth(s, kScanning, CaptionWidth(s, L"TEXT_CURRENTLY_SCANNING") + 40, s.Place(kScanType).bottom() + 11,
                  std::max(0, f.W - 230));
        s.SetText(kElapsed, L"Caption", L"0h 0m 0s");
        MoveWidth(s, kElapsed, CaptionWidth(s, L"TEXT_TIME_ELAPSED") + 40, s.Place(kScanning).bottom() + 11,
                  std::max(0, f.W - 230));
        Show(s, {kScanType, kScanning, kElapsed});
        // The dots go in before ShowScanStatus, so that they cannot overwrite what that call
        // writes.
        s.SetText(kStatus, L"Caption", L"...");
        MoveWidth(s, kStatus, f.S + 30, s.Place(kPicBox).bottom() + 10, std::max(0, f.W - 60));
        s.ShowScanStatus();
        s.SetVisible(kStatus, true);
        s.SetNumber(kBar, L"BarType", 0);
        s.SetNumber(kBar, L"Min", 0);
        // With a range of 0 to 1000 one step is a tenth of a percent.
        s.SetNumber(kBar, L"Max", 1000);
        s.SetNumber(kBar, L"Value", 0);
        PlaceBar(s, f);
        s.Invoke(kBar, L"SetBackColorEx", 0xD7D7D7);
        s.SetVisible(kBar, true);
        // The taskbar and the timer start here only: a repaint while paused
        // must not set them running again.
        s.StartTaskbarProgress();
        s.SetText(kPercent, L"Caption", L"0%");
        s.SetVisible(kPercent, true);
        s.StartProgressTimer();
        return;
    }
    PlaceButtonRowAt(s, {kMain0, kMain1}, f.W - 8 - f.S, f.H - 50);
    s.Move(kPicBox, picLeft, y0);
    PlaceCounters(s, f);
    MoveWidth(s, kStatus, f.S + 30, s.Place(kPicBox).bottom() + 10, std::max(0, f.W - 60));
    // Must run before the moves below, which take their tops from the lines it returns.
    const CaptionLines lines = PaintScanningTexts(s, f);
    const double scanning = CaptionWidth(s, L"TEXT_CURRENTLY_SCANNING");
    // The width leaves 20 free at the right: with f.W = 900 and a caption of 140 the label starts
    // at 180, is 700 wide and ends at 880.
    MoveWidth(s, kScanning, scanning + 40, lines.scanning, std::max(0.0, f.W - (scanning + 60)));
    MoveWidth(s, kScanType, CaptionWidth(s, L"TEXT_CURRENTLY_SCAN_TYPE") + 40, lines.scanType, std::max(0, f.W - 230));
    MoveWidth(s, kElapsed, CaptionWidth(s, L"TEXT_TIME_ELAPSED") + 40, lines.elapsed, std::max(0, f.W - 230));
    PlaceBar(s, f, std::pair{lines.progressTop, lines.progressBottom});
}

// The first flag that is set wins, so moving earlier results outranks the database, and that
// outranks a missing location. The engine's text is what remains when no flag is set. Part 0 of
// the chosen text is the heading and part 1 the explanation.
const wchar_t* ScanFailedReasonKey(const ScanParams& scan) {
    // A location that is not there, or a database that took no write (with
    // earlier results to move, or none), never reached the engine: blaming
    // the engine would send the user to reinstall for a folder that was
    // moved or a file held open.
    if (scan.EarlierResultsNotWritten) return L"TDESC_SCAN_RESULTS_NOT_WRITTEN";
    if (scan.ResultsDatabaseNotWritten) return L"TDESC_SCAN_DB_NOT_WRITTEN";
    if (scan.TargetsNotFound) return L"TDESC_SCAN_LOC_NOT_FOUND";
    return L"TDESC_SCAN_LOAD_FAILED";
}

void PaintScanFailedScreen(PageSurface& s, int32_t offset) {
    const ScreenFrame f = ScreenFrameOf(s, offset);
    const int32_t y0 = OutcomeTop(f);
    const double picLeft = (f.W - f.S - 150) / 2.0 + f.S;
    if (!s.Visible(kMain0)) {
        SetUpButton(s, kMain0, L"BUTTON_GOTO_MAINPAGE");
        PlaceButtonRowAt(s, {kMain0}, f.W - 8 - f.S, f.H - 50);
        s.SetVisible(kMain0, true);
        s.MoveSize(kPicBox, {picLeft, static_cast<double>(y0), 150, 150});
        s.DrawBoxPicture(kPicBox, 76, 255, 0);  // ELEMENT_LOADSCANFAILED
        s.SetVisible(kPicBox, true);
    } else {
        PlaceButtonRowAt(s, {kMain0}, f.W - 8 - f.S, f.H - 50);
        s.Move(kPicBox, picLeft, y0);
    }
    // Painted in both passes, as nothing returns earlier on this screen. The heading starts at y0
    // + 150, the lower edge of the picture.
    const wchar_t* reason = ScanFailedReasonKey(s.Scan());
    const int32_t bottom = s.PaintFormText({s.TextPart(reason, 0), L"Segoe UI", 22, kBad, f.S, y0 + 150, 10,
                                            kFormCentredLine});
    (void)s.PaintFormText({s.TextPart(reason, 1), L"Segoe UI Light", 14, 0, f.S, bottom, 10, kFormCentredWrapped});
}

void PaintScanDoneScreen(PageSurface& s, int32_t offset) {
    const ScreenFrame f = ScreenFrameOf(s, offset);
    const int32_t y0 = OutcomeTop(f);
    const ScanParams& scan = s.Scan();
    const PageSettings settings = s.Settings();
    const int32_t threats = scan.ThreatsDetected;
    const bool manual = ManualThreats(threats, settings.scanAutoClean, settings.scanQuarantine);
    // This value steers the picture, the outcome sentence and the action row. The heading and the
    // status row ask NotFullyScanned instead, so the two are not interchangeable.
    const bool notFullyScanned = NoThreatButNotFullyScanned(scan);
    if (!s.Visible(kMain0)) {
        ShowButton(s, kMain0, L"BUTTON_SCAN_DONE_GO_BACK");
        ShowButton(s, kMain1, manual ? L"BUTTON_DETAILED_INFORMATION" : L"BUTTON_RAW_DATA");
        if (manual) {
            s.SetText(kMain2, L"Caption", s.Text(L"BUTTON_TAKE_ACTION"));
        } else {
            GreyOutButton(s, kMain2);
            s.SetText(kMain2, L"Caption", s.Text(L"BUTTON_NOTHING_TO_CLEAN"));
        }
        s.SetFlag(kMain2, L"AutoSize", true);
        s.SetVisible(kMain2, true);
        // Follows the captions and AutoSize, because the upper row is placed from a button's
        // height.
        PlaceDoneButtons(s, f);
        s.MoveSize(kPicBox, {static_cast<double>(f.S + 40), static_cast<double>(y0), 150, 150});
        s.DrawBoxPicture(kPicBox, ScanDonePicture(threats, notFullyScanned), 255, 0);
        s.SetVisible(kPicBox, true);
        // The heading goes by the status line's colour: red means the scan
        // ended early. A finished scan that left objects unread keeps the
        // warning colour the status line has then, under a heading of its own.
        s.ShowScanStatus();
        // Needs the ShowScanStatus call above, which settles the label's colour. The cast is there
        // because the surface hands numbers out signed while the colours are unsigned.
        const bool terminated = static_cast<uint32_t>(s.GetNumber(kStatus, L"ForeColor")) == kBad;
        const wchar_t* heading = L"TEXT_SCANNING_COMPLETED";
        if (terminated) heading = L"TEXT_SCANNING_TERMINATED";
        else if (NotFullyScanned(scan) && scan.ScanState == kScanFinished) heading = L"TEXT_SCAN_NOT_FULLY_SCANNED";
        // The label is used as a store here: later passes read its caption and colour back and
        // paint them as the heading, so neither may be changed in between.
        s.SetText(kStatus, L"Caption", s.Text(heading));
        ShowButton(s, kLink0, L"BUTTON_WHAT_MEAN");
        PlaceWhatMean(s, f);
        return;
    }
    PlaceDoneButtons(s, f);
    s.Move(kPicBox, f.S + 40, y0);
    // The picture covers f.S + 40 to f.S + 190, which leaves 60 before the texts.
    const int32_t x0 = f.S + 250;
    int32_t y = s.PaintFormText({s.GetText(kStatus, L"Caption"), L"Segoe UI", 22,
                                 static_cast<uint32_t>(s.GetNumber(kStatus, L"ForeColor")), 1, 90, x0, kFormLine});
    y = s.PaintFormText({s.Text(L"TEXT_SCAN_DONE_SUBTITLE"), L"Segoe UI Light", 14, 0, 1, y, x0, kFormLine});
    const KeyedText outcome =
        ScanOutcome(threats, scan.ScanState, settings.scanAutoClean != 0 || settings.scanQuarantine != 0,
                    notFullyScanned, DetectionsNotListed(scan) > 0);
    // Without a key y stays put, so the results heading moves up and no gap is left. The number
    // filled in is the count of unread objects, not of threats.
    if (outcome.key)
        y = s.PaintFormText({ReplacePlaceholder(s.Text(outcome.key), std::to_wstring(scan.NotScannedObjects.size())),
                             L"Segoe UI", 10, 0, 1, y + 10, x0, kFormWrapped});
    y = s.PaintFormText({s.Text(L"TEXT_SCAN_RESULTS"), L"Segoe UI", 14, kCaption, 1, y + 20, x0, kFormLine});

    const KeyedText action = ScanActionValue(threats, settings.scanAutoClean, settings.scanQuarantine, notFullyScanned);
    const KeyedText status = ScanStatusValue(scan.ScanState, NotFullyScanned(scan));
    struct Row {
        const wchar_t* label;
        std::wstring value;
        uint32_t colour;
    };
    // The order here is the order on the screen. The month is taken out of each date first,
    // because its short name comes from the program's language.
    const Row rows[] = {
        {L"TEXT_DONE_SCANNED", std::to_wstring(scan.ObjectsScanned), kGood},
        {L"TEXT_DONE_DETECTED", std::to_wstring(threats), kBad},
        {L"TEXT_DONE_START_TIME",
         ScanDateText(scan.ScanBeginTime, s.MonthAbbreviation(FromDateValue(scan.ScanBeginTime).month)), kGood},
        {L"TEXT_DONE_END_TIME",
         ScanDateText(scan.ScanEndTime, s.MonthAbbreviation(FromDateValue(scan.ScanEndTime).month)), kGood},
        {L"TEXT_DONE_ELAPSED", scan.ScanElapsedText, kGood},
        {L"TEXT_SCAN_STATUS", s.Text(status.key), status.colour},
        {L"TEXT_SCAN_ACTION", s.Text(action.key), action.colour},
    };
    bool first = true;
    for (const Row& row : rows) {
        // If the results heading ends at 250, the first row stands at 260; with rows 20 tall the
        // next one stands at 288.
        const int32_t top = y + (first ? 10 : 8);
        first = false;
        const std::wstring label = s.Text(row.label);
        (void)s.PaintFormText({label, kCalibri, 12, kCaption, 1, top, x0, kFormLine});
        // Starts after the label is painted, so only the value falls under it. Label and value
        // share one top, and the value's lower edge carries the next row.
        BoldTitle bold(s, false);
        y = s.PaintFormText(
            {row.value, kCalibri, 12, row.colour, 1, top, N(x0 + s.TextWidth(false, label) + 10), kFormLine});
    }
    PlaceWhatMean(s, f);
}

}  // namespace veltrane::app::pages

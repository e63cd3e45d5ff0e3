/*
 * Paints the home tab through a PageSurface: it reads settings, stored dates and the pending
 * count, derives one status level, and draws the shield, headline, sentence and four value lines
 * from it. Each text is placed from the bottom that the one before returned, so the painting order
 * is also the layout. A full draw sets captions and draws the shield; later paints move the
 * controls and redraw the shield only when its level changed. HomePageState carries the drawn
 * level from one paint to the next.
 */
#include "app/mainpages/home_page.h"

#include "app/core/shared/age_text.h"
#include "app/mainpages/page_colours.h"
#include "app/mainpages/page_steps.h"
#include "suite/config/settings.h"
#include "suite/text/list_text.h"

#include <string>

namespace veltrane::app::pages {

namespace {

constexpr ControlRef kPicture{L"PicInDraw"};
constexpr ControlRef kRunScan{L"CmdMain", 3};
constexpr ControlRef kCheckUpdates{L"BtnOptional", 3}, kChangeStatus{L"BtnOptional", 4},
    kScanInfo{L"BtnOptional", 5}, kTakeAction{L"BtnOptional", 6};

constexpr int32_t kShieldSize = 200;

struct LinkCaption {
    ControlRef button;
    const wchar_t* key;
};
constexpr LinkCaption kLinkCaptions[] = {{kCheckUpdates, L"BUTTON_CHECK_FOR_UPDATES"},
                                         {kChangeStatus, L"BUTTON_CHANGE_STATUS"},
                                         {kScanInfo, L"BUTTON_LSCAN_MORE_INFO"},
                                         {kTakeAction, L"BUTTON_TAKE_ACTION2"}};

// Levels 2 and 1 have their own headline and every other value means at risk. ShieldPictureOf and
// HeadlineColourOf divide the levels the same way and must stay in step with this.
const wchar_t* HeadlineKeyOf(int32_t level) {
    if (level == 2) return L"TEXT_IS_PROTECTED";
    if (level == 1) return L"TEXT_IS_INFECTED";
    return L"TEXT_AT_RISK";
}

// Visibility is written only when it changes, so a repaint leaves a control that is already right
// untouched.
void ShowIfHidden(PageSurface& s, ControlRef control) {
    if (!s.Visible(control)) s.SetVisible(control, true);
}
void HideIfShown(PageSurface& s, ControlRef control) {
    if (s.Visible(control)) s.SetVisible(control, false);
}

// An area of 1000 by 600 puts the shield at left 1000 / 25 = 40 and top 600 / 6 - 10 = 90. The
// size is fixed; only the position follows the area.
Box ShieldPlace(PageSurface& s) {
    const Box area = s.PicHeadScale();
    return {static_cast<double>(N(area.width / 25)), static_cast<double>(N(area.height / 6 - 10)), kShieldSize,
            kShieldSize};
}

void DrawShield(PageSurface& s, int32_t level) {
    s.MoveSize(kPicture, ShieldPlace(s));
    s.DrawBoxPicture(kPicture, ShieldPictureOf(level), 255, 0);
    s.SetVisible(kPicture, true);
}

// The run-scan button stands 10 pixels in from the tab area's lower right corner.
void PlaceRunScan(PageSurface& s) {
    const Box outer = s.PicHeadOuter();
    const Box button = s.Place(kRunScan);
    s.Move(kRunScan, N(outer.width - button.width - 10), N(outer.height - button.height - 10));
}

// One label-and-value line followed by its link button; returns the value's bottom.
struct Line {
    const wchar_t* labelKey;
    std::wstring value;
    uint32_t valueColour;
    ControlRef button;
    bool buttonShown;
};

constexpr const wchar_t* kLineFont = L"Calibri";
constexpr int32_t kLineSize = 12;

// With x0 280, a label 120 wide and a value 60 wide, the value starts at 404 and the button at
// 468, 4 beyond the value's end. The button is moved even when it is to be hidden, so it is
// already in place when a later paint shows it.
int32_t PaintLine(PageSurface& s, int32_t x0, int32_t top, const Line& line) {
    (void)s.PaintFormText({s.Text(line.labelKey), kLineFont, kLineSize, kLabel, 1, top, x0, kTabWrapped});
    const double labelWidth = s.TextWidth(true, s.Text(line.labelKey));
    const int32_t bottom = s.PaintFormText(
        {line.value, kLineFont, kLineSize, line.valueColour, 1, top, N(x0 + labelWidth + 4), kTabWrapped});
    const double valueWidth = s.TextWidth(true, line.value);
    s.Move(line.button, N(x0 + labelWidth + valueWidth + 8), top);
    if (line.buttonShown)
        ShowIfHidden(s, line.button);
    else
        HideIfShown(s, line.button);
    return bottom;
}

}  // namespace

int32_t ShieldPictureOf(int32_t statusLevel) {
    if (statusLevel == 2) return 61;  // ELEMENT_SHIELD3
    if (statusLevel == 1) return 60;  // ELEMENT_SHIELD2
    return 59;                        // ELEMENT_SHIELD1
}

uint32_t HeadlineColourOf(int32_t statusLevel) {
    if (statusLevel == 2) return kGood;
    if (statusLevel == 1) return kBad;
    return kWarning;
}

void PaintHomePage(PageSurface& s, bool fullDraw, HomePageState& state) {
    const TextLookup text = [&s](const std::wstring& key) { return s.Text(key); };
    // Read once, so the status, the update age and the scan age in one paint all refer to the same
    // moment.
    const double now = s.Now();
    // Read again at every paint: the background program's quick settings
    // panel switches protection while this window is open.
    s.RefreshSettings();
    const PageSettings settings = s.Settings();
    const std::wstring lastUpdate = StoredDateOrNone(s.ConfigRow(L"LAST_UPDATE"));
    const std::wstring lastScan = StoredDateOrNone(s.ConfigRow(L"LAST_SCAN"));
    // An unreadable queue is no reason to call the computer protected: the
    // count shows as "?" and the protected level is never taken.
    const std::optional<int32_t> pending = s.PendingThreats();
    // An unreadable queue is passed on as "0", so the status is chosen as if nothing were waiting;
    // the check that follows corrects the one result this could make too good.
    ProtectionStatus status = ChooseProtectionStatus(lastUpdate, now, std::to_wstring(pending.value_or(0)),
                                                     settings.rtProtection, settings.fullScanRun);
    // Only level 2 is lowered. The other levels make no claim of protection and keep their own
    // sentence.
    if (!pending && status.statusLevel == 2) {
        status.statusLevel = 0;
        status.textKey = L"TEXT_UNEXPECTED_ERROR";
    }
    state.statusLevel = status.statusLevel;

    if (fullDraw) {
        state.drawnStatusLevel = state.statusLevel;
        DrawShield(s, state.statusLevel);
        s.SetText(kRunScan, L"Caption", s.Text(L"BUTTON_RUN_SCAN"));
        // PlaceRunScan works from the button's width and height, so the caption and automatic
        // sizing are set before it runs.
        s.SetFlag(kRunScan, L"AutoSize", true);
        PlaceRunScan(s);
        s.SetVisible(kRunScan, true);
        for (const LinkCaption& link : kLinkCaptions) {
            s.SetText(link.button, L"Caption", s.Text(link.key));
            s.SetNumber(link.button, L"CaptionAlign", 0);
            s.SetFlag(link.button, L"AutoSize2", true);
        }
    } else {
        const Box place = ShieldPlace(s);
        s.Move(kPicture, place.left, place.top);
        PlaceRunScan(s);
        // Compares with the level last drawn, so this must come before drawnStatusLevel is
        // overwritten below.
        if (state.drawnStatusLevel != state.statusLevel) DrawShield(s, state.statusLevel);
    }
    state.drawnStatusLevel = state.statusLevel;

    const Box area = s.PicHeadScale();
    // For a width of 1000 the text starts at 280, while the shield covers 40 to 240. The two stay
    // apart as long as the area is wider than about 334.
    const int32_t x0 = N(area.width / 10 + 180);
    int32_t bottom = 0;
    {
        // The braces limit the bold title to the headline: the object is destroyed before the
        // sentence below is painted.
        BoldTitle bold(s, true);
        bottom = s.PaintFormText({s.Text(HeadlineKeyOf(state.statusLevel)), L"Segoe UI", 18,
                                  HeadlineColourOf(state.statusLevel), 1, N(area.height / 8), x0, kTabTitle});
    }
    bottom = s.PaintFormText({s.Text(status.textKey), L"Segoe UI", 10, kSentence, 1, bottom + 4, x0, kTabWrapped});

    // Starts from the status's own out-of-date flag and is handed to LastUpdateText; the line's
    // colour is chosen from it after that call.
    bool databaseFlag = status.outOfDate;
    const std::wstring database =
        LastUpdateText(lastUpdate, now, s.ConfigRow(L"DATABASE_VERSTR"), databaseFlag, text);
    bottom = PaintLine(s, x0, bottom + 15,
                       {L"TEXT_DATABASE", database, databaseFlag ? kBad : kGoodValue, kCheckUpdates, true});
    const bool on = SwitchOn(settings.rtProtection);
    bottom = PaintLine(s, x0, bottom + 4,
                       {L"TEXT_REALTIME_PROTECTION", s.Text(on ? L"TEXT_ON" : L"TEXT_OFF"), on ? kGoodValue : kBad,
                        kChangeStatus, true});
    // Also read after the call that receives it: a computer never scanned gets no link to scan
    // details.
    bool neverScanned = false;
    const std::wstring scanned = LastScanText(lastScan, now, neverScanned, text);
    bottom = PaintLine(s, x0, bottom + 4, {L"TEXT_LAST_SCAN", scanned, kGoodValue, kScanInfo, !neverScanned});
    // An unreadable queue shows "?" in the bad colour without the action button, 0 shows "0" in
    // the good colour without it, and 3 shows "3" in the bad colour with it. A negative count is
    // displayed as 0.
    const int32_t count = pending.value_or(0);
    const std::wstring countText = !pending ? L"?" : std::to_wstring(count < 1 ? 0 : count);
    (void)PaintLine(s, x0, bottom + 4,
                    {L"TEXT_ACTION_QUEUE", ReplacePlaceholder(s.Text(L"TEXT_OBJECTS_WAITING"), countText),
                     pending && count == 0 ? kGoodValue : kBad, kTakeAction, pending && count >= 1});
}

}  // namespace veltrane::app::pages

/*
 * Paints the tab-area pages a manual scan passes through before it starts, all through the
 * PageSurface. With fullDraw each page sets captions, pictures and visibility; without it the same
 * controls are only moved to fit the present area. The page's texts are painted in both cases.
 * Placement runs from top to bottom: painting a text returns its lower edge, and the next control
 * or text is placed from that, so the order of the calls is part of the layout.
 */
#include "app/mainpages/scan_road_pages.h"

#include "app/mainpages/page_colours.h"
#include "app/mainpages/page_steps.h"

namespace veltrane::app::pages {

namespace {

constexpr ControlRef kPicture{L"PicInDraw"};
constexpr ControlRef kMain3{L"CmdMain", 3}, kMain4{L"CmdMain", 4}, kMain5{L"CmdMain", 5};
constexpr ControlRef kHelpLink{L"BtnOptional", 3};
constexpr ControlRef kChecks[3] = {{L"ChBox", 0}, {L"ChBox", 1}, {L"ChBox", 2}};
constexpr ControlRef kLabBox{L"LabBox"};

constexpr int32_t kTitleX = 30;
constexpr double kLinkCaptionInset = 4;  // a left-aligned caption's gap in its button

// The help link's text starts where the title's does, on the go-back
// button's line (their middles meet; the link is one text line tall).
void PlaceHelpLink(PageSurface& s) {
    const Box back = s.Place(kMain3);
    const Box link = s.Place(kHelpLink);
    // The left edge is 30 - 4 = 26. With a go-back button 30 tall at top 400 and a link 16 tall,
    // the link's top is 400 + (30 - 16) / 2 = 407.
    s.Move(kHelpLink, kTitleX - kLinkCaptionInset, back.top + (back.height - link.height) / 2);
}

}  // namespace

void PaintScanTypePage(PageSurface& s, bool fullDraw) {
    const Box area = s.PicHeadScale();
    if (fullDraw) {
        SetUpButton(s, kMain3, L"BUTTON_MAIN_GO_BACK");
        PlaceButtonRow(s, {kMain3}, area.width, area.height);
        s.SetVisible(kMain3, true);
        PaintTileRow(s, kScanTypeTiles, true);
        SetUpButton(s, kHelpLink, L"BUTTON_CORRECT_SCAN_TYPE");
        s.SetNumber(kHelpLink, L"CaptionAlign", 0);
        // Comes after PlaceButtonRow in both branches, since it reads where the go-back button
        // ended up.
        PlaceHelpLink(s);
        s.SetVisible(kHelpLink, true);
    } else {
        PlaceButtonRow(s, {kMain3}, area.width, area.height);
        PaintTileRow(s, kScanTypeTiles, false);
        PlaceHelpLink(s);
    }
    (void)s.PaintFormText({s.Text(L"TEXT_SELECT_SCAN_TYPE"), L"Segoe UI", 16, kLabel, 1, 8, kTitleX, kTabWrapped});
}

void PaintScanScopePage(PageSurface& s, bool fullDraw, int32_t subFrame) {
    // Only 3 means quick; any other number gets the full scan's texts and emblem.
    const bool quick = subFrame == 3;
    const wchar_t* textKey = quick ? L"TDESC_QUICK_SCAN" : L"TDESC_FULL_SCAN";
    const Box area = s.PicHeadScale();
    if (fullDraw) {
        // The emblem is the first picture of the matching tile in kScanTypeTiles, so a change
        // there belongs here too.
        ShowEmblem(s, quick ? 106 : 109);
        SetUpButton(s, kMain3, L"BUTTON_GO_AHEAD");
        SetUpButton(s, kMain4, L"BUTTON_MAIN_GO_BACK", true);
        SetUpButton(s, kMain5, L"BUTTON_CANCEL", true);
        PlaceButtonRow(s, {kMain3, kMain4, kMain5}, area.width, area.height);
        Show(s, {kMain3, kMain4, kMain5});
        // Each full draw ticks the first option again, so a choice made earlier on this page is
        // not kept.
        for (int i = 0; i < 3; ++i) s.SetFlag(kChecks[i], L"Value", i == 0);
        Show(s, {kChecks[0], kChecks[1], kChecks[2]});
        s.SetText(kLabBox, L"Caption", L"");
        s.SetVisible(kLabBox, true);
    } else {
        PlaceButtonRow(s, {kMain3, kMain4, kMain5}, area.width, area.height);
        s.Move(kPicture, 30, 12);
    }
    int32_t bottom = PaintPageHeading(s, textKey);
    bottom = s.PaintFormText(
        {s.Text(L"TEXT_SELECT_SCAN_TYPE_LOC"), L"Segoe UI Light", 14, 0, 1, bottom + 20, 40, kTabTitle});
    // The boxes hang on the painted question, whose lower edge moves with the length of the text.
    // If it ends at 150 and a box is 20 tall, the boxes stand at 165, 193 and 221.
    s.Move(kChecks[0], 40, bottom + 15);
    for (int i = 1; i < 3; ++i) {
        // Read back after the previous box was moved, so this loop must run in rising order.
        const Box before = s.Place(kChecks[i - 1]);
        s.Move(kChecks[i], 40, before.top + before.height + 8);
    }
    constexpr const wchar_t* kOptionKeys[3] = {L"TEXT_SCAN_ESSENTIAL", L"TEXT_SCAN_ENTIRE_PC",
                                                L"TEXT_SCAN_SPECIFIC_DRIVE"};
    for (int i = 0; i < 3; ++i) {
        const Box box = s.Place(kChecks[i]);
        bottom = s.PaintFormText({s.Text(kOptionKeys[i]), L"Segoe UI Light", 12, 0, 1, N(box.top + 4),
                                  N(box.left + box.width + 10), kTabTitle});
    }
    // Here bottom is the lower edge of the last option's text, so the label stands 10 below it and
    // to the right of the third box.
    const Box third = s.Place(kChecks[2]);
    s.Move(kLabBox, third.left + third.width + 20, bottom + 10);
}

void PaintBeforeScanPage(PageSurface& s, bool fullDraw, int32_t subFrame) {
    const bool before = subFrame == 6;
    const Box area = s.PicHeadScale();
    // In an area of 750 by 480 the picture stands at 30, 70 and reaches to 230. The texts start at
    // x = 75 + 180 = 255, which leaves a gap of 25.
    const double left = N(area.width / 25), top = N(area.height / 6 - 10);
    if (before) {
        if (fullDraw) {
            s.MoveSize(kPicture, {left, top, 200, 200});
            s.DrawBoxPicture(kPicture, 73, 255, 0);  // ELEMENT_BEFORESCAN
            s.SetVisible(kPicture, true);
            SetUpButton(s, kMain3, L"BUTTON_START_SCAN2");
            SetUpButton(s, kMain4, L"BUTTON_MAIN_GO_BACK", true);
            SetUpButton(s, kMain5, L"BUTTON_CANCEL", true);
            PlaceButtonRow(s, {kMain3, kMain4, kMain5}, area.width, area.height);
            Show(s, {kMain3, kMain4, kMain5});
        } else {
            s.Move(kPicture, left, top);
            PlaceButtonRow(s, {kMain3, kMain4, kMain5}, area.width, area.height);
        }
    } else if (fullDraw) {
        // The rotation's frames draw the turning picture; each full pass
        // starts it again from angle 0.
        s.ClearBox(kPicture);
        s.MoveSize(kPicture, {left, top, 200, 200});
        s.StartRotation();
        s.SetVisible(kPicture, true);
    } else {
        // The rotation is not started here, so a light pass does not throw the turning picture
        // back to its first angle.
        s.Move(kPicture, left, top);
    }
    const wchar_t* textKey = before ? L"TDESC_BEFORE_CONTINUE_SCAN" : L"TDESC_INIT_SCAN";
    const int32_t x = N(area.width / 10 + 180);
    const int32_t bottom = s.PaintFormText(
        {s.TextPart(textKey, 0), L"Segoe UI", 18, before ? kWarning : kGood, 1, N(area.height / 8), x, kTabTitle});
    (void)s.PaintFormText({s.TextPart(textKey, 1), L"Segoe UI", 10, kSentence, 1, bottom + 4, x, kTabWrapped});
}

}  // namespace veltrane::app::pages

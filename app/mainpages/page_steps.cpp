/*
 * Turns the page painters' recurring steps into calls on the surface: setting up, greying and
 * placing buttons, drawing a page's emblem and heading, and putting a scan date into words.
 * Nothing is kept between calls. The placing helpers read each button's present size, so captions
 * must be set before a row is laid out.
 */
#include "app/mainpages/page_steps.h"

#include "app/mainpages/page_colours.h"
#include "suite/text/date_value.h"

#include <cwchar>

namespace veltrane::app::pages {

void SetUpButton(PageSurface& s, ControlRef button, const wchar_t* captionKey, bool secondary) {
    if (secondary) {
        s.SetNumber(button, L"BackColor", 0xDADADA);
        s.SetNumber(button, L"ForeColor", 0x5A5A5A);
    }
    s.SetText(button, L"Caption", s.Text(captionKey));
    s.SetFlag(button, L"AutoSize", true);
}

// With right 500 and widths 100 and 80 the first button lands at left 400, right becomes 392, and
// the second lands at 312.
void PlaceButtonRowAt(PageSurface& s, std::initializer_list<ControlRef> buttons, double right, double top) {
    for (ControlRef button : buttons) {
        const Box place = s.Place(button);
        s.Move(button, right - place.width, top);
        right = right - place.width - 8;
    }
}

// The first button's height sets the top of the whole row: at bottom 400 and height 30 every
// button stands at 360.
void PlaceButtonRow(PageSurface& s, std::initializer_list<ControlRef> buttons, double right, double bottom) {
    if (buttons.size() == 0) return;
    const Box first = s.Place(*buttons.begin());
    PlaceButtonRowAt(s, buttons, right - 10, bottom - first.height - 10);
}

void Show(PageSurface& s, std::initializer_list<ControlRef> controls) {
    for (ControlRef control : controls) s.SetVisible(control, true);
}

void ShowButton(PageSurface& s, ControlRef button, const wchar_t* captionKey) {
    SetUpButton(s, button, captionKey);
    s.SetVisible(button, true);
}

// SetUpButton does not touch Enabled, so a button greyed here stays disabled until something else
// enables it.
void GreyOutButton(PageSurface& s, ControlRef button) {
    s.SetNumber(button, L"BackColor", 0xE2E2E2);
    s.SetNumber(button, L"ForeColor", 0x8A8A8A);
    s.SetFlag(button, L"Enabled", false);
}

ScreenFrame ScreenFrameOf(PageSurface& s, int32_t offset) {
    const Box form = s.FormScale();
    return {N(form.width), N(form.height), offset};
}

// At a height of 600 this is 192.5 - 50 = 142.5, which rounds to the even 142.
int32_t OutcomeTop(const ScreenFrame& f) { return N((f.H - 65 - 150) / 2.0 - 50); }

void ShowEmblem(PageSurface& s, int32_t pictureId) {
    const ControlRef emblem{L"PicInDraw"};
    s.MoveSize(emblem, {30, 12, 50, 50});
    s.DrawBoxPicture(emblem, pictureId, 255, 0);
    s.SetVisible(emblem, true);
}

int32_t PaintPageHeading(PageSurface& s, const wchar_t* textKey) {
    int32_t bottom = 0;
    {
        BoldTitle bold(s, true);
        bottom = s.PaintFormText({s.TextPart(textKey, 0), L"Segoe UI", 16, 0, 1, 7, 100, kTabTitle});
    }
    return s.PaintFormText({s.TextPart(textKey, 1), L"Segoe UI", 12, 0, 1, bottom + 4, 100, kTabTitle});
}

std::wstring ScanDateText(double date, const std::wstring& monthAbbreviation) {
    const CivilTime t = FromDateValue(date);
    // Hours 0 and 12 both show as 12, and 13 as 1; AM or PM still comes from the 24-hour value.
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    wchar_t text[64];
    swprintf(text, 64, L"%ls %02d, %04d - %02d:%02d:%02d %ls", monthAbbreviation.c_str(), t.day, t.year, hour12,
             t.minute, t.second, t.hour < 12 ? L"AM" : L"PM");
    return text;
}

std::wstring StoredDateOrNone(const std::wstring& stored) {
    return ParseDateText(stored) ? stored : std::wstring();
}

}  // namespace veltrane::app::pages

// Small steps every page painter takes: whole pixels from fractional
// positions, a bold title that never leaves the font bold, a stored date
// that is no date taken as none.
#pragma once

#include "app/mainpages/page_surface.h"
#include "libs/forms/form_text_layout.h"

#include <initializer_list>
#include <string>

namespace veltrane::app::pages {

// Nearest whole pixel, halves to even (31.92 -> 32, 10.5 -> 10).
inline int32_t N(double value) { return forms::NearestEven(value); }

// Bold for one title: on while the object lives, off again on every way out.
class BoldTitle {
public:
    BoldTitle(PageSurface& surface, bool onPicHead) : surface_(surface), onPicHead_(onPicHead) {
        surface_.SetBold(onPicHead_, true);
    }
    ~BoldTitle() {
        try {
            surface_.SetBold(onPicHead_, false);
        } catch (...) {  // a destructor must not throw; the dispatcher resets the weight again
        }
    }
    BoldTitle(const BoldTitle&) = delete;
    BoldTitle& operator=(const BoldTitle&) = delete;

private:
    PageSurface& surface_;
    bool onPicHead_;
};

// The window's size in whole pixels and the slide offset, by which a
// full-window screen lays itself out.
struct ScreenFrame {
    int32_t W, H, S;
};
ScreenFrame ScreenFrameOf(PageSurface& surface, int32_t offset);
// Where the scan outcome's picture, and the report box of the screens that
// follow it, stand before their first layout pass.
int32_t OutcomeTop(const ScreenFrame& frame);

// A page button: its caption from the language (then AutoSize, so it takes
// the caption's size); secondary buttons are grey.
void SetUpButton(PageSurface& surface, ControlRef button, const wchar_t* captionKey, bool secondary = false);
// A right-aligned row of buttons: the first `inset` in from the corner
// (right, bottom) of the area, each next one 8 to the left of the one before.
void PlaceButtonRow(PageSurface& surface, std::initializer_list<ControlRef> buttons, double right, double bottom);
// The same row standing at `top`, its first button `right` pixels from the left.
void PlaceButtonRowAt(PageSurface& surface, std::initializer_list<ControlRef> buttons, double right, double top);
void Show(PageSurface& surface, std::initializer_list<ControlRef> controls);
// SetUpButton, then shown.
void ShowButton(PageSurface& surface, ControlRef button, const wchar_t* captionKey);
// A button that has nothing to do: pale grey and disabled.
void GreyOutButton(PageSurface& surface, ControlRef button);

// A tab page's emblem: the 50 x 50 picture box PicInDraw at (30, 12) with the
// picture (a picture store id) drawn over it, shown.
void ShowEmblem(PageSurface& surface, int32_t pictureId);
// A tab page's heading from a "TDESC_" text: the title (piece 0, bold,
// "Segoe UI" 16) at x 100, top 7, and the description (piece 1, 12 points)
// 4 below it, each on one line; returns the description's bottom.
int32_t PaintPageHeading(PageSurface& surface, const wchar_t* textKey);

// A scan's date as "MMM DD, YYYY - HH:NN:SS AM/PM" with the system's month
// abbreviation.
std::wstring ScanDateText(double date, const std::wstring& monthAbbreviation);

// A stored "LAST_UPDATE" or "LAST_SCAN" that cannot be read as a date counts
// as none stored (empty), rather than as a date of age 0.
std::wstring StoredDateOrNone(const std::wstring& stored);

}  // namespace veltrane::app::pages

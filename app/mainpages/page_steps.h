// Small steps every page painter takes: whole pixels from fractional
// positions, a bold title that never leaves the font bold, a stored date
// that is no date taken as none.
#pragma once

#include "app/mainpages/page_surface.h"
#include "libs/forms/form_text_layout.h"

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

// A stored "LAST_UPDATE" or "LAST_SCAN" that cannot be read as a date counts
// as none stored (empty), rather than as a date of age 0.
std::wstring StoredDateOrNone(const std::wstring& stored);

}  // namespace veltrane::app::pages

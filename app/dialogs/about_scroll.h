// The about page's scrolling: the scroll bar's range from the page's and the
// viewport's heights, one wheel step, and the position kept as a share of
// the range when the page is laid out again. Plain numbers, tested anywhere.
#pragma once

#include <cstdint>

namespace veltrane::app::dialogs {

struct ScrollRange {
    int32_t min = 0;
    int32_t max = 0;
    int32_t value = 0;
};

// One wheel step moves the page by this many pixels.
inline constexpr int32_t kWheelStep = 32;

// Min 0, Max the part of the page below the viewport (never negative: a
// page no taller than its viewport does not scroll), Value 0.
[[nodiscard]] ScrollRange FirstRange(int32_t pageHeight, int32_t viewportHeight);

// The value after one wheel step: ScrollKey below 0 (the wheel turned
// toward the user) moves down the page, else up; clamped to the range.
[[nodiscard]] int32_t WheelValue(const ScrollRange& range, int32_t scrollKey);

// The new range for new heights, the value at the same share of it as
// before; a range of 0 (nothing to share) gives the value 0.
[[nodiscard]] ScrollRange Relayout(const ScrollRange& before, int32_t pageHeight, int32_t viewportHeight);

}  // namespace veltrane::app::dialogs

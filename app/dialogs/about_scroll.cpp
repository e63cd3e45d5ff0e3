/*
 * Computes scroll positions as pure functions over a ScrollRange; Relayout builds on FirstRange
 * and carries the old position over proportionally.
 */
#include "app/dialogs/about_scroll.h"

#include <algorithm>
#include <cmath>

namespace veltrane::app::dialogs {

ScrollRange FirstRange(int32_t pageHeight, int32_t viewportHeight) {
    ScrollRange range;
    // Widened so that extreme heights cannot overflow the subtraction.
    const int64_t below = static_cast<int64_t>(pageHeight) - viewportHeight;
    range.max = static_cast<int32_t>(std::clamp<int64_t>(below, 0, INT32_MAX));
    return range;
}

int32_t WheelValue(const ScrollRange& range, int32_t scrollKey) {
    const int64_t moved = static_cast<int64_t>(range.value) + (scrollKey < 0 ? kWheelStep : -kWheelStep);
    // The upper bound is raised to min because std::clamp needs ordered bounds.
    return static_cast<int32_t>(std::clamp<int64_t>(moved, range.min, std::max(range.min, range.max)));
}

ScrollRange Relayout(const ScrollRange& before, int32_t pageHeight, int32_t viewportHeight) {
    ScrollRange after = FirstRange(pageHeight, viewportHeight);
    if (before.max <= 0) return after;
    const double share = std::clamp(static_cast<double>(before.value) / before.max, 0.0, 1.0);
    // Value 50 of 200 becomes 100 when the new max is 400.
    after.value = static_cast<int32_t>(std::lround(share * after.max));
    return after;
}

}  // namespace veltrane::app::dialogs

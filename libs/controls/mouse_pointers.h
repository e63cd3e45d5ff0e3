// The platform's mouse-pointer values (the MousePointer property of controls
// and forms) and the system cursors they stand for.
#pragma once

#include <windows.h>

namespace veltrane::controls {

// 0 default, 1 arrow, 2 cross, 3 I-beam, 4 icon, 5 size, 6 size NE-SW,
// 7 size N-S, 8 size NW-SE, 9 size W-E, 10 up arrow, 11 hourglass, 12 no
// drop, 13 arrow and hourglass, 14 arrow and question mark, 15 size all,
// 99 custom.
enum MousePointerValue : LONG {
    kPointerDefault = 0, kPointerArrow, kPointerCross, kPointerIBeam, kPointerIcon, kPointerSize, kPointerSizeNESW,
    kPointerSizeNS, kPointerSizeNWSE, kPointerSizeWE, kPointerUpArrow, kPointerHourglass, kPointerNoDrop,
    kPointerArrowHourglass, kPointerArrowQuestion, kPointerSizeAll, kPointerCustom = 99
};

// The system cursor id of a value; nullptr for the default (the window's own
// arrow) and for values without a cursor of their own (custom: no picture is
// ever set, so the default shows; unknown numbers likewise).
LPCWSTR CursorOfMousePointer(LONG value);

// True for the values the property accepts (0-15 and 99).
bool IsMousePointerValue(LONG value);

}  // namespace veltrane::controls

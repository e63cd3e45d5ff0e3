// The range rules of the level controls (progress bar, horizontal and
// vertical scroll bars): Min < Max kept by the setters, values clamped, the
// percentage text of ValueChanged and the pixel length that follows a value.
#pragma once

#include <windows.h>

#include <string>

namespace veltrane::controls {

// a + b and a - b in 32 bits; false when the result does not fit.
[[nodiscard]] bool CheckedAdd(LONG a, LONG b, LONG& result);
[[nodiscard]] bool CheckedSubtract(LONG a, LONG b, LONG& result);

// The Max a setter stores for `wanted` (Min + 1 when not above Min), and the
// Min for `wanted` (Max - 1 when not below Max); DISP_E_OVERFLOW when that
// step does not fit 32 bits.
[[nodiscard]] HRESULT MaxFor(LONG wanted, LONG min, LONG& max);
[[nodiscard]] HRESULT MinFor(LONG wanted, LONG max, LONG& min);

LONG Clamped(LONG value, LONG min, LONG max);

// (value - min) / (max - min) x 100 as text: the user's number format for
// doubles (15 digits at most, no trailing zeros) and "%". Both differences
// are checked 32-bit arithmetic (DISP_E_OVERFLOW); a range of 0 fails with
// DISP_E_DIVBYZERO.
[[nodiscard]] HRESULT PercentText(LONG min, LONG max, LONG value, std::wstring& text);
// The same in wide arithmetic, for a control that must never fail: a range
// of 0 or less gives "0%".
std::wstring PercentTextWide(LONG min, LONG max, LONG value);

// The length of `length` pixels that a value fills: `below` when the range
// is under 1 or the value below Min, the whole length above Max, otherwise
// the share rounded half to even.
LONG FilledLength(LONG min, LONG max, LONG value, LONG length, LONG below);

}  // namespace veltrane::controls

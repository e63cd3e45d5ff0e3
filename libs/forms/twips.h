// Twips (1/1440 inch), the unit in which containers place controls, and the
// screen's pixels. At 96 dots per inch a pixel is 15 twips each way.
#pragma once

#include <windows.h>

namespace forms {

float TwipsPerPixelX();
float TwipsPerPixelY();

// Rounded to the nearest whole number, halves to even, as the platform's
// integer conversions do.
LONG PixelsToTwipsX(LONG pixels);
LONG PixelsToTwipsY(LONG pixels);
LONG TwipsToPixelsX(LONG twips);
LONG TwipsToPixelsY(LONG twips);

// Halves to even, as in banker's rounding.
LONG RoundHalfEven(double value);

}  // namespace forms

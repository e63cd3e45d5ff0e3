// Numbers inside texts, read one way by every program. Update texts, answers
// and command lines: the leading decimal number of a text (blanks before it
// skipped, "none" reads as 0), rounded half to even. Counts and codes stored
// as wide texts: the leading whole number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace veltrane::suite {

// The leading number, or nothing when the text does not start with one.
std::optional<double> ParseLeadingNumber(std::string_view text);
// The leading number, 0 when there is none.
double LeadingNumber(std::string_view text);
// Halves go to the even neighbour; values beyond the 32-bit range are
// clamped, so a hostile answer can never overflow a registry value.
int32_t RoundToInt32(double value);
// RoundToInt32(LeadingNumber(text)).
int32_t LeadingWholeNumber(std::string_view text);
// The leading number rounded (0 when there is none), or nothing when it does
// not fit a 32-bit field: a value that would be clamped is refused instead.
std::optional<int32_t> FittingWholeNumber(std::string_view text);

std::string_view TrimBlanks(std::string_view text);

// The leading whole number of a wide text: blanks before it skipped, an
// optional sign, then digits; 0 when there is no digit. Values beyond 64 bits
// saturate.
int64_t LeadingNumber(std::wstring_view text);

}  // namespace veltrane::suite

/*
 * Range arithmetic on LONGs that meets 32-bit overflow in two ways. The checked helpers detect it,
 * and MaxFor, MinFor and PercentText turn that into DISP_E_OVERFLOW; PercentTextWide and
 * FilledLength widen to 64 bits instead and report no error.
 */
#include "libs/controls/level_range.h"

#include "libs/comkit/bstr.h"
#include "libs/forms/twips.h"

#include <oleauto.h>

namespace veltrane::controls {

// The builtin stores the wrapped sum even on overflow, so callers compute into a local and copy it
// only on success.
bool CheckedAdd(LONG a, LONG b, LONG& result) { return !__builtin_add_overflow(a, b, &result); }

bool CheckedSubtract(LONG a, LONG b, LONG& result) { return !__builtin_sub_overflow(a, b, &result); }

HRESULT MaxFor(LONG wanted, LONG min, LONG& max) {
    if (wanted > min) {
        max = wanted;
        return S_OK;
    }
    // With min 5, a wanted 3 stores 6; with min 2147483647 the step fails and max keeps its old
    // value.
    LONG next = 0;
    if (!CheckedAdd(min, 1, next)) return DISP_E_OVERFLOW;
    max = next;
    return S_OK;
}

HRESULT MinFor(LONG wanted, LONG max, LONG& min) {
    if (wanted < max) {
        min = wanted;
        return S_OK;
    }
    LONG previous = 0;
    if (!CheckedSubtract(max, 1, previous)) return DISP_E_OVERFLOW;
    min = previous;
    return S_OK;
}

LONG Clamped(LONG value, LONG min, LONG max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

namespace {

std::wstring PercentOf(double percent) {
    comkit::Bstr text;
    if (FAILED(VarBstrFromR8(percent, LOCALE_USER_DEFAULT, 0, text.Put()))) return L"0%";
    return text.Text() + L"%";
}

}  // namespace

HRESULT PercentText(LONG min, LONG max, LONG value, std::wstring& text) {
    LONG range = 0, offset = 0;
    // A range from -2000000000 to 2000000000 fails here, although PercentTextWide can handle it.
    // On failure the text is left untouched.
    if (!CheckedSubtract(max, min, range) || !CheckedSubtract(value, min, offset)) return DISP_E_OVERFLOW;
    if (range == 0) return DISP_E_DIVBYZERO;
    text = PercentOf(static_cast<double>(offset) / static_cast<double>(range) * 100.0);
    return S_OK;
}

std::wstring PercentTextWide(LONG min, LONG max, LONG value) {
    const long long range = static_cast<long long>(max) - min;
    if (range <= 0) return L"0%";
    return PercentOf(static_cast<double>(static_cast<long long>(value) - min) / static_cast<double>(range) * 100.0);
}

LONG FilledLength(LONG min, LONG max, LONG value, LONG length, LONG below) {
    const long long range = static_cast<long long>(max) - min;
    if (range < 1 || value < min) return below;
    if (value > max) return length;
    // For 0 to 100, value 25 and length 50 the share is 12.5, which becomes 12.
    return forms::RoundHalfEven(static_cast<double>(static_cast<long long>(value) - min) / static_cast<double>(range) *
                                length);
}

}  // namespace veltrane::controls

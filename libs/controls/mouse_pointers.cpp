/*
 * A fixed table maps mouse pointer values to system cursor names, and a separate check tells which
 * values are acceptable.
 */
#include "libs/controls/mouse_pointers.h"

#include <array>

namespace veltrane::controls {
namespace {

// Indexed by value 0-15.
const std::array<LPCWSTR, 16> kCursors{
    nullptr,       IDC_ARROW,  IDC_CROSS,    IDC_IBEAM,  IDC_ICON, IDC_SIZEALL,     IDC_SIZENESW, IDC_SIZENS,
    IDC_SIZENWSE,  IDC_SIZEWE, IDC_UPARROW,  IDC_WAIT,   IDC_NO,   IDC_APPSTARTING, IDC_HELP,     IDC_SIZEALL,
};

}  // namespace

LPCWSTR CursorOfMousePointer(LONG value) {
    // Null also comes back for 0, a valid value, so it does not by itself mean a bad one.
    if (value < 0 || value >= static_cast<LONG>(kCursors.size())) return nullptr;
    return kCursors[static_cast<size_t>(value)];
}

bool IsMousePointerValue(LONG value) {
    return (value >= 0 && value < static_cast<LONG>(kCursors.size())) || value == kPointerCustom;
}

}  // namespace veltrane::controls

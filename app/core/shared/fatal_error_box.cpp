/*
 * Shows a start-up failure in a modal system box, so the call returns only once the user has
 * closed it.
 */
#include "app/core/shared/fatal_error_box.h"

#include <windows.h>

namespace veltrane::app {

void ShowFatalError(int32_t code) {
    MessageBoxW(nullptr, FatalErrorText(code).c_str(), kFatalErrorTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace veltrane::app

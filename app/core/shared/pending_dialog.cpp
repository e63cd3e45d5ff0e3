/*
 * Both functions return a reference to a static, so callers assign straight to the call's result.
 */
#include "app/core/shared/pending_dialog.h"

namespace veltrane::app {

int32_t& PendingDialog() {
    static int32_t pending = kDialogMessageBox;
    return pending;
}

bool& LocListMode() {
    static bool prioritized = true;
    return prioritized;
}

}  // namespace veltrane::app

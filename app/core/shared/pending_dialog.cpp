#include "app/core/shared/pending_dialog.h"

namespace veltrane::app {

int32_t& PendingDialog() {
    static int32_t pending = kDialogMessageBox;
    return pending;
}

}  // namespace veltrane::app

#include "app/dialogs/dialog_forms.h"

namespace veltrane::app::dialogs {

FrmMsg& MsgForm() {
    static FrmMsg form;
    return form;
}

void InstallDialogForms(FormHosts& hosts) {
    hosts.SetContentForm(FormHost::Msg, &MsgForm());
    // Later dialogs plug in here: PrioExec, AdvScan, Lang, About, ActionPop,
    // Intro (through the overlay) and Rtp (the command-line road).
}

}  // namespace veltrane::app::dialogs

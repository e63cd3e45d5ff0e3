// The single instance of each dialog form of the main program, and their
// place in the window hosts. Start-up installs them before it fills the
// hosts; a dialog whose form is not built yet keeps a host without a form,
// which refuses to show (the overlay then fades out at once).
#pragma once

#include "app/core/startup/form_hosts.h"
#include "app/dialogs/frm_about.h"
#include "app/dialogs/frm_intro.h"
#include "app/dialogs/frm_lang.h"
#include "app/dialogs/frm_msg.h"
#include "app/dialogs/frm_prio_exec.h"

namespace veltrane::app::dialogs {

FrmMsg& MsgForm();
FrmLang& LangForm();
FrmAbout& AboutForm();
FrmIntro& IntroForm();
FrmPrioExec& PrioExecForm();

// Puts every dialog form there is into its host, and lets the language
// module's questions go through the message box.
void InstallDialogForms(FormHosts& hosts);

}  // namespace veltrane::app::dialogs

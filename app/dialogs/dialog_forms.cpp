/*
 * Creates five dialog forms as function-local statics, each on the first call of its accessor, and
 * gives the window hosts their addresses. These statics live until the program ends, so the
 * pointers the hosts keep do not dangle, and each accessor hands every caller the same object.
 */
#include "app/dialogs/dialog_forms.h"

#include "app/core/lang/mod_lang.h"
#include "app/dialogs/frm_action_pop.h"
#include "app/dialogs/frm_adv_scan.h"

namespace veltrane::app::dialogs {

FrmMsg& MsgForm() {
    static FrmMsg form;
    return form;
}

FrmLang& LangForm() {
    static FrmLang form;
    return form;
}

FrmAbout& AboutForm() {
    static FrmAbout form;
    return form;
}

FrmIntro& IntroForm() {
    static FrmIntro form;
    return form;
}

FrmPrioExec& PrioExecForm() {
    static FrmPrioExec form;
    return form;
}

void InstallDialogForms(FormHosts& hosts) {
    // Taking the address calls the accessor, so a form nothing asked for earlier is constructed
    // here.
    hosts.SetContentForm(FormHost::Msg, &MsgForm());
    hosts.SetContentForm(FormHost::ActionPop, &ActionPopForm());
    hosts.SetContentForm(FormHost::Lang, &LangForm());
    hosts.SetContentForm(FormHost::PrioExec, &PrioExecForm());
    hosts.SetContentForm(FormHost::About, &AboutForm());
    hosts.SetContentForm(FormHost::Intro, &IntroForm());
    hosts.SetContentForm(FormHost::AdvScan, &AdvScanForm());
    // The language change asks and confirms through the message box.
    Lang().SetMessageBoxShow([](HWND owner) { return ShowMessageBox(owner); });
    // Later dialogs plug in here: Rtp (the command-line road).
}

}  // namespace veltrane::app::dialogs

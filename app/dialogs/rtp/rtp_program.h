// The context-menu scan window as the program runs it: FrmRTP bound to the
// configuration, the language texts, the scan module and EngineProc, and
// installed as the content form of its host VfxRTP, which start-up shows
// when the program was given a path.
#pragma once

#include "app/dialogs/rtp/frm_rtp.h"

namespace veltrane::app::rtp {

RtpServices ProgramRtpServices();

// The program's one FrmRTP.
FrmRtp& ProgramFrmRtp();

// Makes FrmRTP the form of VfxRTP (before CreateFormHosts fills the hosts).
void InstallContextMenuScanWindow();

}  // namespace veltrane::app::rtp

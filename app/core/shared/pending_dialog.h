// Which dialog the dimming overlay shows next. The main window and the
// pop-up menus set it right before they show the overlay; every dialog the
// overlay shows sets it back to 0 when it unloads.
#pragma once

#include <cstdint>

namespace veltrane::app {

// The ids of PendingDialog. Any value not named here (0 by convention)
// means the message box.
enum DialogId : int32_t {
    kDialogMessageBox = 0,
    kDialogPrioExec = 1,   // location list editor
    kDialogAdvScan = 2,    // custom scan options
    kDialogLang = 3,       // language chooser
    kDialogAbout = 5,      // about page
    kDialogActionPop = 10, // take-action dialog
    kDialogIntro = 15,     // intro video
};

// The program's one PendingDialog (user-interface thread only).
int32_t& PendingDialog();

// Which folder list the location list editor (dialog 1) edits: true the
// prioritized locations, false the excluded ones. Set with PendingDialog.
bool& LocListMode();

}  // namespace veltrane::app

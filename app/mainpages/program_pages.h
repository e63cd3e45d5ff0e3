// The program's page painters on its main window, attached after the
// navigation: they replace the navigation's stand-in painters of the scan
// road and hand the pages whose painters have not come yet (the menus and
// settings pages) on to the stand-in.
#pragma once

#include "app/mainwindow/frm_main.h"
#include "app/mainwindow/main_navigation.h"

namespace veltrane::app::pages {

void AttachMainWindowPages(FrmMain& form, MainNavigation& navigation);

}  // namespace veltrane::app::pages

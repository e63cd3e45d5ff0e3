// The program's page painters on its main window, attached after the
// navigation: they replace the navigation's stand-in painters and paint
// every page.
#pragma once

#include "app/mainwindow/frm_main.h"
#include "app/mainwindow/main_navigation.h"

namespace veltrane::app::pages {

void AttachMainWindowPages(FrmMain& form, MainNavigation& navigation);

}  // namespace veltrane::app::pages

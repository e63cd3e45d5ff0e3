/*
 * Binds the page painters to the main window and takes scan status and report from the navigation.
 */
#include "app/mainpages/program_pages.h"

#include "app/core/reports/mod_reports.h"
#include "app/mainpages/page_surface_adapter.h"

namespace veltrane::app::pages {

void AttachMainWindowPages(FrmMain& form, MainNavigation& navigation) {
    PageSources sources = ProgramPageSources();
    sources.showScanStatus = [&navigation] { navigation.Monitor().ShowScanStatus(); };
    sources.scanReport = [&navigation] { return BuildProgramScanReport(navigation.ThreatListText()).text; };
    // Static because the installed painters point into this object; a later call reuses the first
    // one.
    static MainWindowPages pages(form, std::move(sources));
    pages.Install();
}

}  // namespace veltrane::app::pages

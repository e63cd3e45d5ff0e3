#include "app/mainpages/program_pages.h"

#include "app/mainpages/page_surface_adapter.h"

namespace veltrane::app::pages {

void AttachMainWindowPages(FrmMain& form, MainNavigation& navigation) {
    PageSources sources = ProgramPageSources();
    sources.showScanStatus = [&navigation] { navigation.Monitor().ShowScanStatus(); };
    static MainWindowPages pages(form, std::move(sources), [&navigation](int32_t subFrame, bool) {
        navigation.PaintStandInPage(screen::kMain, subFrame);
    });
    pages.Install();
}

}  // namespace veltrane::app::pages

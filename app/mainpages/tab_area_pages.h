// The painters of the tab area's pages, one per ActiveSubFrame (the pages
// of the main screen's content box), run by FrmMain.DrawSubScreen while the
// tab-area canvas is attached. No failure leaves a paint: a failed step ends
// that page's paint, and the fonts' weight is set back to regular.
#pragma once

#include "app/mainpages/home_page.h"
#include "app/mainpages/page_surface.h"

#include <cstdint>
#include <functional>
#include <string>

namespace veltrane::app::pages {

class TabAreaPages {
public:
    explicit TabAreaPages(PageSurface& surface) : surface_(surface) {}

    void Paint(int32_t subFrame, bool fullDraw);

    const HomePageState& Home() const { return home_; }
    // Why the last paint stopped early; empty when it ran to its end.
    const std::string& LastFailure() const { return lastFailure_; }

private:
    void Dispatch(int32_t subFrame, bool fullDraw);

    PageSurface& surface_;
    HomePageState home_;
    std::string lastFailure_;
};

// A group of full-window screens painted by ActiveFrame under the same
// guard: no failure leaves a paint.
class GuardedScreens {
public:
    using Painter = void (*)(PageSurface& surface, int32_t frame, int32_t offset);
    GuardedScreens(PageSurface& surface, Painter painter) : surface_(surface), painter_(painter) {}
    void Paint(int32_t frame, int32_t offset);
    // Why the last paint stopped early; empty when it ran to its end.
    const std::string& LastFailure() const { return lastFailure_; }

private:
    PageSurface& surface_;
    Painter painter_;
    std::string lastFailure_;
};

// The screens of a scan: scanning, scan failed, scan done.
void PaintScanScreen(PageSurface& surface, int32_t frame, int32_t offset);
class ScanScreens final : public GuardedScreens {
public:
    explicit ScanScreens(PageSurface& surface) : GuardedScreens(surface, &PaintScanScreen) {}
    // True for the screens painted here.
    static bool Paints(int32_t frame);
};

// Runs one paint: a failure ends it (its reason is returned, "" when the
// paint ran to its end) and the fonts' weight is set back to regular.
std::string GuardedPaint(PageSurface& surface, const std::function<void()>& paint);

}  // namespace veltrane::app::pages

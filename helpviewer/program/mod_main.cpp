#include "helpviewer/program/mod_main.h"

#include "helpviewer/core/help_request.h"
#include "libs/vfxform/frm_bg.h"

#include <exception>
#include <memory>

namespace veltrane::quenlit {
namespace {

// The panel's host: a top-level window without caption or taskbar button,
// 420 pixels by the screen's height and not resizable, sliding in from the
// right, with a dark blue shadow.
constexpr LONG kTopLevel = 1;
constexpr LONG kSlideLeftIn = 2;
constexpr LONG kShadowR = 4, kShadowG = 32, kShadowB = 68;

}  // namespace

bool RunHelpViewer(std::wstring_view arguments, const std::wstring& programFolder, const ViewFactory& createView,
                   const std::string& documentClass, const ShowObserver& beforeShow) {
    const std::optional<HelpRequest> request = ParseCommandLine(arguments);
    if (!request) return false;

    FrmPop panel(PagePath(programFolder, *request), createView, documentClass);
    vfx::VFXForm host;
    bool shown = false;
    try {
        host.SetBGForm(std::make_unique<vfx::FrmBG>(nullptr));  // no icon: no caption, no taskbar button
        host.SetActiveForm(&panel);
        const LONG screenHeight = GetSystemMetrics(SM_CYSCREEN);
        host.SetWindowStruct(kTopLevel, kPanelWidth, screenHeight, kPanelWidth, screenHeight, L"", 0, 0, true, false);
        if (SUCCEEDED(host.SetWindowStruct2(kSlideLeftIn, 0, kShadowR, kShadowG, kShadowB))) {
            host.KeepContentPlace(true);
            host.SetTopmostAtFadeEnd(true);
            if (beforeShow) beforeShow(host, panel);
            shown = SUCCEEDED(host.Created()) && host.ShowForm(nullptr);
        }
    } catch (const std::exception&) {
        shown = false;
    }
    // In every case the host lets go of both forms before it goes.
    host.SetActiveForm(nullptr);
    host.SetBGForm(nullptr);
    return shown;
}

}  // namespace veltrane::quenlit

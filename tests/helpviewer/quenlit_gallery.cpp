// The help panel for the README's pictures (tools/screenshot --layered): the
// real panel with the real page viewer, started with a command line as
// Quenlit.dll is, on the staged help pages copied to where the installer
// puts them. Once the
// fade-in has ended and the page is painted, it tells the script its
// windows and holds the picture.
//   quenlit_gallery.exe <topic>|<folder>
#include "helpviewer/core/help_request.h"
#include "helpviewer/program/mod_main.h"
#include "outside/htmlview/html_view.h"
#include "tests/common/com_test_support.h"
#include "tests/support/program_folder.h"
#include "tests/vfxform/layered_info.h"

#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <string>

namespace {

namespace vt = veltrane::testing;

veltrane::vfx::VFXForm* shownHost = nullptr;
veltrane::quenlit::FrmPop* shownPanel = nullptr;

// Some time after the fade for the page's events and its painting.
constexpr UINT kSettleMs = 800;

void CALLBACK AnnounceWhenPainted(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    RedrawWindow(shownPanel->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    vt::AnnounceLayered(*shownHost, *shownPanel);
    vt::HoldPicture();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The panel's timer, drawing and close button, from the staged libraries.
    vt::RegisteredLibrary common(vt::StagedLibrary(L"Libraries\\Common.dll"));
    vt::RegisteredLibrary graph(vt::StagedLibrary(L"Libraries\\Graph.dll"));
    vt::RegisteredLibrary orbrin(vt::StagedLibrary(L"Libraries\\Orbrin.dll"));
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const std::wstring request = count > 1 ? arguments[1] : L"7|en";
    // The pages as installed, so the error and folder pages name the
    // program folder a user has.
    const std::filesystem::path folder = L"C:\\Program Files\\Veltrane";
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    std::filesystem::copy(vt::StagedProgramFolder() / L"Help", folder / L"Help",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          failed);
    (void)veltrane::quenlit::RunHelpViewer(
        request, folder.wstring(), &veltrane::htmlview::CreateHtmlView, veltrane::htmlview::kDocumentWindowClassA,
        [](veltrane::vfx::VFXForm& host, veltrane::quenlit::FrmPop& panel) {
            shownHost = &host;
            shownPanel = &panel;
            host.SetTickObserver([&host, &panel] {
                static bool announced = false;
                if (announced || host.TimerRunning() || !panel.Enabled()) return;
                announced = true;
                SetTimer(nullptr, 0, kSettleMs, &AnnounceWhenPainted);
            });
        });
    return 0;
}

// The main window in the states the README shows, for tools/screenshot
// --layered: main_gallery.exe tile0|tile1|tile2|tile3|maximized|resized|
// frame|midslide (the frame a slide onto the main screen from another
// screen paints at offset 12: the old page hidden, the band moved). It is shown through the program's own host VfxMain (start-up's
// window structure, 806 x 600), with the pictures of the program's picture
// store and the texts of the shipped English table; when the state is
// reached it tells the script its windows and holds the state.
#include "app/core/shared/app_resource_bag.h"
#include "app/core/startup/form_hosts.h"
#include "app/mainwindow/frm_main.h"
#include "libs/comkit/late_binding.h"
#include "libs/win32/message_pump.h"
#include "tests/common/com_test_support.h"
#include "tests/support/program_folder.h"
#include "tests/vfxform/layered_info.h"
#include "tests/vfxform/modal_script.h"
#include "tests/mainwindow/window_test_helpers.h"

#include <windows.h>
#include <shellapi.h>

#include <fstream>
#include <map>
#include <string>

using namespace veltrane;
namespace vt = veltrane::testing;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring state = argc > 1 ? argv[1] : L"tile0";
    vt::WindowLibraries libraries;
    if (FAILED(libraries.registration())) return 2;

    const std::map<std::wstring, std::wstring> texts = vt::EnglishTexts();
    app::FrmMain::Services services;
    services.text = [&texts](const std::wstring& key) {
        const auto found = texts.find(key);
        return found == texts.end() ? std::wstring() : found->second;
    };
    services.picture = [](LONG id) {
        comkit::ComPtr<IUnknown> picture;
        if (FAILED(app::GetAppPicture(id, picture))) return comkit::ComPtr<IUnknown>();
        return picture;
    };
    app::PageState start;
    if (state.rfind(L"tile", 0) == 0) {
        const int32_t pages[] = {app::subscreen::kHome, app::subscreen::kSettingsMenu, app::subscreen::kExtrasMenu,
                                 app::subscreen::kMoreMenu};
        start.activeSubFrame = pages[(state.size() > 4 ? state[4] - L'0' : 0) & 3];
    } else if (state == L"frame") {
        start.activeFrame = app::screen::kScanDone;
    }
    services.startPages = [start] { return start; };
    app::FrmMain form(services);

    app::FormHosts hosts;
    hosts.SetContentForm(app::FormHost::Main, &form);
    vfx::VFXForm& host = hosts.Host(app::FormHost::Main);
    HWND contentWindow = nullptr;
    const auto shown = [&] { return form.Loaded() && !form.Sliding() && !host.TimerRunning() && host.Closing(); };
    const auto announce = [&] {
        win32::WaitWithMessages(400);
        vt::AnnounceLayered(host, form);
        vt::HoldPicture();
    };
    std::vector<vt::Script::Step> steps;
    if (state == L"maximized") {
        steps.push_back([&] {
            contentWindow = form.Window();
            if (!shown()) return false;
            (void)comkit::LateCall(form.Ctl(L"CBox")->Object(), L"RaiseResize", {});
            return true;
        });
    } else if (state == L"resized") {
        steps.push_back([&] {
            contentWindow = form.Window();
            if (!shown()) return false;
            // The user drags the bottom-right corner 180 to the right and 90 down.
            const int w = form.ScaleWidth(), h = form.ScaleHeight();
            SendMessageW(form.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(w - 2, h - 2));
            SendMessageW(form.Window(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(w + 178, h + 88));
            SendMessageW(form.Window(), WM_LBUTTONUP, 0, MAKELPARAM(w + 178, h + 88));
            return true;
        });
    } else if (state == L"midslide") {
        steps.push_back([&] {
            contentWindow = form.Window();
            if (!shown()) return false;
            form.pages.prevFrame = app::screen::kScanFailed;
            form.HidePageControls();
            form.ObjectPaintEx(12);
            return true;
        });
    }
    steps.push_back([&] {
        contentWindow = form.Window();
        if (!shown()) return false;
        announce();
        return true;
    });
    vt::Script script(steps, &contentWindow, 60000);
    hosts.ShowMainWindow(L"Veltrane", 806, 600);
    hosts.DestroyHosts();
    return 0;
}

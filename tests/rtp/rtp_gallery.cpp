// The context-menu scan window in the states the README shows, through its
// real host VfxRTP with the shipped English texts (German with a second
// argument "de") and the program's pictures, for tools/screenshot --layered:
//   rtp_gallery.exe waiting|initialising|scanning|clean|file|folder|unread|notqueued|failed|failedred
// ("unread": a folder where nothing was found but two objects could not be
// fully scanned; "notqueued": a folder with two threats, one of which could
// not be added to the action queue)
// The engine is played by the "-r" stand-in (rtp_stub_engine.exe): it
// hand-shakes and reports progress for "scanning", and ends at once
// otherwise; what the scan found is set here. Once the state is reached the
// program tells the script its windows (layered_info.h) and holds it.
#include "app/core/interproc/scan_session.h"
#include "app/core/lang/mod_lang.h"
#include "app/core/scan/mod_scan.h"
#include "app/core/scan/scan_params_file.h"
#include "app/core/startup/form_hosts.h"
#include "app/dialogs/rtp/frm_rtp.h"
#include "libs/win32/message_pump.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/vfxform/layered_info.h"
#include "tests/vfxform/modal_script.h"

#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace veltrane;
using namespace veltrane::app;
using namespace veltrane::app::rtp;
namespace vt = veltrane::testing;

namespace {

std::filesystem::path Self() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(std::wstring(self, length));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring state = argc > 1 ? argv[1] : L"clean";
    vt::WindowLibraries libraries;
    if (FAILED(libraries.registration())) return 2;

    app::ModLang lang(vt::StagedProgramFolder().wstring());
    // A second argument "de" takes the shipped German texts.
    int32_t language = argc > 2 && std::wstring(argv[2]) == L"de" ? 2 : 1;
    const bool texts = lang.LoadLanguages(language);

    // The stand-in engine: it scans (hand-shake, then progress) until it is
    // stopped, or ends at once.
    vt::TempFolder engineFolder;
    std::filesystem::copy_file(Self().parent_path() / L"rtp_stub_engine.exe", engineFolder.path() / L"Engine.dll");
    std::ofstream(engineFolder.path() / L"stub-mode.txt") << (state == L"scanning" ? "scan" : state == L"failedred" ? "crash" : "done");
    vt::TempFolder windowsRoot;
    vt::WindowsFolderOverride windows(windowsRoot.path());
    if (!OpenScanParamsFile()) return 3;
    ClassExec engine;

    const bool folder = state == L"folder" || state == L"unread" || state == L"notqueued";
    const std::wstring location = folder ? L"C:\\Users\\Public\\Downloads\\*.*"
                                         : state == L"clean" ? L"C:\\Users\\Public\\Documents\\report.pdf"
                                                             : L"C:\\Users\\Public\\Downloads\\setup-tool.exe";
    // A scan's targets must exist: the shown path is made for the picture
    // when it is not there, and taken away again afterwards.
    const std::filesystem::path shown = folder ? std::filesystem::path(location).parent_path()
                                               : std::filesystem::path(location);
    std::error_code ignored;
    const bool madeShown = !std::filesystem::exists(shown, ignored);
    if (madeShown) {
        std::filesystem::create_directories(folder ? shown : shown.parent_path(), ignored);
        if (!folder) std::ofstream(shown, std::ios::binary) << "picture";
    }
    ResetScanParams();
    SetupPathScan(location);

    RtpServices services;
    services.text = [&](const std::wstring& key) { return texts ? lang.GetText(key) : key; };
    services.settings = [] { return ActionSettings{0, 1}; };
    services.scanLocation = [&] { return location; };
    services.startEngineScan = [&](HWND button) -> bool {
        if (state == L"initialising") {
            for (;;) win32::WaitWithMessages(50);  // the hand-shake never comes
        }
        if (state == L"failed") return false;
        return StartEngineScan(engineFolder.wpath(), engine, button);
    };
    services.scanFinished = [] { return CurrentScan().params.ScanState == kScanFinished; };
    services.threatsDetected = [&] {
        return state == L"file" || state == L"folder" ? 1 : state == L"notqueued" ? 2 : 0;
    };
    services.notFullyScanned = [&] { return state == L"unread" ? size_t{2} : size_t{0}; };
    services.notQueued = [&] {
        return state == L"notqueued" ? std::vector<std::wstring>{L"C:\\Users\\Public\\Downloads\\setup.com (EICAR.Test.File)"}
                                     : std::vector<std::wstring>{};
    };
    services.achievedAction = [](const std::wstring&) { return AchievedAction::Quarantined; };
    services.engine = &engine;
    services.stopEngineScan = [](ClassExec& e) { return StopEngineScan(e, 2000); };
    services.backdropWindow = [] { return Hosts().Host(FormHost::Rtp).BGForm()->Window(); };
    FrmRtp form(services);
    Hosts().SetContentForm(FormHost::Rtp, &form);
    Hosts().CreateFormHosts(L"Veltrane", 900, 600);
    vfx::VFXForm& host = Hosts().Host(FormHost::Rtp);
    host.KeepContentPlace(true);
    host.SetTopmostAtFadeEnd(true);

    const auto reached = [&] {
        if (!form.Loaded() || host.TimerRunning() || host.Alpha() < 255) return false;
        if (state == L"waiting") return form.State() == RtpState::Waiting;
        if (state == L"initialising") return form.State() == RtpState::Initialising;
        if (state == L"scanning") return form.State() == RtpState::Scanning;
        return IsFinal(form.State());
    };
    HWND content = nullptr;
    DWORD scanningSince = 0;
    vt::Script script({[&] {
                          content = form.Window();
                          if (!reached()) return false;
                          if (state == L"scanning") {
                              // A detection: the threat pulse at its height.
                              if (!scanningSince) {
                                  scanningSince = GetTickCount();
                                  form.SetThreatDetected();
                              }
                              if (GetTickCount() - scanningSince < 900) return false;
                          } else {
                              win32::WaitWithMessages(state == L"waiting" ? 300 : 600);
                          }
                          vt::AnnounceLayered(host, form);
                          vt::HoldPicture();
                      }},
                      &content, 60000);
    Hosts().ShowContextMenuScan();
    if (madeShown) std::filesystem::remove(shown, ignored);
    return 0;
}

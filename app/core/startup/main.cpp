// Veltrane.exe: the main program's entry. The skinned windows are shown
// through their hosts (form_hosts.h); a window whose form is not part of the
// program yet is not shown, and start-up goes on to its shut-down.
#include "app/core/config/mod_config.h"
#include "app/core/shared/app_common_object.h"
#include "app/core/lang/mod_lang.h"
#include "app/core/scan/mod_scan.h"
#include "app/core/scan/scan_params_file.h"
#include "app/core/startup/command_line_scan.h"
#include "app/core/startup/form_hosts.h"
#include "app/core/startup/main_window_instance.h"
#include "app/core/startup/mod_main.h"
#include "app/core/threats/program_threats.h"
#include "app/dialogs/dialog_forms.h"
#include "app/dialogs/rtp/rtp_program.h"
#include "app/mainpages/program_pages.h"
#include "app/mainwindow/frm_main.h"
#include "app/mainwindow/main_list_part.h"
#include "app/mainwindow/main_navigation.h"
#include "app/mainwindow/update_monitor.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace veltrane::app;
    // The hosts' timers and drawing objects are COM objects of this thread.
    const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The scan request file is opened with the configuration and closed with it.
    ConnectScanParamsFile();
    // The threat type and risk texts follow the active language.
    Lang().OnTextsLoaded([] { LoadMalwareTypeTable(); });
    // The dialogs' forms go into their hosts before start-up fills them.
    dialogs::InstallDialogForms(Hosts());
    // The command-line road's only window.
    rtp::InstallContextMenuScanWindow();
    StartupSeams seams;
    seams.resetScanParams = [] { ResetScanParams(); };
    seams.setupPathScan = [](const std::wstring& path) { SetupPathScan(path); };
    seams.createFormHosts = [] {
        return Hosts().CreateFormHosts(Lang().GetText(L"MAIN_WINDOW_TITLE"), Config().settings().CfgWindowWidth,
                                       Config().settings().CfgWindowHeight);
    };
    seams.releaseFormHosts = [] { Hosts().ReleaseFormHosts(); };
    seams.runContextMenuScan = [] { (void)Hosts().ShowContextMenuScan(); };
    MainWindowInstance mainWindowInstance;  // held until the program ends
    seams.claimMainWindow = [&mainWindowInstance] { return mainWindowInstance.Claim(); };
    seams.leaveEarlierScanResults = [] {
        // A database that refuses the move keeps the rows where they are:
        // nothing is lost, the window still opens, and the next scan's
        // start moves them before its engine starts (or says why it cannot).
        (void)ProgramThreatActions().LeaveEarlierScanResultsForLater();
    };
    seams.runMainWindow = [] {
        MainWindow().SetListPart(MakeMainListPart(MainWindow()));
        MainNavigation& navigation = AttachMainNavigation(MainWindow());
        AttachMainUpdateMonitor(MainWindow(), navigation);
        pages::AttachMainWindowPages(MainWindow(), navigation);
        Hosts().SetContentForm(FormHost::Main, &MainWindow());
        (void)Hosts().ShowMainWindow(Lang().GetText(L"MAIN_WINDOW_TITLE"), Config().settings().CfgWindowWidth,
                                     Config().settings().CfgWindowHeight);
    };
    const int exitCode = RunApplication(ArgumentsOf(GetCommandLineW()), seams);
    Hosts().DestroyHosts();
    ReleaseAppComObjects();
    if (SUCCEEDED(apartment)) CoUninitialize();
    return exitCode;
}

// Drovask's windows for screenshots. Page "tray": the notification icon in
// the system's tray window; "panel" and "panel-on": the quick-settings panel
// with its switches off and on, fully shown; "notice": the update notice
// with the staged English texts, fully shown. Registers the drawing and
// button libraries of the staged program folder while it runs and ends
// after a minute (or when its window goes).
#include "background/program/frm_pop.h"
#include "background/program/frm_vdt.h"
#include "background/program/mod_lng.h"
#include "background/program/sys_tray.h"
#include "libs/win32/message_pump.h"
#include "tests/common/com_test_support.h"
#include "tests/support/program_folder.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

using namespace veltrane;

namespace {

constexpr DWORD kRunMs = 60000;

int TrayPage() {
    background::SysTray tray({});
    if (!tray.Create()) return 2;
    tray.MakeSysTrayON(true, L"Veltrane - Malware Security Suite", L"APPICON");
    win32::WaitWithMessages(kRunMs);
    return 0;
}

int PanelPage(bool on) {
    background::BackgroundSettings settings;
    settings.RTProtection = settings.AdBlocker = settings.ParentalControl = on;
    background::PanelHost host;
    host.settings = [&settings]() -> const background::BackgroundSettings& { return settings; };
    background::FrmPop panel(std::move(host));
    if (!panel.Open()) return 2;
    win32::WaitUntil([&] { return !panel.fading(); }, 5000);
    win32::WaitUntil([&] { return !panel.Loaded(); }, kRunMs);
    return 0;
}

int NoticePage() {
    background::ModLng language(testing::StagedProgramFolder().wstring());
    int32_t english = 1;
    language.LoadLanguages(english);
    background::NoticeHost host;
    host.text = [&language](const std::wstring& key) { return language.GetText(key); };
    background::FrmVDT notice(std::move(host));
    if (!notice.Open()) return 2;
    win32::WaitUntil([&] { return !notice.Loaded(); }, kRunMs);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    const std::wstring page = commandLine ? commandLine : L"";
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    int result = 4;
    {
        std::vector<std::unique_ptr<testing::RegisteredLibrary>> libraries;
        for (const wchar_t* dll : {L"Libraries\\Graph.dll", L"Libraries\\Mirrask.dll", L"Libraries\\Pallisk.dll",
                                   L"Libraries\\Orbrin.dll", L"Libraries\\Common.dll"})
            libraries.push_back(std::make_unique<testing::RegisteredLibrary>(testing::StagedLibrary(dll)));
        if (page == L"tray") result = TrayPage();
        else if (page == L"panel") result = PanelPage(false);
        else if (page == L"panel-on") result = PanelPage(true);
        else if (page == L"notice") result = NoticePage();
    }
    CoUninitialize();
    return result;
}

// Drovask.exe, the background protection process. Its starters pass
// "-Embedding"; the command line is not read.
#include "suite/processes/program_processes.h"
#include "libs/win32/program_paths.h"
#include "background/program/background_form.h"
#include "background/program/drive_presence.h"
#include "background/program/settings_registry.h"
#include "suite/config/config_entries.h"
#include "suite/exec/single_instance.h"
#include "outside/dbaccess/db_access.h"
#include "outside/dbaccess/schema.h"

#include <windows.h>
#include <objbase.h>

using namespace veltrane;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    app::SingleInstance instance({L"Local\\Veltrane.Drovask.Instance"});
    if (!instance.first()) return 0;

    // The panel's and the notice's drawn controls are COM objects of this
    // thread's apartment.
    const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring programFolder = win32::ProgramFolder();
    db::DbAccess configDb;
    if (!configDb.OpenDatabase2(programFolder + L"\\" + db::schema::kConfigFile, L"", db::schema::kConfigPassword))
        return 0;

    background::BackgroundFormOptions options;
    options.programFolder = programFolder;
    options.windowsFolder = win32::WindowsFolder();
    options.drives = background::PresentDrives;
    options.readSetting = background::RegistrySettingReader();
    options.writeSetting = background::RegistrySettingWriter();
    options.readUpdateStatus = background::RegistryUpdateStatusReader();
    options.getConfig = [&configDb](const std::wstring& id) { return app::GetConfig(configDb, id); };
    options.resources = siteblock::LoadProgramResource;
    options.flushCache = siteblock::FlushDnsCache;
    // Only engines of this program folder: a copy installed elsewhere, or a
    // program of the same name, is left alone.
    options.endLeftoverEngines = [programFolder] { app::EndProgramProcesses(programFolder, L"Engine.dll", 3000); };

    int exitCode = 0;
    {
        background::BackgroundForm form(std::move(options));
        if (form.Load()) {
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        } else {
            MessageBoxW(nullptr, L"Error Loading Drovask!", L"Error!", MB_OK | MB_ICONERROR);
            exitCode = 1;
        }
    }
    configDb.CloseDatabase();
    if (SUCCEEDED(apartment)) CoUninitialize();
    return exitCode;
}

// Quenlit.dll: the help page viewer (an executable, as every program of the
// suite). Started as <program folder>\Quenlit.dll <topic>|<help folder>.
#include "helpviewer/core/help_request.h"
#include "helpviewer/program/mod_main.h"
#include "libs/win32/program_paths.h"
#include "outside/htmlview/html_view.h"

#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace veltrane;
    // The host's timer, the drawing objects, the button and the viewer are
    // COM objects of this thread.
    const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::wstring self(MAX_PATH * 4, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    const wchar_t* commandLine = GetCommandLineW();
    (void)quenlit::RunHelpViewer(quenlit::HelpArguments(commandLine ? commandLine : L"", self), win32::ProgramFolder(),
                                 &htmlview::CreateHtmlView, htmlview::kDocumentWindowClassA);
    if (SUCCEEDED(apartment)) CoUninitialize();
    return 0;
}

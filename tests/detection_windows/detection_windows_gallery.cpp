// The engine's detection windows for screenshots, with the staged English
// texts. Page "flash": the flash held at its peak (alpha 200); "toast": the
// toast awaiting an action; "toast-auto": after the scan quarantined the
// file (grey buttons, "Close"); "toast-archive": a member inside an archive;
// "toast-not-queued" (and "-de" in German): awaiting an action while the
// threat database refuses the detection's row.
// Registers the drawing and button libraries of the staged program folder
// while it runs and ends after a minute (or when its window goes).
#include "engine/language/engine_language.h"
#include "engine/windows/frm_vdt.h"
#include "engine/windows/frm_vdx.h"
#include "libs/win32/message_pump.h"
#include "tests/common/com_test_support.h"
#include "tests/support/program_folder.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace veltrane;
using namespace veltrane::engine::windows;

namespace {

constexpr DWORD kRunMs = 60000;

int FlashPage() {
    FrmVDX flash;
    const bool shown = flash.Show([](FrmVDX& form, int32_t alpha) {
        if (alpha >= FrmVDX::kFade.shown) form.Hold();
    });
    if (!shown) return 2;
    win32::WaitUntil([&] { return !flash.Loaded(); }, kRunMs);
    return 0;
}

int ToastPage(const ToastDetection& detection, bool rowRefused = false, int32_t languageId = 1) {
    engine::EngineLanguage language;
    language.CreateLanguageObject();
    if (!language.LoadEngineLanguage(testing::StagedProgramFolder().wstring(), languageId)) return 5;
    ToastHost host;
    host.text = [&language](const std::wstring& key) { return language.GetText(key); };
    if (rowRefused)
        host.unfiledLine = [](const std::wstring&, int32_t, const std::wstring&,
                              const std::wstring&) -> std::optional<std::wstring> { return L"not in the list"; };
    FrmVDT toast(std::move(host));
    if (!toast.Open(detection)) return 2;
    win32::WaitUntil([&] { return !toast.Loaded(); }, kRunMs);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    const std::wstring page = commandLine ? commandLine : L"";
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    int result = 4;
    {
        const testing::RegisteredLibraries libraries{L"Libraries\\Graph.dll", L"Libraries\\Mirrask.dll",
                                                     L"Libraries\\Pallisk.dll", L"Libraries\\Orbrin.dll"};
        if (page == L"flash") result = FlashPage();
        else if (page == L"toast") result = ToastPage({L"EICAR.Test.File", L"C:\\Users\\Public\\Downloads\\test.com", 0});
        else if (page == L"toast-auto")
            result = ToastPage({L"Win32.Agent.Generic", L"C:\\Users\\Public\\Downloads\\setup-tool.exe", 2});
        else if (page == L"toast-archive")
            result = ToastPage({L"EICAR.Test.File", L"C:\\Users\\Public\\pack.zip^^^docs\\test.com", 0});
        else if (page == L"toast-not-queued")
            result = ToastPage({L"EICAR.Test.File", L"C:\\Users\\Public\\Downloads\\test.com", 0}, true);
        else if (page == L"toast-not-queued-de")
            result = ToastPage({L"EICAR.Test.File", L"C:\\Users\\Public\\Downloads\\test.com", 0}, true, 2);
    }
    CoUninitialize();
    return result;
}

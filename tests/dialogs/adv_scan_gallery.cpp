// The custom scan dialog in the states the README shows, for
// tools/screenshot --layered:
//   adv_scan_gallery.exe advscan|advscanchosen|advscanbottom|advscannolocation
// advscan: as it opens; advscanchosen: a location chosen and the listed
// extensions typed; advscanbottom: scrolled to the bottom with the wheel;
// advscannolocation: the message a go-ahead without a location brings, over
// the dialog. In the shipped English texts, or German with a second
// argument "de".
#include "app/core/lang/mod_lang.h"
#include "app/core/shared/pending_dialog.h"
#include "app/core/startup/form_hosts.h"
#include "app/dialogs/dialog_forms.h"
#include "app/dialogs/frm_adv_scan.h"
#include "app/dialogs/frm_msg.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/win32/message_pump.h"
#include "tests/common/com_test_support.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/support/program_folder.h"
#include "tests/vfxform/layered_info.h"
#include "tests/vfxform/modal_script.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

using namespace veltrane;
using namespace veltrane::app;
namespace vt = veltrane::testing;

namespace {

dialogs::FrmAdvScan* g_dialog = nullptr;

// A modal show must not run inside a script step: the press comes from a timer.
void CALLBACK PressGoAhead(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_dialog->PressButton(0);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring state = argc > 1 ? argv[1] : L"advscan";
    vt::WindowLibraries libraries;
    if (FAILED(libraries.registration())) return 2;
    app::ModLang lang(vt::StagedProgramFolder().wstring());
    // A second argument "de" takes the shipped German texts.
    int32_t language = argc > 2 && std::wstring(argv[2]) == L"de" ? 2 : 1;
    if (!lang.LoadLanguages(language)) return 3;

    dialogs::AdvScanServices services = dialogs::ProgramAdvScanServices();
    services.text = [&](const std::wstring& key) { return lang.GetText(key); };
    services.textPart = [&](const std::wstring& key, int32_t piece) { return lang.GetTextPart(key, piece); };
    services.folderBrowse = [](HWND, const std::wstring&) {
        return std::wstring(L"C:\\Users\\Public\\Documents\\Downloaded programs\\");
    };
    dialogs::FrmAdvScan dialog(services);
    g_dialog = &dialog;
    dialogs::InstallDialogForms(Hosts());
    Hosts().SetContentForm(FormHost::AdvScan, &dialog);
    Hosts().CreateFormHosts(L"Veltrane", 900, 600);
    vt::OwnerWindow owner;
    if (!owner.Open(60, 40, 760, 520)) return 4;
    owner.Hide();
    HWND content = nullptr;

    vfx::VFXForm& host = Hosts().Host(FormHost::AdvScan);
    const auto shown = [&] { return dialog.Loaded() && !host.TimerRunning() && host.Alpha() >= 255; };
    std::vector<vt::Script::Step> steps{[&] {
        content = dialog.Window();
        if (!shown()) return false;
        if (state == L"advscanchosen") {
            dialog.BrowseLocation();
            dialog.SwitchClicked(L"RadScanAllExts", false);
            dialog.NoAllExtClicked(1);
            if (forms::HostedControl* field = dialog.Control(L"TxtFileExts"))
                (void)field->Put(L"Text", comkit::TextValue(comkit::Bstr(L"*.exe; *.dll; *.scr;").Get()));
        } else if (state == L"advscanbottom") {
            for (int i = 0; i < 40; ++i) dialog.Wheel(-120);
        }
        win32::WaitWithMessages(300);
        if (state != L"advscannolocation") {
            vt::AnnounceLayered(host, dialog);
            vt::HoldPicture();
        }
        SetTimer(nullptr, 0, 10, PressGoAhead);
        return true;
    }};
    if (state == L"advscannolocation") {
        steps.push_back([&] {
            dialogs::FrmMsg& box = dialogs::MsgForm();
            vfx::VFXForm& boxHost = Hosts().Host(FormHost::Msg);
            content = box.Window();
            if (!box.Loaded() || boxHost.TimerRunning() || boxHost.Alpha() < 255) return false;
            // The box paints its content after its fade; give it time.
            win32::WaitWithMessages(1000);
            std::vector<vt::UnderImage> under{vt::UnderOfBackdrop(host), vt::UnderOfXCapture(dialog.Window())};
            vt::AnnounceLayered(boxHost, box, under);
            vt::HoldPicture();
        });
    }
    vt::Script script(std::move(steps), &content, 60000);
    PendingDialog() = kDialogAdvScan;
    Hosts().ShowDialogHost(FormHost::AdvScan, owner.Window());
    return 0;
}

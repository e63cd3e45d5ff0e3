// The dialogs in the states the README shows, for tools/screenshot --layered:
//   dialog_gallery.exe msg1|msg2|msg3|msgcut|overlay
// msg1 to msg3: the message box with one, two and three buttons; msgcut: a
// title too wide for the box, cut with an ellipsis, over a message that
// wraps; overlay: the message box shown by the dimming overlay over the
// main window (its shipped English texts and the program's pictures). Once the state is reached the
// program tells the script its windows (layered_info.h) and holds it.
#include "app/core/lang/mod_lang.h"
#include "app/core/shared/app_resource_bag.h"
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/pending_dialog.h"
#include "app/core/startup/form_hosts.h"
#include "app/dialogs/dialog_forms.h"
#include "app/dialogs/frm_cg.h"
#include "app/mainwindow/frm_main.h"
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

// The window the overlay dims, for the one-shot timer that opens it (a
// script step must not run a modal show itself: the script waits for it).
HWND g_cover = nullptr;

void CALLBACK OpenOverlay(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    PendingDialog() = kDialogMessageBox;
    dialogs::ShowDialogOverlay(g_cover);
}

BYTE AlphaOf(HWND window) {
    BYTE alpha = 255;
    GetLayeredWindowAttributes(window, nullptr, &alpha, nullptr);
    return alpha;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring state = argc > 1 ? argv[1] : L"msg2";
    vt::DialogLibraries libraries;
    if (FAILED(libraries.Registration())) return 2;

    dialogs::InstallDialogForms(Hosts());
    Hosts().CreateFormHosts(L"Veltrane", 900, 600);
    dialogs::FrmMsg& box = dialogs::MsgForm();
    vfx::VFXForm& host = Hosts().Host(FormHost::Msg);

    const std::wstring text = L"The file could not be moved to the quarantine. Do you want to remove it instead?";
    if (state == L"msg1") {
        SetMsgBoxParams(L"Scan finished", L"No threats were found on this computer.", 0, L"OK", L"", L"");
    } else if (state == L"msg3") {
        SetMsgBoxParams(L"Threat found", text, 0, L"Remove", L"Retry", L"Leave it");
    } else if (state == L"msgcut") {
        SetMsgBoxParams(L"A title far too long to stand on one line of this message box is cut",
                        L"This message is longer than one line, so it wraps at word boundaries inside the box and "
                        L"stays centred between the margins, above the band and the buttons below it.",
                        0, L"OK", L"Cancel", L"");
    } else {
        SetMsgBoxParams(L"Threat found", text, 0, L"Remove", L"Cancel", L"");
    }

    HWND content = nullptr;
    const auto boxShown = [&] { return box.Loaded() && !host.TimerRunning() && host.Alpha() >= 255; };
    if (state == L"overlay") {
        // The real main window, with the shipped English texts and the
        // program's pictures, shown through its own host.
        app::ModLang lang(vt::StagedProgramFolder().wstring());
        int32_t language = 1;
        const bool texts = lang.LoadLanguages(language);
        FrmMain::Services services;
        services.text = [&](const std::wstring& key) { return texts ? lang.GetText(key) : std::wstring(); };
        services.picture = [](LONG id) {
            comkit::ComPtr<IUnknown> picture;
            if (FAILED(GetAppPicture(id, picture))) return comkit::ComPtr<IUnknown>();
            return picture;
        };
        FrmMain form(services);
        Hosts().SetContentForm(FormHost::Main, &form);
        vfx::VFXForm& mainHost = Hosts().Host(FormHost::Main);
        std::vector<vt::UnderImage> under;
        vt::Script script({[&] {
                               content = form.Window();
                               if (!form.Loaded() || form.Sliding() || mainHost.TimerRunning() || !mainHost.Closing())
                                   return false;
                               win32::WaitWithMessages(400);
                               // The main window as it is before the overlay lies over it.
                               under.push_back(vt::UnderOfBackdrop(mainHost));
                               under.push_back(vt::UnderOfXCapture(form.Window()));
                               g_cover = form.Window();
                               SetTimer(nullptr, 0, 10, OpenOverlay);
                               return true;
                           },
                           [&] {
                               content = box.Window();
                               if (!boxShown()) return false;
                               win32::WaitWithMessages(300);
                               const HWND overlay = GetWindow(host.BGForm()->Window(), GW_OWNER);
                               under.push_back(vt::UnderOfWindow(overlay, AlphaOf(overlay)));
                               vt::AnnounceLayered(host, box, under);
                               vt::HoldPicture();
                           }},
                          &content, 60000);
        Hosts().ShowMainWindow(L"Veltrane", 806, 600);
        return 0;
    }
    // The box alone, centred on an owner that is not shown.
    vt::OwnerWindow owner;
    if (!owner.Open(60, 40, 760, 520)) return 3;
    owner.Hide();
    vt::Script script({[&] {
                          content = box.Window();
                          if (!boxShown()) return false;
                          win32::WaitWithMessages(300);
                          vt::AnnounceLayered(host, box);
                          vt::HoldPicture();
                      }},
                      &content, 60000);
    Hosts().ShowDialogHost(FormHost::Msg, owner.Window());
    return 0;
}

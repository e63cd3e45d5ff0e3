// The take-action dialog and the terminate confirmation in the states the
// README shows, for tools/screenshot --layered:
//   action_gallery.exe actionpop|actionpopall|actionpopempty|actionpopnotlisted|actionpopnotrecorded|terminate
// actionpop: the dialog as it opens; actionpopall: with only the options
// for every entry offered; actionpopempty: the message a marked-only choice
// with nothing marked brings, over the dialog; actionpopnotlisted and
// actionpopnotrecorded: the message after every listed threat was
// quarantined, when the scan's list lacked a detection the engine named as
// not written, or two that nothing named (an engine ended before it could);
// terminate: the question of the process tree command. In the shipped
// English texts, or German with a second argument "de".
#include "app/core/lang/mod_lang.h"
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/pending_dialog.h"
#include "app/core/startup/form_hosts.h"
#include "app/dialogs/dialog_forms.h"
#include "app/dialogs/frm_action_pop.h"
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

dialogs::FrmActionPop* g_dialog = nullptr;
int g_option = 1;

// A modal show must not run inside a script step: the press comes from a timer.
void CALLBACK PressTakeAction(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_dialog->ChooseOption(g_option);
    g_dialog->PressButton(0);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring state = argc > 1 ? argv[1] : L"actionpop";
    vt::WindowLibraries libraries;
    if (FAILED(libraries.registration())) return 2;
    app::ModLang lang(vt::StagedProgramFolder().wstring());
    // A second argument "de" takes the shipped German texts.
    int32_t language = argc > 2 && std::wstring(argv[2]) == L"de" ? 2 : 1;
    if (!lang.LoadLanguages(language)) return 3;

    dialogs::InstallDialogForms(Hosts());
    Hosts().CreateFormHosts(L"Veltrane", 900, 600);
    vt::OwnerWindow owner;
    if (!owner.Open(60, 40, 760, 520)) return 4;
    owner.Hide();
    HWND content = nullptr;

    if (state == L"terminate") {
        dialogs::FrmMsg& box = dialogs::MsgForm();
        vfx::VFXForm& host = Hosts().Host(FormHost::Msg);
        SetMsgBoxParams(lang.GetTextPart(L"TDESC_TERMINATE_TREE", 0), lang.GetTextPart(L"TDESC_TERMINATE_TREE", 1),
                        0x80FFFF, lang.GetText(L"BUTTON_YES"), lang.GetText(L"BUTTON_NO"), L"");
        vt::Script script({[&] {
                              content = box.Window();
                              if (!box.Loaded() || host.TimerRunning() || host.Alpha() < 255) return false;
                              win32::WaitWithMessages(300);
                              vt::AnnounceLayered(host, box);
                              vt::HoldPicture();
                          }},
                          &content, 60000);
        Hosts().ShowDialogHost(FormHost::Msg, owner.Window());
        return 0;
    }

    dialogs::FrmActionPop& dialog = dialogs::ActionPopForm();
    g_dialog = &dialog;
    bool done = false, allOnly = state == L"actionpopall";
    dialogs::ActionPopBinding binding;
    binding.text = [&](const std::wstring& key) { return lang.GetText(key); };
    binding.textPart = [&](const std::wstring& key, int32_t piece) { return lang.GetTextPart(key, piece); };
    binding.selectedCount = [] { return 0; };
    // The scan's list lacked detections: quarantining every listed threat
    // (none here) reaches none of them.
    const bool notListed = state == L"actionpopnotlisted", notRecorded = state == L"actionpopnotrecorded";
    if (notListed || notRecorded) {
        g_option = 0;
        binding.detectionsNotListed = [notListed] {
            return notListed ? dialogs::UnlistedDetections{1, 0} : dialogs::UnlistedDetections{0, 2};
        };
    }
    const bool messageOver = state == L"actionpopempty" || notListed || notRecorded;
    binding.actionPopDone = &done;
    binding.actionAllOnly = &allOnly;
    dialog.Bind(std::move(binding));
    vfx::VFXForm& host = Hosts().Host(FormHost::ActionPop);
    const auto shown = [&] { return dialog.Loaded() && !host.TimerRunning() && host.Alpha() >= 255; };
    std::vector<vt::Script::Step> steps{[&] {
        content = dialog.Window();
        if (!shown()) return false;
        win32::WaitWithMessages(300);
        if (!messageOver) {
            vt::AnnounceLayered(host, dialog);
            vt::HoldPicture();
        }
        SetTimer(nullptr, 0, 10, PressTakeAction);
        return true;
    }};
    if (messageOver) {
        steps.push_back([&] {
            dialogs::FrmMsg& box = dialogs::MsgForm();
            vfx::VFXForm& boxHost = Hosts().Host(FormHost::Msg);
            content = box.Window();
            if (!box.Loaded() || boxHost.TimerRunning() || boxHost.Alpha() < 255) return false;
            win32::WaitWithMessages(300);
            std::vector<vt::UnderImage> under{vt::UnderOfBackdrop(host), vt::UnderOfXCapture(dialog.Window())};
            vt::AnnounceLayered(boxHost, box, under);
            vt::HoldPicture();
        });
    }
    vt::Script script(std::move(steps), &content, 60000);
    PendingDialog() = kDialogActionPop;
    Hosts().ShowDialogHost(FormHost::ActionPop, owner.Window());
    return 0;
}

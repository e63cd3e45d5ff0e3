// The language chooser, the location list editor and the about page in the
// states the README shows, for tools/screenshot --layered:
//   list_dialogs_gallery.exe lang|editor|editorempty|editorask|about|aboutend|
//                            intro|introclose|intronovideo
// lang: the chooser with the shipped languages, English preselected;
// editor: the prioritized locations with three folders, one selected;
// editorempty: the excluded locations, empty; editorask: the message box
// over the editor asking about a folder that is listed already; about and
// aboutend: the about page at its top and scrolled to its end (the wheel),
// with the program folder's logo; intro: the intro playing the program
// folder's clip before its close button shows, introclose: after it shows,
// intronovideo: without a video file (black). The texts
// are the shipped English ones (German with a second argument "de"). Once the state is reached the program tells
// the script its windows (layered_info.h) and holds it.
#include "app/core/lang/mod_lang.h"
#include "app/core/shared/pending_dialog.h"
#include "app/core/startup/form_hosts.h"
#include "app/dialogs/dialog_forms.h"
#include "app/dialogs/frm_about.h"
#include "app/dialogs/frm_intro.h"
#include "app/dialogs/frm_lang.h"
#include "app/dialogs/frm_prio_exec.h"
#include "libs/win32/message_pump.h"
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

dialogs::FrmPrioExec* g_editor = nullptr;

// A press on the add button from a one-shot timer (a script step must not
// run the message box's modal show itself).
void CALLBACK PressAdd(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    vt::ClickWindow(g_editor->Button(1)->Window());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring state = argc > 1 ? argv[1] : L"lang";
    vt::WindowLibraries libraries;
    if (FAILED(libraries.registration())) return 2;

    app::ModLang texts(vt::StagedProgramFolder().wstring());
    // English, or with a second argument "de" the shipped German texts.
    int32_t language = argc > 2 && std::wstring(argv[2]) == L"de" ? 2 : 1;
    const bool loaded = texts.LoadLanguages(language);
    const auto text = [&](const std::wstring& key) { return loaded ? texts.GetText(key) : key; };

    dialogs::LangServices langServices;
    langServices.text = text;
    langServices.fillLanguages = [&](forms::ListBox& list) {
        list.Clear();
        bool filled = true;
        for (int32_t n = 1; n <= texts.LanguageCount(); ++n) filled = list.AddItem(texts.GetLanguageName(n)) && filled;
        return filled;
    };
    langServices.activeLanguage = [&] { return language; };
    langServices.changeLanguage = [](int32_t, HWND) { return false; };
    dialogs::FrmLang chooser(langServices);

    Settings settings;
    settings.CfgScanPrioLoc = L" C:\\Users\\Public\\Downloads|D:\\Work\\Incoming|C:\\Program Files\\Tools|";
    settings.PrioLocList = SplitList(settings.CfgScanPrioLoc);
    dialogs::PrioExecServices editorServices;
    editorServices.text = text;
    editorServices.textPart = [&](const std::wstring& key, int32_t piece) {
        return loaded ? texts.GetTextPart(key, piece) : key;
    };
    editorServices.folderBrowse = [](HWND, const std::wstring&, std::wstring& folder) {
        folder = L"d:\\work\\incoming";
        return S_OK;
    };
    editorServices.showMessageBox = [](HWND owner) { return dialogs::ShowMessageBox(owner); };
    editorServices.settings = [&]() -> Settings& { return settings; };
    editorServices.writeText = [](const wchar_t*, const std::wstring&) { return true; };
    dialogs::FrmPrioExec editor(editorServices);
    g_editor = &editor;
    LocListMode() = state != L"editorempty";

    dialogs::AboutServices aboutServices;
    aboutServices.text = text;
    aboutServices.textPart = editorServices.textPart;
    aboutServices.logoPath = [] { return (vt::StagedProgramFolder() / L"Media" / L"Images" / L"logo.png").wstring(); };
    dialogs::FrmAbout about(aboutServices);

    dialogs::IntroServices introServices;
    introServices.text = text;
    introServices.videoPath = [&] {
        const auto folder = vt::StagedProgramFolder() / L"Media" / L"Videos";
        return (folder / (state == L"intronovideo" ? L"missing.mp4" : L"intro.mp4")).wstring();
    };
    dialogs::FrmIntro intro(introServices);

    dialogs::InstallDialogForms(Hosts());
    const bool chooserState = state == L"lang";
    const bool aboutState = state.rfind(L"about", 0) == 0;
    const bool introState = state.rfind(L"intro", 0) == 0;
    const FormHost which = chooserState ? FormHost::Lang
                           : aboutState ? FormHost::About
                           : introState ? FormHost::Intro
                                        : FormHost::PrioExec;
    dialogs::DialogForm& form = chooserState ? static_cast<dialogs::DialogForm&>(chooser)
                                : aboutState ? static_cast<dialogs::DialogForm&>(about)
                                : introState ? static_cast<dialogs::DialogForm&>(intro)
                                             : editor;
    Hosts().SetContentForm(which, &form);
    Hosts().CreateFormHosts(L"Veltrane", 900, 600);
    vfx::VFXForm& host = Hosts().Host(which);
    vfx::VFXForm& boxHost = Hosts().Host(FormHost::Msg);
    dialogs::FrmMsg& box = dialogs::MsgForm();

    vt::OwnerWindow owner;
    if (!owner.Open(60, 40, 760, 520)) return 3;
    owner.Hide();
    HWND content = nullptr;
    std::vector<vt::UnderImage> under;
    std::vector<vt::Script::Step> steps{[&] {
        content = form.Window();
        if (!form.Loaded() || host.TimerRunning() || host.Alpha() < 255) return false;
        // The intro: before the close button, a frame well into the clip
        // (tick 3); after it, the button shown (tick 5 and on).
        if (state == L"intro" && intro.IntroTicks() < 3) return false;
        if ((state == L"introclose" || state == L"intronovideo") && intro.IntroTicks() < 5) return false;
        if (state == L"intro") intro.Player()->Pause();
        if (state == L"editor") (void)editor.List1().SetSelectedIndex(1);
        if (state == L"aboutend") {
            // The wheel toward the user until the page's end.
            for (int i = 0; i < 200 && about.Range().value < about.Range().max; ++i)
                SendMessageW(about.Page()->Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
        }
        win32::WaitWithMessages(300);
        if (state != L"editorask") {
            vt::AnnounceLayered(host, form);
            vt::HoldPicture();
        }
        under.push_back(vt::UnderOfBackdrop(host));
        under.push_back(vt::UnderOfXCapture(form.Window()));
        SetTimer(nullptr, 0, 10, PressAdd);
        return true;
    }};
    steps.push_back([&] {
        content = box.Window();
        if (!box.Loaded() || boxHost.TimerRunning() || boxHost.Alpha() < 255) return false;
        win32::WaitWithMessages(300);
        vt::AnnounceLayered(boxHost, box, under);
        vt::HoldPicture();
    });
    vt::Script script(std::move(steps), &content, 60000);
    Hosts().ShowDialogHost(which, owner.Window());
    return 0;
}

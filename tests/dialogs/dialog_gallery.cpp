// The dialogs in the states the README shows, for tools/screenshot --layered:
//   dialog_gallery.exe msg1|msg2|msg3|msgcut|overlay
// msg1 to msg3: the message box with one, two and three buttons; msgcut: a
// title too wide for the box, cut with an ellipsis, over a message that
// wraps; overlay: the message box shown by the dimming overlay over the
// main window (its shipped English texts and the program's pictures);
// update-done, update-up-to-date, update-download-error, update-timed-out,
// update-no-internet: the update's outcome messages as the update monitor
// shows them over the updating page; results-not-saved: the message that
// the results left for later could not be saved, over the results of a
// finished scan. A second argument "de" takes the shipped German texts for
// the boxes over the main window. Once the state is reached the program
// tells the script its windows (layered_info.h) and holds it.
#include "app/core/lang/mod_lang.h"
#include "app/core/shared/app_resource_bag.h"
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/pending_dialog.h"
#include "app/core/startup/form_hosts.h"
#include "app/dialogs/dialog_forms.h"
#include "app/dialogs/frm_cg.h"
#include "app/mainpages/page_surface_adapter.h"
#include "app/mainwindow/frm_main.h"
#include "app/mainwindow/scan_monitor_rules.h"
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

// The messages over a page: the key of the box's title and text, its
// accent, its buttons, and the updating page's line behind it (none: the
// results of a finished scan behind it).
struct PageMessage {
    const wchar_t *state, *key;
    COLORREF colour;
    const wchar_t *button1, *button2, *line;
};
constexpr PageMessage kPageMessages[] = {
    {L"update-done", L"TDESC_DONE_UPDATING", RGB(0, 255, 0), L"BUTTON_OK", nullptr, L"TEXT_DB_UPDATE_DONE"},
    {L"update-up-to-date", L"TDESC_UP_TO_DATE_DB", RGB(0, 255, 0), L"BUTTON_OK", nullptr, L"TEXT_UP_TO_DATE_DB"},
    {L"update-download-error", L"TDESC_DOWNLOAD_ERROR", RGB(255, 0, 0), L"BUTTON_OK", nullptr, L"TEXT_DOWNLOAD_ERROR"},
    {L"update-timed-out", L"TDESC_UPDATE_TIMED_OUT", RGB(255, 255, 0), L"BUTTON_OK", nullptr,
     L"TEXT_PROCESS_TIMED_OUT"},
    {L"update-no-internet", L"TDESC_NO_INTERNET", RGB(255, 255, 128), L"BUTTON_UPDATE_TRY_AGAIN", L"BUTTON_CANCEL",
     L"TEXT_NOT_CONNECTED_TO_INTERNET"},
    // As the navigation shows it when "Leave for later" finds the database refusing the move.
    {L"results-not-saved", L"TDESC_RESULTS_NOT_SAVED", 0x80FFFF, L"BUTTON_OK", nullptr, nullptr},
};

// A finished scan of the threat the results could not leave for later.
ScanParams FinishedScanWithAThreat() {
    ScanParams scan;
    scan.ScanState = 4;
    scan.ScanType = 1;
    scan.LocationKind = 2;
    scan.ObjectsScanned = 48213;
    scan.ThreatsDetected = 1;
    scan.ScanElapsedText = L"0h 28m 48s";
    return scan;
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
    const bool german = argc > 2 && std::wstring(argv[2]) == L"de";
    vt::WindowLibraries libraries;
    if (FAILED(libraries.registration())) return 2;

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

    const PageMessage* update = nullptr;
    for (const PageMessage& message : kPageMessages)
        if (state == message.state) update = &message;
    const bool overResults = update && !update->line;
    const ScanParams scan = FinishedScanWithAThreat();

    HWND content = nullptr;
    const auto boxShown = [&] { return box.Loaded() && !host.TimerRunning() && host.Alpha() >= 255; };
    if (state == L"overlay" || update) {
        // The real main window, with the shipped English texts and the
        // program's pictures, shown through its own host.
        app::ModLang lang(vt::StagedProgramFolder().wstring());
        int32_t language = german ? 2 : 1;
        const bool texts = lang.LoadLanguages(language);
        FrmMain::Services services;
        services.text = [&](const std::wstring& key) { return texts ? lang.GetText(key) : std::wstring(); };
        services.picture = [](LONG id) {
            comkit::ComPtr<IUnknown> picture;
            if (FAILED(GetAppPicture(id, picture))) return comkit::ComPtr<IUnknown>();
            return picture;
        };
        if (update) {
            services.startPages = [overResults] {
                PageState pages;
                pages.activeFrame = overResults ? screen::kScanDone : screen::kUpdating;
                pages.prevFrame = overResults ? screen::kScanning : screen::kUpdateOffer;
                return pages;
            };
            const auto caption = [&](const wchar_t* key) { return key ? services.text(key) : std::wstring(); };
            SetMsgBoxParams(lang.GetTextPart(update->key, 0), lang.GetTextPart(update->key, 1), update->colour,
                            caption(update->button1), caption(update->button2), L"");
        }
        FrmMain form(services);
        // The page's painter: the updating page, or the results of the scan.
        pages::PageSources sources;
        sources.text = services.text;
        sources.textPart = [&](const std::wstring& key, int32_t piece) { return lang.GetTextPart(key, piece); };
        sources.picture = services.picture;
        sources.scan = [&scan]() -> const ScanParams& { return scan; };
        sources.settings = [german] {
            pages::PageSettings settings;
            settings.language = german ? 2 : 1;
            return settings;
        };
        sources.showScanStatus = [&] {
            if (const auto line = StatusLineOf(scan)) {
                if (forms::Label* label = form.Lab(L"LabScanStatus")) {
                    label->SetCaption(services.text(line->key));
                    label->SetForeColor(line->colour);
                }
            }
        };
        pages::MainWindowPages painters(form, sources);
        if (update) painters.Install();
        Hosts().SetContentForm(FormHost::Main, &form);
        vfx::VFXForm& mainHost = Hosts().Host(FormHost::Main);
        std::vector<vt::UnderImage> under;
        vt::Script script({[&] {
                               content = form.Window();
                               if (!form.Loaded() || form.Sliding() || mainHost.TimerRunning() || !mainHost.Closing())
                                   return false;
                               if (update && !overResults) {
                                   // The page as the update left it: its line, one frame of the turning picture.
                                   if (forms::Label* line = form.Lab(L"LabDesc")) line->SetCaption(services.text(update->line));
                                   form.EffectObj()->StopRotation();
                                   forms::PictureBox& box = form.PicBox(0);
                                   box.Cls();
                                   LONG drawn = 0;
                                   form.Canvas()->DrawPicture(services.picture(64).Get(),
                                                              static_cast<LONG>(reinterpret_cast<INT_PTR>(box.Dc())), 0,
                                                              0, 150, 150, 255, 40, &drawn);
                                   box.Refresh();
                                   form.ObjectPaintEx(0);
                               }
                               // The results draw their texts from the second paint on.
                               if (overResults) form.ObjectPaintEx(0);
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

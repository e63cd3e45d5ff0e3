// The dialogs in the states the README shows, for tools/screenshot --layered:
//   dialog_gallery.exe msg1|msg2|msg3|msgcut|overlay
// msg1 to msg3: the message box with one, two and three buttons; msgcut: a
// title too wide for the box, cut with an ellipsis, over a message that
// wraps; overlay: the message box shown by the dimming overlay over a plain
// window standing in for the main window. Once the state is reached the
// program tells the script its windows (layered_info.h) and holds it.
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/pending_dialog.h"
#include "app/core/startup/form_hosts.h"
#include "app/dialogs/dialog_forms.h"
#include "app/dialogs/frm_cg.h"
#include "libs/forms/font_object.h"
#include "libs/win32/message_pump.h"
#include "libs/win32/scoped_handles.h"
#include "tests/common/com_test_support.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/vfxform/layered_info.h"
#include "tests/vfxform/modal_script.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

using namespace veltrane;
using namespace veltrane::app;
namespace vt = veltrane::testing;

namespace {

// A stand-in for the main window: a white page with a green title strip and
// a few lines of text, so that its dimming shows.
void PaintStandIn(vt::OwnerWindow& window) {
    HDC dc = window.Dc();
    const int W = window.ScaleWidth(), H = window.ScaleHeight();
    RECT strip{0, 0, W, 60};
    SetBkColor(dc, RGB(0x1C, 0xA3, 0x23));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &strip, nullptr, 0, nullptr);
    SetBkMode(dc, TRANSPARENT);
    window.SetFont(forms::MakeFont(L"Tahoma", 14, true));
    window.SetForeColor(RGB(255, 255, 255));
    const std::wstring title = L"Veltrane";
    {
        win32::ScopedSelection font(dc, forms::GdiFontOf(window.Font()));
        SetTextColor(dc, RGB(255, 255, 255));
        RECT titleArea{20, 0, W, 60};
        DrawTextW(dc, title.c_str(), -1, &titleArea, DT_SINGLELINE | DT_VCENTER);
        SetTextColor(dc, RGB(0x5A, 0x5A, 0x5A));
        const wchar_t* lines[] = {L"Your computer is protected", L"Last scan: today", L"Database: up to date"};
        int top = 100;
        for (const wchar_t* line : lines) {
            RECT area{40, top, W - 40, top + 40};
            DrawTextW(dc, line, -1, &area, DT_SINGLELINE);
            top += 50;
        }
    }
    RECT band{0, H - 70, W, H};
    SetBkColor(dc, RGB(0xF0, 0xF0, 0xF0));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &band, nullptr, 0, nullptr);
    window.Refresh();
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

    vt::OwnerWindow owner;
    if (!owner.Open(60, 40, 760, 520)) return 3;
    PaintStandIn(owner);
    HWND overlayWindow = nullptr;
    HWND content = nullptr;
    vt::Script script({[&] {
                          content = box.Window();
                          if (!box.Loaded() || host.TimerRunning() || host.Alpha() < 255) return false;
                          win32::WaitWithMessages(300);
                          if (state == L"overlay") {
                              overlayWindow = GetWindow(host.BGForm()->Window(), GW_OWNER);
                              BYTE alpha = 0;
                              GetLayeredWindowAttributes(overlayWindow, nullptr, &alpha, nullptr);
                              vt::AnnounceLayered(host, box, {{owner.Window(), 255}, {overlayWindow, alpha}});
                          } else {
                              vt::AnnounceLayered(host, box);
                          }
                          vt::HoldPicture();
                      }},
                      &content, 60000);
    if (state == L"overlay") {
        PendingDialog() = kDialogMessageBox;
        dialogs::ShowDialogOverlay(owner.Window());
    } else {
        owner.Hide();  // the box centres on its owner; the picture shows the box alone
        Hosts().ShowDialogHost(FormHost::Msg, owner.Window());
    }
    return 0;
}

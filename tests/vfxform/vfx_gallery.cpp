// The skinned window in the states the README shows, for tools/screenshot
// --layered: vfx_gallery.exe rest|midfade|resized|dialog|msgbox. When the
// state is reached the program tells the script its windows
// (layered_info.h) and holds the state until it is ended. The script
// captures the content's X window and composes it with the backdrop's layer
// over a plain desktop colour.
#include "libs/forms/form.h"
#include "libs/vfxform/frm_bg.h"
#include "libs/vfxform/vfx_form.h"
#include "libs/win32/message_pump.h"
#include "tests/common/com_test_support.h"
#include "tests/vfxform/layered_info.h"
#include "tests/vfxform/modal_script.h"
#include "tests/vfxform/test_content_form.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

using namespace veltrane;
namespace vt = veltrane::testing;

namespace {

// A bare window whose handle serves as the owner in the dialog and msgbox states; the other states
// pass a null owner.
class OwnerForm final : public forms::Form {
protected:
    const wchar_t* ClassName() const override { return L"VeltraneGalleryOwner"; }
};

}  // namespace

// Exit codes tell the failures apart: 1 for COM, 2 for a library registration, 3 for the host. A
// state word that matches no branch ends in the last one, the same as "rest".
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int argc = 0;
    // GetCommandLineW includes the program name, so the state word is argv[1], and argc is 1 when
    // none was given.
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring state = argc > 1 ? argv[1] : L"rest";
    // These objects are declared ahead of the content and the host, so they are destroyed after
    // them.
    vt::RegisteredLibrary common(vt::StagedLibrary(L"Libraries\\Common.dll"));
    vt::RegisteredLibrary graph(vt::StagedLibrary(L"Libraries\\Graph.dll"));
    vt::RegisteredLibrary mirrask(vt::StagedLibrary(L"Libraries\\Mirrask.dll"));
    vt::RegisteredLibrary pallisk(vt::StagedLibrary(L"Libraries\\Pallisk.dll"));
    if (FAILED(common.registration()) || FAILED(graph.registration()) || FAILED(pallisk.registration())) return 2;

    // The host gets a plain pointer to this form, so the form is declared first and outlives the
    // host.
    vt::TestContentForm content;
    content.title = L"Veltrane";
    content.withCaptionBox = true;
    vfx::VFXForm host;
    if (FAILED(host.Created())) return 3;
    // The background form is handed over as a unique_ptr, unlike the content, which stays owned by
    // this function.
    host.SetBGForm(std::make_unique<vfx::FrmBG>(nullptr));
    host.SetActiveForm(&content);
    (void)host.SetWindowStruct2(1, 0, 4, 32, 68);
    // The script gets the address of this variable before a window exists; the step fills it in
    // each time it runs.
    HWND contentWindow = nullptr;
    // Ready means that the content is loaded, the host's timer has stopped and host.Closing()
    // returns true. The midfade state cannot use this test, since it needs the fade still running.
    auto shown = [&] { return content.Loaded() && !host.TimerRunning() && host.Closing(); };

    OwnerForm owner;
    forms::FormOptions ownerOptions;
    ownerOptions.style = WS_POPUP;
    ownerOptions.position = POINT{0, 0};
    // The dialogs centre on their owner: a main window's place, not shown.
    owner.Load(L"", 700, 500, ownerOptions);

    if (state == L"midfade") {
        host.SetWindowStruct(vfx::kTopLevel, 520, 340, 520, 340, L"Veltrane", 60, 0, false, true);
        int ticks = 0;
        // The observer is set before ShowForm so that the count starts with the first tick.
        host.SetTickObserver([&] {
            // In the fade table the third step from zero applies 120 of 255. Testing for equality
            // makes the announcement happen once, even if more ticks follow.
            if (++ticks == 3) {
                vt::AnnounceLayered(host, content);
                vt::HoldPicture();
            }
        });
        host.ShowForm(nullptr);
    } else if (state == L"resized") {
        host.SetWindowStruct(vfx::kTopLevel, 520, 340, 420, 280, L"Veltrane", 60, 0, false, true);
        // The script is built before ShowForm because the program ends once ShowForm returns. A
        // step that returns false is not ready yet.
        vt::Script script({[&] {
                                    contentWindow = content.Window();
                                    if (!shown()) return false;
                                    // SendMessageW returns after the window has handled the
                                    // message, so press, move and release arrive in that order. In
                                    // a content of 520 by 340 the point (518, 338) is 2 pixels
                                    // from both far edges, which the hit test takes as the
                                    // bottom-right corner.
                                    SendMessageW(content.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(518, 338));
                                    SendMessageW(content.Window(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(640, 420));
                                    // The button flag is gone from wParam here, because a release
                                    // reports the state after the button went up.
                                    SendMessageW(content.Window(), WM_LBUTTONUP, 0, MAKELPARAM(640, 420));
                                    // The wait keeps handling messages, so the window can repaint
                                    // at its new size before it is announced.
                                    win32::WaitWithMessages(300);
                                    vt::AnnounceLayered(host, content);
                                    // The lambda has no return after this call, so it relies on
                                    // HoldPicture not returning.
                                    vt::HoldPicture();
                                }},
                               &contentWindow, 60000);
        host.ShowForm(nullptr);
    } else if (state == L"dialog" || state == L"msgbox") {
        host.SetWindowStruct(vfx::kDialog, 450, 300, 450, 300, L"", 60, 0, true, false);
        content.title = state == L"dialog" ? L"Language" : L"Veltrane";
        // The msgbox state skips this block because its text and button labels go in through
        // ShowMsgBox.
        if (state == L"dialog") {
            content.message = L"A fixed-size dialog: it is dragged by its caption zone and has no resize borders.";
            content.buttons[0] = {L"Apply", true};
            content.buttons[1] = {L"Cancel", true};
        }
        // One step serves both dialog states, since they differ only in the content set above and
        // in the call that shows the window.
        vt::Script script({[&] {
                                    contentWindow = content.Window();
                                    if (!shown()) return false;
                                    win32::WaitWithMessages(300);
                                    vt::AnnounceLayered(host, content);
                                    vt::HoldPicture();
                                }},
                               &contentWindow, 60000);
        if (state == L"dialog")
            host.ShowForm(owner.Window());
        else
            host.ShowMsgBox(L"The file could not be quarantined. Delete it, try again, or leave it where it is?", 2,
                            owner.Window(), L"Delete", L"Retry", L"Leave");
    } else {
        host.SetWindowStruct(vfx::kTopLevel, 520, 340, 520, 340, L"Veltrane", 60, 0, false, true);
        vt::Script script({[&] {
                                    contentWindow = content.Window();
                                    if (!shown()) return false;
                                    win32::WaitWithMessages(300);
                                    vt::AnnounceLayered(host, content);
                                    vt::HoldPicture();
                                }},
                               &contentWindow, 60000);
        host.ShowForm(nullptr);
    }
    return 0;
}

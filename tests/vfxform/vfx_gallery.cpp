// The skinned window in the states the README shows, for tools/screenshot
// --layered: vfx_gallery.exe rest|midfade|resized|dialog|msgbox. When the
// state is reached the program writes one line to the file named by
// VELTRANE_LAYERED_INFO (a Unix path):
//   <backdrop X window> <left> <top> <content X window> <left> <top> <content alpha>
// and the backdrop's layer pixels to the same name with ".layer" added, and
// holds the state until it is ended. The script captures the content's X
// window and composes both over a plain desktop colour.
#include "libs/forms/form.h"
#include "libs/vfxform/frm_bg.h"
#include "libs/vfxform/vfx_form.h"
#include "libs/win32/message_pump.h"
#include "tests/common/com_test_support.h"
#include "tests/vfxform/modal_script.h"
#include "tests/vfxform/test_content_form.h"
#include "tests/vfxform/x_capture.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace veltrane;
namespace vt = veltrane::testing;

namespace {

class OwnerForm final : public forms::Form {
protected:
    const wchar_t* ClassName() const override { return L"VeltraneGalleryOwner"; }
};

void Announce(vfx::VFXForm& host, forms::Form& content) {
    const wchar_t* info = _wgetenv(L"VELTRANE_LAYERED_INFO");
    if (!info) return;
    std::wstring path = std::wstring(L"Z:") + info;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    RECT back{}, front{};
    GetWindowRect(host.BGForm()->Window(), &back);
    GetWindowRect(content.Window(), &front);
    BYTE alpha = 255;
    GetLayeredWindowAttributes(content.Window(), nullptr, &alpha, nullptr);
    // The backdrop's own pixels: its layer bitmap (premultiplied) at the
    // constant alpha it was last pushed with. (Xvfb keeps no separate image
    // of overlapped windows, so an X capture of the backdrop would hold the
    // content's pixels where they overlap.)
    const vfx::LayerBitmap& layer = host.Layer();
    const int w = back.right - back.left, h = back.bottom - back.top;
    BITMAPINFO bitmapInfo{};
    bitmapInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bitmapInfo.bmiHeader.biWidth = w;
    bitmapInfo.bmiHeader.biHeight = -h;
    bitmapInfo.bmiHeader.biPlanes = 1;
    bitmapInfo.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    GetDIBits(layer.dc.get(), static_cast<HBITMAP>(layer.bitmap.get()), 0, h, pixels.data(), &bitmapInfo,
              DIB_RGB_COLORS);
    const uint32_t constant = host.Blend().SourceConstantAlpha;
    for (uint32_t& pixel : pixels) {
        uint32_t scaled = 0;
        for (int shift = 0; shift < 32; shift += 8) scaled |= (((pixel >> shift) & 0xFF) * constant / 255) << shift;
        pixel = scaled;
    }
    if (FILE* raw = _wfopen((path + L".layer").c_str(), L"wb")) {
        const int32_t size[2] = {w, h};
        fwrite(size, sizeof size, 1, raw);
        fwrite(pixels.data(), sizeof(uint32_t), pixels.size(), raw);
        fclose(raw);
    }
    FILE* file = _wfopen(path.c_str(), L"w");
    if (!file) return;
    fprintf(file, "%lu %ld %ld %lu %ld %ld %u\n", vt::XWindowOf(host.BGForm()->Window()), back.left, back.top,
            vt::XWindowOf(content.Window()), front.left, front.top, static_cast<unsigned>(alpha));
    fclose(file);
}

// Holds the picture: nothing changes any more until the program is ended.
[[noreturn]] void Hold() {
    for (;;) Sleep(1000);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring state = argc > 1 ? argv[1] : L"rest";
    vt::RegisteredLibrary common(vt::StagedLibrary(L"Libraries\\Common.dll"));
    vt::RegisteredLibrary graph(vt::StagedLibrary(L"Libraries\\Graph.dll"));
    vt::RegisteredLibrary mirrask(vt::StagedLibrary(L"Libraries\\Mirrask.dll"));
    vt::RegisteredLibrary pallisk(vt::StagedLibrary(L"Libraries\\Pallisk.dll"));
    if (FAILED(common.registration()) || FAILED(graph.registration()) || FAILED(pallisk.registration())) return 2;

    vt::TestContentForm content;
    content.title = L"Veltrane";
    content.withCaptionBox = true;
    vfx::VFXForm host;
    if (FAILED(host.Created())) return 3;
    host.SetBGForm(std::make_unique<vfx::FrmBG>(nullptr));
    host.SetActiveForm(&content);
    (void)host.SetWindowStruct2(1, 0, 4, 32, 68);
    HWND contentWindow = nullptr;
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
        host.SetTickObserver([&] {
            if (++ticks == 3) {
                Announce(host, content);
                Hold();
            }
        });
        host.ShowForm(nullptr);
    } else if (state == L"resized") {
        host.SetWindowStruct(vfx::kTopLevel, 520, 340, 420, 280, L"Veltrane", 60, 0, false, true);
        vt::Script script({[&] {
                                    contentWindow = content.Window();
                                    if (!shown()) return false;
                                    SendMessageW(content.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(518, 338));
                                    SendMessageW(content.Window(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(640, 420));
                                    SendMessageW(content.Window(), WM_LBUTTONUP, 0, MAKELPARAM(640, 420));
                                    win32::WaitWithMessages(300);
                                    Announce(host, content);
                                    Hold();
                                }},
                               &contentWindow, 60000);
        host.ShowForm(nullptr);
    } else if (state == L"dialog" || state == L"msgbox") {
        host.SetWindowStruct(vfx::kDialog, 450, 300, 450, 300, L"", 60, 0, true, false);
        content.title = state == L"dialog" ? L"Language" : L"Veltrane";
        if (state == L"dialog") {
            content.message = L"A fixed-size dialog: it is dragged by its caption zone and has no resize borders.";
            content.buttons[0] = {L"Apply", true};
            content.buttons[1] = {L"Cancel", true};
        }
        vt::Script script({[&] {
                                    contentWindow = content.Window();
                                    if (!shown()) return false;
                                    win32::WaitWithMessages(300);
                                    Announce(host, content);
                                    Hold();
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
                                    Announce(host, content);
                                    Hold();
                                }},
                               &contentWindow, 60000);
        host.ShowForm(nullptr);
    }
    return 0;
}

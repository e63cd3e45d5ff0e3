// A window of StdButtons in their looks, for screenshots: normal, hover,
// pressed, disabled, with picture and band, auto-sized. Registers the
// drawing libraries of the staged program folder for as long as it runs and
// closes itself after a while (or at once with WM_CLOSE).
#include "libs/forms/form.h"
#include "libs/forms/font_object.h"
#include "libs/win32/message_pump.h"
#include "libs/forms/twips.h"

#include "libs/comkit/bstr.h"

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class Registration {
public:
    explicit Registration(const std::filesystem::path& dll) : module_(LoadLibraryW(dll.c_str())) {
        if (auto entry = Entry("DllRegisterServer")) registered_ = SUCCEEDED(entry());
    }
    ~Registration() {
        if (auto entry = Entry("DllUnregisterServer"); entry && registered_) entry();
        if (module_) FreeLibrary(module_);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    bool ok() const { return registered_; }

private:
    using EntryPoint = HRESULT(STDAPICALLTYPE*)();
    EntryPoint Entry(const char* name) const {
        return module_ ? reinterpret_cast<EntryPoint>(GetProcAddress(module_, name)) : nullptr;
    }
    HMODULE module_;
    bool registered_ = false;
};

class GalleryForm final : public forms::Form {
protected:
    const wchar_t* ClassName() const override { return L"VeltraneButtonGallery"; }
};

std::filesystem::path ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    // <build>/testbin/this.exe -> <build>/Veltrane
    return std::filesystem::path(path).parent_path().parent_path() / L"Veltrane";
}

void PutText(forms::HostedControl* control, const wchar_t* property, const wchar_t* text) {
    comkit::Bstr value(text);
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = value.Get();
    control->Put(property, v);
}

void PutLong(forms::HostedControl* control, const wchar_t* property, LONG value) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    control->Put(property, v);
}

void PutBool(forms::HostedControl* control, const wchar_t* property, bool value) {
    VARIANT v;
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    control->Put(property, v);
}

RECT Twips(int x, int y, int width, int height) {
    return {forms::PixelsToTwipsX(x), forms::PixelsToTwipsY(y), forms::PixelsToTwipsX(width),
            forms::PixelsToTwipsY(height)};
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int exitCode = 0;
    {
        const std::filesystem::path libraries = ProgramFolder() / L"Libraries";
        std::vector<std::unique_ptr<Registration>> registered;
        for (const wchar_t* dll : {L"Graph.dll", L"Mirrask.dll", L"Common.dll", L"Pallisk.dll"}) {
            registered.push_back(std::make_unique<Registration>(libraries / dll));
        }
        GalleryForm form;
        if (!form.Load(L"Veltrane buttons", 560, 250, forms::FormOptions{WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU})) return 2;
        form.SetBackColor(RGB(243, 243, 243));
        form.SetForeColor(RGB(40, 40, 40));
        form.SetFont(forms::MakeFont(L"Segoe UI", 9));
        SetWindowPos(form.Window(), nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

        struct Button {
            const wchar_t* caption;
            int x, y, width, height;
            bool active, band, enabled;
            LONG icon;
            COLORREF draw;
        };
        const Button buttons[] = {
            {L"Normal", 20, 20, 160, 40, false, false, true, 1, 0},
            {L"Hover", 200, 20, 160, 40, false, false, true, 1, 0},
            {L"Pressed", 380, 20, 160, 40, false, false, true, 1, 0},
            {L"Scan now", 20, 90, 160, 44, true, true, true, 21, RGB(43, 123, 214)},
            {L"Settings", 200, 90, 160, 44, true, true, true, 23, RGB(35, 179, 28)},
            {L"Disabled", 380, 90, 160, 44, true, true, false, 32, RGB(217, 64, 64)},
            {L"OK", 20, 160, 100, 36, true, false, true, 1, 0},
            {L"An auto-sized button", 140, 160, 100, 36, false, false, true, 1, 0},
        };
        int index = 0;
        for (const Button& b : buttons) {
            forms::HostedControl* control =
                form.AddControl(L"CControls.StdButton", L"CmdDemo", index++, Twips(b.x, b.y, b.width, b.height));
            if (!control) {
                exitCode = 3;
                break;
            }
            PutText(control, L"Caption", b.caption);
            PutLong(control, L"BackColor", static_cast<LONG>(RGB(160, 160, 160)));
            PutLong(control, L"DrawColor", static_cast<LONG>(b.draw));
            PutLong(control, L"ButtonIcon", b.icon);
            PutBool(control, L"DrawIconBack", b.band);
            PutBool(control, L"ButtonActive", b.active);
            PutBool(control, L"Enabled", b.enabled);
            PutLong(control, L"TextAlign", 1);
        }
        if (forms::HostedControl* autoSized = form.Control(L"CmdDemo", 7)) PutBool(autoSized, L"AutoSize", true);
        form.Show();
        veltrane::win32::WaitWithMessages(200);
        // The looks that need the mouse: hover under a resting cursor, a press held.
        if (forms::HostedControl* hover = form.Control(L"CmdDemo", 1)) {
            RECT r{};
            GetWindowRect(hover->Window(), &r);
            SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            SendMessageW(hover->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(40, 20));
        }
        if (forms::HostedControl* pressed = form.Control(L"CmdDemo", 2)) {
            SendMessageW(pressed->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 20));
        }
        // Stays until closed, at most a minute.
        veltrane::win32::WaitUntil([&] { return !form.Loaded(); }, 60000);
        if (form.Loaded()) form.Unload();
    }
    CoUninitialize();
    return exitCode;
}

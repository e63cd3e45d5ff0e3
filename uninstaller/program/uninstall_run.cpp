#include "uninstaller/program/uninstall_run.h"

#include "libs/win32/program_paths.h"
#include "suite/exec/single_instance.h"
#include "suite/processes/process_control.h"
#include "suite/window/form_icon.h"
#include "uninstaller/core/temporary_copy_path.h"
#include "uninstaller/core/uninstall_arguments.h"
#include "uninstaller/program/removal_sequence.h"
#include "uninstaller/program/temporary_copy.h"
#include "uninstaller/program/uninstall_texts.h"

#include <windows.h>
#include <commctrl.h>

#include <vector>

namespace veltrane::uninstall {
namespace {

std::wstring OwnPath() {
    std::vector<wchar_t> path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    return std::wstring(path.data(), length);
}

void InitialiseCommonControls() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    if (!InitCommonControlsEx(&controls)) InitCommonControls();
}

constexpr wchar_t kFormClass[] = L"VeltraneUninstallerForm";

// FrmMain: a hidden top-level window that owns the boxes and carries the
// icon. It handles no message of its own: the system's default procedure
// does all (it keeps the icons).
class HiddenForm {
public:
    HiddenForm() {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kFormClass;
        RegisterClassExW(&windowClass);
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kFormClass, kFormCaption, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        if (window_) app::SetFormIcon(window_, L"APPICON");
    }
    ~HiddenForm() {
        if (window_) DestroyWindow(window_);
    }
    HiddenForm(const HiddenForm&) = delete;
    HiddenForm& operator=(const HiddenForm&) = delete;

    int Box(const wchar_t* text, UINT style) const { return MessageBoxW(window_, text, kBoxTitle, style); }

private:
    HWND window_ = nullptr;
};

void HandOver(const std::wstring& self, const std::wstring& windowsFolder, const wchar_t* arguments) {
    const auto copy = MakeTemporaryCopy(self, windowsFolder);
    if (copy) static_cast<void>(StartTemporaryCopy(*copy, arguments));
}

void Remove(const HiddenForm& form, const std::wstring& self, bool boxes) {
    // The copy and its folder go at the restart; that is no leftover of the suite.
    RestartRemoval own;
    // A refusal only leaves this copy in the temporary folder, which the
    // suite's result does not cover; the removal goes on regardless.
    static_cast<void>(ScheduleOwnRemoval(self, own));
    RemovalOptions options;
    options.paths = ReadUninstallPaths();
    // Without a program-files folder there is no product folder to work on:
    // the run ends as on any failure, claiming nothing.
    if (options.paths.productFolder.empty()) return;
    const app::DeviceTable drives = app::BuildDeviceTable();
    if (boxes) form.Box(kWarningText, MB_OK | MB_ICONEXCLAMATION);
    const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
    RestartRemoval later;
    const RemovalOutcome outcome = RunRemoval(options, drives, later);
    SetCursor(previous ? previous : LoadCursorW(nullptr, IDC_ARROW));
    if (boxes) form.Box(outcome.partial ? kPartialResultText : kResultText, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void RunUninstaller(const std::wstring& commandLine) {
    InitialiseCommonControls();
    const std::wstring self = OwnPath();
    const std::wstring windowsFolder = win32::WindowsFolder();
    const bool isCopy = IsTemporaryCopyPath(self, windowsFolder);
    const UninstallAction action = DecideAction(isCopy, ArgumentsOf(commandLine, self));

    // One run of each role at a time. The roles have names of their own: the
    // copy starts while the first instance may still be ending.
    const app::SingleInstance instance =
        isCopy ? app::SingleInstance{L"Global\\Veltrane.Uninstall.Removal", L"Local\\Veltrane.Uninstall.Removal"}
               : app::SingleInstance{L"Global\\Veltrane.Uninstall.Start", L"Local\\Veltrane.Uninstall.Start"};
    if (!instance.first()) return;

    const HiddenForm form;
    switch (action) {
    case UninstallAction::ConfirmThenCopy:
        if (form.Box(kConfirmText, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        HandOver(self, windowsFolder, kCopyArguments);
        return;
    case UninstallAction::CopySilently:
        HandOver(self, windowsFolder, kSilentCopyArguments);
        return;
    case UninstallAction::RemoveWithBoxes:
        Remove(form, self, true);
        return;
    case UninstallAction::RemoveSilently:
        Remove(form, self, false);
        return;
    case UninstallAction::Nothing:
        return;
    }
}

}  // namespace veltrane::uninstall

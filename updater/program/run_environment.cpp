#include "updater/program/run_environment.h"

#include <cstdlib>
#include <string_view>

namespace veltrane::updater {

namespace {

double WaitScale() {
    static const double scale = [] {
        wchar_t text[64];
        const DWORD n = GetEnvironmentVariableW(L"VELTRANE_UPDATE_WAIT_SCALE", text, 64);
        if (n == 0 || n >= 64) return 1.0;
        wchar_t* end = nullptr;
        const double value = wcstod(text, &end);
        return end != text && value >= 0 && value <= 10 ? value : 1.0;
    }();
    return scale;
}

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return L".";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

std::wstring WorkFolder() {
    wchar_t windows[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableW(L"WINDIR", windows, MAX_PATH * 2);
    if (n == 0 || n >= MAX_PATH * 2) n = GetWindowsDirectoryW(windows, MAX_PATH * 2);
    std::wstring folder(windows, n < MAX_PATH * 2 ? n : 0);
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder + L"\\Temp\\__qo_system_tmpuse_c";
}

void PausedWait(DWORD milliseconds) {
    const DWORD total = static_cast<DWORD>(milliseconds * WaitScale());
    PumpMessages();
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD spent = GetTickCount() - start;
        if (spent >= total) break;
        const DWORD slice = total - spent < 50 ? total - spent : 50;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, slice, QS_ALLINPUT);
        PumpMessages();
    }
}

std::wstring FromAnsi(std::string_view bytes) {
    if (bytes.empty()) return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(size > 0 ? size : 0, L'\0');
    if (size > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return text;
}

}  // namespace veltrane::updater

// A stand-in for the real-time engine where only the process life matters.
// Started as "<folder>\Engine.dll -Embedding <code>", it puts a file into
// the drive's archive work folder (as the real engine does with unpacked
// members), leaves a mark "engine-<code>-<pid>.started" in its own folder
// once it can be asked to end (its message queue is there) and then runs
// until it is. Asked (WM_QUIT), it leaves a mark "engine-<code>-<pid>.asked"
// and ends with kEndedByItself, as the real engine ends its real time; with
// the environment value VELTRANE_STUB_ENGINE_STAYS set it runs on until it
// is ended from outside.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    std::wstring text(path, n);
    return text.substr(0, text.find_last_of(L"\\/"));
}

constexpr int kEndedByItself = 7;

void Touch(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 3 || std::wstring(arguments[1]) != L"-Embedding") return 2;
    const int code = _wtoi(arguments[2]);
    LocalFree(arguments);
    if (code < 'a' || code > 'z') return 3;

    wchar_t windows[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"WINDIR", windows, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
        const std::wstring folder = std::wstring(windows, n) + L"\\Temp\\___avtemparch017" + std::to_wstring(code - 32);
        CreateDirectoryW(folder.c_str(), nullptr);
        Touch(folder + L"\\member.tmp");
    }
    const bool stays = GetEnvironmentVariableW(L"VELTRANE_STUB_ENGINE_STAYS", nullptr, 0) != 0;
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    const std::wstring mark =
        OwnFolder() + L"\\engine-" + std::to_wstring(code) + L"-" + std::to_wstring(GetCurrentProcessId());
    Touch(mark + L".started");
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) return 4;
        if (got == 0) {
            Touch(mark + L".asked");
            if (!stays) return kEndedByItself;
        }
    }
}

// A stand-in for the updater and the main program where only the start
// matters. Copied as "Update.exe" or "Veltrane.exe", it leaves a mark
// "<name>-<pid>.started" holding its whole command line (UTF-16) in its own
// folder, complete once it has that name; while a file "<name>.hold" lies
// there it keeps running (at most a minute), so a test can keep "the
// updater" busy.
#include <windows.h>

#include <string>

namespace {

std::wstring OwnPath() {
    wchar_t path[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    return std::wstring(path, n);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::wstring self = OwnPath();
    const size_t slash = self.find_last_of(L"\\/");
    const std::wstring folder = self.substr(0, slash);
    std::wstring name = self.substr(slash + 1);
    name = name.substr(0, name.find_last_of(L'.'));

    const std::wstring commandLine = GetCommandLineW();
    const std::wstring mark = folder + L"\\" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L".started";
    // Written under another name and then given its own: a test that finds
    // the mark reads it whole.
    const std::wstring part = mark + L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, commandLine.data(), static_cast<DWORD>(commandLine.size() * sizeof(wchar_t)), &written, nullptr);
        CloseHandle(file);
        MoveFileExW(part.c_str(), mark.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    const std::wstring hold = folder + L"\\" + name + L".hold";
    for (int i = 0; i < 1200 && GetFileAttributesW(hold.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
    return 0;
}

// Stands in for the background process (Drovask.exe) and an engine
// (Engine.dll) in a test's program folder: notes its command line in
// "<its own file name>.started" beside itself and then runs until it is
// ended from outside (or ten minutes have passed).
#include <windows.h>

#include <string>

int wmain() {
    wchar_t self[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    const std::wstring note = std::wstring(self, n) + L".started";
    const HANDLE file = CreateFileW(note.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        std::wstring line = GetCommandLineW();
        std::string bytes;
        for (wchar_t c : line) bytes.push_back(c < 128 ? static_cast<char>(c) : '?');
        bytes += "\r\n";
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    Sleep(10 * 60 * 1000);
    return 0;
}

// A process to end in the terminate tests: started with a depth, it starts
// one copy of itself with the depth less one (so depth 2 makes a chain of
// three), then sleeps until it is ended (or ten minutes have passed).
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    const long depth = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 0;
    if (depth > 0) {
        wchar_t self[MAX_PATH * 2];
        GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
        std::wstring line = L"\"" + std::wstring(self) + L"\" " + std::to_wstring(depth - 1);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child{};
        if (CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
            CloseHandle(child.hThread);
            CloseHandle(child.hProcess);
        }
    }
    Sleep(10 * 60 * 1000);
    return 0;
}

// Holds a file the way a program that has it open with no sharing does, so
// no other process can open it: tools/run-scan's test scans a folder with
// such a file.
//   run_scan_file_holder.exe <file>
// Prints "held" once the file is open and keeps it until its standard input
// ends; exits 2 when the file cannot be opened.
#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: run_scan_file_holder.exe <file>\n");
        return 2;
    }
    const veltrane::win32::ScopedHandle file(
        CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        std::printf("not held: error %lu\n", GetLastError());
        std::fflush(stdout);
        return 2;
    }
    std::printf("held\n");
    std::fflush(stdout);
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(input, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    }
    return 0;
}

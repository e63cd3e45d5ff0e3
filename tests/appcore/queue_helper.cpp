// A console child with a message queue, for the runner's request to end:
//   appcore_queue_helper <code>
// makes its thread's message queue, writes "ready" and ends with the code
// when its thread gets WM_QUIT. A program of its own: a user32 import keeps
// a process longer under Wine once it ends, and the stand-ins of
// appcore_exec_helper must be gone when a test replaces them.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    std::fputs("ready", stdout);
    std::fflush(stdout);
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    }
    return static_cast<int>(std::wcstol(argv[1], nullptr, 10));
}

// A tiny console child for the runner's tests:
//   echo          answers every input line with "got:" and the line, until
//                 end of input or the line "quit"
//   sleep <ms>    waits, then ends with 0
//   exit <code>   ends at once with the code
//   bytes         writes 80 00 41 and ends
//   print <text>  writes the text and waits for end of input
//   -Embedding    stands in for the background process: notes its argument
//                 in "background-arguments.txt" beside itself and ends
//   <topic>|<dir> stands in for the help viewer: notes its argument in
//                 "viewer-arguments.txt" beside itself and waits to be ended
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

void WaitForEndOfInput() {
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
    }
}

// Writes the argument (ASCII) to a file beside this program.
void NoteArgument(const wchar_t* fileName, const std::wstring& argument) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring note(self);
    note = note.substr(0, note.find_last_of(L'\\') + 1) + fileName;
    if (FILE* f = _wfopen(note.c_str(), L"wb")) {
        std::fputs(std::string(argument.begin(), argument.end()).c_str(), f);
        std::fclose(f);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring mode = argv[1];
    if (mode == L"-Embedding") {
        NoteArgument(L"background-arguments.txt", mode);
        return 0;
    }
    if (mode.find(L'|') != std::wstring::npos) {
        NoteArgument(L"viewer-arguments.txt", mode);
        Sleep(60000);
        return 0;
    }
    if (mode == L"echo") {
        char line[1024];
        while (std::fgets(line, sizeof line, stdin)) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            if (text == "quit") break;
            std::printf("got:%s\n", text.c_str());
            std::fflush(stdout);
        }
        return 0;
    }
    if (mode == L"sleep" && argc > 2) {
        Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
        return 0;
    }
    if (mode == L"exit" && argc > 2) return static_cast<int>(std::wcstol(argv[2], nullptr, 10));
    if (mode == L"bytes") {
        const char bytes[] = {'\x80', '\0', 'A'};
        std::fwrite(bytes, 1, sizeof bytes, stdout);
        std::fflush(stdout);
        WaitForEndOfInput();
        return 0;
    }
    if (mode == L"print" && argc > 2) {
        std::fputws(argv[2], stdout);
        std::fflush(stdout);
        WaitForEndOfInput();
        return 0;
    }
    return 2;
}

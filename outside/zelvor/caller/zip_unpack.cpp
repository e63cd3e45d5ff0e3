#include "outside/zelvor/caller/zip_unpack.h"

#include "libs/win32/ansi_text.h"

namespace veltrane::zelvor {
namespace {

thread_local std::vector<std::wstring>* g_written = nullptr;

int ZELVOR_CALL PrintCallback(char*, unsigned long) { return 0; }
int ZELVOR_CALL ReplaceCallback(char*) { return IDM_REPLACE_ALL; }
int ZELVOR_CALL PasswordCallback(char*, int, const char*, const char*) { return 1; }
void ZELVOR_CALL MessageCallback(unsigned long, unsigned long, unsigned, unsigned, unsigned, unsigned, unsigned,
                                 unsigned, char, char*, char*, unsigned long, char) {}
int ZELVOR_CALL ServiceCallback(const char* writtenPath, unsigned long) {
    if (g_written && writtenPath) {
        std::wstring path = win32::FromAnsi(writtenPath);
        // The library names the file folder & "/" & member; give the caller one separator style.
        for (auto& c : path)
            if (c == L'/') c = L'\\';
        g_written->push_back(std::move(path));
    }
    return 0;
}

}  // namespace

ZipUnpackResult UnpackZip(const ZelvorLibrary& library, const std::wstring& archivePath, const std::wstring& folder,
                          const std::wstring& memberPattern) {
    ZipUnpackResult result;
    const auto archive = win32::ToAnsiPath(archivePath);
    const auto target = win32::ToAnsiPath(folder);
    const auto pattern = win32::ToAnsiPath(memberPattern);
    if (!archive || !target || !pattern || folder.empty()) return result;

    DCL options{};
    options.noflag = 1;
    options.C_flag = 1;
    options.lpszZipFN = archive->c_str();
    options.lpszExtractDir = target->c_str();
    USERFUNCTIONS callbacks{};
    callbacks.print = PrintCallback;
    callbacks.replace = ReplaceCallback;
    callbacks.password = PasswordCallback;
    callbacks.SendApplicationMessage = MessageCallback;
    callbacks.ServCallBk = ServiceCallback;

    std::vector<std::string> include;
    if (!pattern->empty()) include.push_back(*pattern);
    g_written = &result.writtenFiles;
    result.code = library.Unzip(include, options, callbacks, nullptr);
    g_written = nullptr;
    return result;
}

}  // namespace veltrane::zelvor

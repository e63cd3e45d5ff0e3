#include "uninstaller/core/environment_value.h"

namespace veltrane::uninstall {
namespace {

std::wstring AsciiLower(std::wstring text) {
    for (auto& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

std::wstring_view TrimBlanks(std::wstring_view text) {
    while (!text.empty() && text.front() == L' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == L' ') text.remove_suffix(1);
    return text;
}

}  // namespace

std::wstring TrimNull(std::wstring_view text) {
    // A NUL in the first position leaves the text as it is (nothing to cut before it).
    const size_t nul = text.find(L'\0');
    if (nul != std::wstring_view::npos && nul > 0) text = text.substr(0, nul);
    return std::wstring(text);
}

std::wstring CleanEnvironmentValue(std::wstring_view name, std::wstring_view value) {
    std::wstring text = TrimNull(TrimBlanks(value));
    const std::wstring key = AsciiLower(std::wstring(TrimBlanks(name)));
    if (text.size() > 1 && text.back() == L'\\' && key != L"username" && key != L"userdomain") text.pop_back();
    return text;
}

std::wstring ProgramFilesFolder(std::wstring_view programFilesX86, std::wstring_view programFiles) {
    return std::wstring(programFilesX86.size() > 3 ? programFilesX86 : programFiles);
}

std::wstring ProductFolderIn(std::wstring_view programFilesFolder) {
    // Without a drive ("C:") or share ("\\server") at its start the path would
    // be taken relative to the current folder: nothing is removed then.
    const bool drive = programFilesFolder.size() >= 2 && programFilesFolder[1] == L':' &&
                       ((programFilesFolder[0] >= L'A' && programFilesFolder[0] <= L'Z') ||
                        (programFilesFolder[0] >= L'a' && programFilesFolder[0] <= L'z'));
    const bool share = programFilesFolder.size() > 2 && programFilesFolder.substr(0, 2) == L"\\\\";
    if (!drive && !share) return {};
    return std::wstring(programFilesFolder) + L"\\Veltrane";
}

}  // namespace veltrane::uninstall

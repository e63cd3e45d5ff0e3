#include "suite/files/engine_work_folders.h"

namespace veltrane::files {

std::vector<std::wstring> EngineWorkFolders(std::wstring_view windowsFolder) {
    std::wstring temp(windowsFolder);
    if (!temp.empty() && temp.back() == L'\\') temp.pop_back();
    temp += L"\\Temp\\___avtemparch0";
    std::vector<std::wstring> folders{temp + L"77\\", temp + L"27\\"};
    // A drive's engine names its folder by the code of the drive letter as
    // its root spells it (upper case); the lower-case codes are covered too.
    for (int letter = 0; letter < 26; ++letter) {
        folders.push_back(temp + L"17" + std::to_wstring(L'A' + letter) + L"\\");
        folders.push_back(temp + L"17" + std::to_wstring(L'a' + letter) + L"\\");
    }
    return folders;
}

}  // namespace veltrane::files

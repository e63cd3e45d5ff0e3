// What the main window's test programs share: the shipped English texts,
// the standard test file a scan detects, a click in a control's centre.
#pragma once

#include "tests/support/program_folder.h"

#include <windows.h>

#include <fstream>
#include <map>
#include <string>

namespace veltrane::testing {

// KEY=text lines of a shipped table (plain UTF-8 lines): 1 English, 2 German.
inline std::map<std::wstring, std::wstring> ShippedTexts(int language) {
    const auto wide = [](const std::string& s) {
        std::wstring w(s.size(), L'\0');
        w.resize(static_cast<size_t>(
            MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), static_cast<int>(w.size()))));
        return w;
    };
    std::map<std::wstring, std::wstring> texts;
    std::ifstream file(StagedProgramFolder() / L"Locales" / (language == 2 ? L"02-german.lang" : L"01-english.lang"));
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || line[0] == '@' || equals == std::string::npos) continue;
        texts[wide(line.substr(0, equals))] = wide(line.substr(equals + 1));
    }
    return texts;
}

inline std::map<std::wstring, std::wstring> EnglishTexts() { return ShippedTexts(1); }

// The standard antivirus test file, which the shipped databases detect.
inline std::string StandardTestFileBytes() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

// A left click in the centre of a control's window.
inline void ClickWindowCentre(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const LPARAM at = MAKELPARAM(client.right / 2, client.bottom / 2);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
}

}  // namespace veltrane::testing

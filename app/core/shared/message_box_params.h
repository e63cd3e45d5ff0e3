// The parameters of the next message box of the main program and the answer
// of the last modal dialog (button index + 1, 4 = closed). The message box
// window reads them; callers set them right before they show its host.
#pragma once

#include <cstdint>
#include <string>

namespace veltrane::app {

struct MessageBoxParams {
    std::wstring title;
    std::wstring text;
    uint32_t color = 0;  // 0x00BBGGRR accent colour
    std::wstring button1, button2, button3;  // an empty caption hides the button
    int32_t answer = 0;
};

// The one set of parameters of the program (user-interface thread only).
MessageBoxParams& CurrentMessageBox();

// Stores the parameters and clears the answer.
void SetMsgBoxParams(const std::wstring& title, const std::wstring& text, uint32_t color, const std::wstring& button1,
                     const std::wstring& button2, const std::wstring& button3);

}  // namespace veltrane::app

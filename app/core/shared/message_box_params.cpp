/*
 * Keeps one parameter set in a function-local static, so a new call overwrites the texts of the
 * box before.
 */
#include "app/core/shared/message_box_params.h"

namespace veltrane::app {

MessageBoxParams& CurrentMessageBox() {
    static MessageBoxParams params;
    return params;
}

void SetMsgBoxParams(const std::wstring& title, const std::wstring& text, uint32_t color, const std::wstring& button1,
                     const std::wstring& button2, const std::wstring& button3) {
    MessageBoxParams& p = CurrentMessageBox();
    p.title = title;
    p.text = text;
    p.color = color;
    p.button1 = button1;
    p.button2 = button2;
    p.button3 = button3;
    // Without this reset, the previous dialog's answer could be taken for the answer to this box.
    p.answer = 0;
}

}  // namespace veltrane::app

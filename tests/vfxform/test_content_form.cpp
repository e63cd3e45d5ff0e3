#include "tests/vfxform/test_content_form.h"

namespace veltrane::testing {
namespace {

void Fill(HDC dc, RECT area, COLORREF colour) {
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

}  // namespace

void TestContentForm::OnLoad() {
    SetBackColor(RGB(255, 255, 255));
    ObjectPaintEx(0);
}

void TestContentForm::ObjectPaintEx(LONG) {
    ++paints;
    if (!Dc()) return;
    Cls();
    const int W = ScaleWidth(), H = ScaleHeight();
    HDC dc = Dc();
    Fill(dc, {0, 0, W, 60}, RGB(0x1C, 0xA3, 0x23));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT titleArea{16, 0, W - 16, 60};
    DrawTextW(dc, title.c_str(), -1, &titleArea, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SetTextColor(dc, RGB(0x5A, 0x5A, 0x5A));
    if (!message.empty()) {
        RECT text{20, 76, W - 20, H - 60};
        DrawTextW(dc, message.c_str(), -1, &text, DT_WORDBREAK | (messageAlignment == 2 ? DT_CENTER : DT_LEFT));
    }
    int right = W - 16;
    for (size_t i = buttons.size(); i-- > 0;) {
        if (!buttons[i].visible) continue;
        RECT face{right - 100, H - 48, right, H - 16};
        Fill(dc, face, i == 0 ? RGB(0x1C, 0xA3, 0x23) : RGB(0xDA, 0xDA, 0xDA));
        SetTextColor(dc, i == 0 ? RGB(255, 255, 255) : RGB(0x5A, 0x5A, 0x5A));
        DrawTextW(dc, buttons[i].caption.c_str(), -1, &face, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        right -= 112;
    }
    Refresh();
}

}  // namespace veltrane::testing

#include "app/dialogs/frm_msg.h"

#include "app/core/shared/message_box_params.h"
#include "app/core/startup/form_hosts.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/twips.h"

#include <array>
#include <string>

namespace veltrane::app::dialogs {
namespace {

constexpr int kButtonCount = 3;
// The button row: 8 pixels from the right edge and between the buttons,
// their tops 50 pixels above the bottom, below the band.
constexpr int kButtonGap = 8;
constexpr int kButtonRowFromBottom = 50;


// The two texts, black: the title on one centred line cut with an ellipsis,
// the message centred and wrapped below it.
constexpr LONG kTitleFlags = 0x40025;
constexpr LONG kMessageFlags = 0x40015;
constexpr LONG kTitleTop = 70;
constexpr LONG kTextGap = 10;

const std::wstring& CaptionOf(int index) {
    const MessageBoxParams& p = CurrentMessageBox();
    const std::array<const std::wstring*, kButtonCount> captions{&p.button1, &p.button2, &p.button3};
    return *captions[static_cast<size_t>(index)];
}

DialogFrameLook MessageBoxFrame() {
    DialogFrameLook look;  // the header picture only, the band of the model painter
    look.topBandDoubleClick = true;
    return look;
}

}  // namespace

FrmMsg::FrmMsg() : DialogForm(MessageBoxFrame()) {}

void FrmMsg::AddButtons() {
    // Design places: a right-aligned row of buttons of the design width.
    int left = ScaleWidth();
    const int top = ScaleHeight() - kButtonRowFromBottom;
    for (int i = 0; i < kButtonCount; ++i) {
        left -= kButtonGap + kDesignWidth;
        forms::HostedControl* button =
            AddRoutedControl(L"MultiBtnCtrl.BtnCob", L"CmdMain", i,
                             {forms::PixelsToTwipsX(left), forms::PixelsToTwipsY(top),
                              forms::PixelsToTwipsX(kDesignWidth), forms::PixelsToTwipsY(kDesignHeight)},
                             [this](forms::ControlEventArgs& e) {
                                 if (e.Id() == kButtonClick) AnswerAndUnload(e.Index() + 1);
                             });
        if (!button) {
            KeepFrameResult(REGDB_E_CLASSNOTREG);
            continue;
        }
        button->SetVisible(false);
        StyleGreenButton(*button);
    }
}

void FrmMsg::DialogLoad() {
    AddButtons();
    for (int i = 0; i < kButtonCount; ++i) {
        const std::wstring& caption = CaptionOf(i);
        forms::HostedControl* button = Button(i);
        if (caption.empty() || !button) continue;
        comkit::Bstr text(caption);
        KeepFrameResult(button->Put(L"Caption", comkit::TextValue(text.Get())));
        KeepFrameResult(button->Put(L"AutoSize", comkit::BoolValue(true)));
        button->SetVisible(true);
    }
    SetForeColor(0);
}

void FrmMsg::DialogResize() { PlaceButtonRow({0, 1, 2}); }

void FrmMsg::PaintDialog(controls::CanvasPaint&, LONG xOffset) {
    const MessageBoxParams& p = CurrentMessageBox();
    const LONG titleBottom = PaintFormText(p.title, L"Calibri", 16, 0, xOffset, kTitleTop, kTextGap, kTitleFlags);
    PaintFormText(p.text, L"Segoe UI", 12, 0, xOffset, titleBottom, kTextGap, kMessageFlags);
}

void FrmMsg::CaptionBoxClose() { CurrentMessageBox().answer = 4; }

int32_t ShowMessageBox(HWND owner) {
    if (!Hosts().ShowDialogHost(FormHost::Msg, owner)) return 0;
    return CurrentMessageBox().answer;
}

}  // namespace veltrane::app::dialogs

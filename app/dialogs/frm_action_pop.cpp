#include "app/dialogs/frm_action_pop.h"

#include "app/core/lang/mod_lang.h"
#include "app/core/shared/message_box_params.h"
#include "app/dialogs/frm_msg.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"
#include "libs/forms/font_object.h"
#include "libs/forms/twips.h"
#include "libs/win32/message_pump.h"

#include <algorithm>

namespace veltrane::app::dialogs {
namespace {

constexpr uint32_t kMessageColour = 0x80FFFF;

// The options: the label's text, what is done, to which rows, and the
// message that tells it was done.
struct OptionRow {
    const wchar_t* labelKey;
    bool remove;
    bool all;
    const wchar_t* resultKey;
};
constexpr OptionRow kOptions[FrmActionPop::kOptionCount] = {
    {L"TEXT_QUA_ALL", false, true, L"TDESC_QUA_THREATS"},
    {L"TEXT_QUA_SELECTED", false, false, L"TDESC_QUA_THREATS_SEL"},
    {L"TEXT_REMOVE_ALL", true, true, L"TDESC_REMOVED_THREATS"},
    {L"TEXT_REMOVE_SELECTED", true, false, L"TDESC_REMOVED_THREATS_SEL"},
};
constexpr const wchar_t* kLabelNames[FrmActionPop::kOptionCount] = {L"Label1", L"Label2", L"Label3", L"Label4"};

// Design places in pixels: option i at (16, 48 + 40 i), 30 x 30; its label
// at (64, 50 + 40 i), 273 x 33 at the least, and as wide as the form allows
// (the host is wider than the design, and 273 pixels cut the longer texts).
RECT OptionPlace(int i) { return {16, 48 + 40 * i, 16 + 30, 48 + 40 * i + 30}; }
RECT LabelPlace(int i, int formWidth) {
    const int width = std::max(273, formWidth - 64 - 16);
    return {64, 50 + 40 * i, 64 + width, 50 + 40 * i + 33};
}

RECT Twips(const RECT& pixels) {
    return {forms::PixelsToTwipsX(pixels.left), forms::PixelsToTwipsY(pixels.top),
            forms::PixelsToTwipsX(pixels.right - pixels.left), forms::PixelsToTwipsY(pixels.bottom - pixels.top)};
}

DialogFrameLook ActionPopFrame() {
    DialogFrameLook frame;  // the header picture and the band at H - 79
    frame.topBandDoubleClick = true;
    return frame;
}

}  // namespace

const wchar_t* ActionOutcomeKey(int option, const ThreatActions::ActionCounts& counts, bool queue,
                                const UnlistedDetections& notListed) {
    if (counts.failed > 0) return L"TDESC_ACTION_NOT_TAKEN";
    if (!counts.saved) return L"TDESC_ACTION_NOT_SAVED";
    // The queue's list is not the scan's.
    if (!queue && notListed.unnamed > 0) return L"TDESC_THREATS_NOT_RECORDED";
    if (!queue && notListed.named > 0) return L"TDESC_THREATS_NOT_LISTED";
    return option >= 0 && option < FrmActionPop::kOptionCount ? kOptions[option].resultKey : L"TDESC_ACTION_NOT_TAKEN";
}

FrmActionPop::FrmActionPop() : DialogForm(ActionPopFrame()) {}

FrmActionPop& ActionPopForm() {
    static FrmActionPop form;
    return form;
}

void FrmActionPop::DialogLoad() {
    if (binding_.actionPopDone) *binding_.actionPopDone = false;
    actionChoice_ = 0;
    const bool allOnly = binding_.actionAllOnly && *binding_.actionAllOnly;
    comkit::ComPtr<IFontDisp> labelFont = forms::MakeFont(L"Segoe UI", 14.25, false);
    for (int i = 0; i < kOptionCount; ++i) {
        forms::HostedControl* option = AddRoutedControl(L"CControls.StdCheckBox", L"ChBox", i, Twips(OptionPlace(i)),
                                                        [this](forms::ControlEventArgs& e) {
                                                            if (e.Id() == 1) ChooseOption(e.Index());
                                                        });
        if (!option) {
            KeepFrameResult(REGDB_E_CLASSNOTREG);
        } else {
            KeepFrameResult(option->Put(L"BackColor", comkit::LongValue(0xF0F0F0)));
            KeepFrameResult(option->Put(L"Value", comkit::BoolValue(i == 0)));
            // Only the options for every entry are offered when the caller says so.
            const bool offered = !(allOnly && !kOptions[i].all);
            KeepFrameResult(option->Put(L"Enabled", comkit::BoolValue(offered)));
            option->SetVisible(true);
        }
        forms::Label& label = Labels().Find(kLabelNames[i]) ? *Labels().Find(kLabelNames[i]) : Labels().Add(kLabelNames[i]);
        label.Move(LabelPlace(i, ScaleWidth()));
        label.SetFont(labelFont);
        label.SetCaption(Text(kOptions[i].labelKey));
        label.SetForeColor(allOnly && !kOptions[i].all ? kGreyText : RGB(0, 0, 0));
    }
    const wchar_t* captions[] = {L"BUTTON_TAKEACTION", L"BUTTON_CANCEL"};
    for (int i = 0; i < 2; ++i) {
        forms::HostedControl* button = AddCaptionedButton(i, Text(captions[i]), [this, i] { PressButton(i); });
        if (!button) continue;
        StyleGreenButton(*button);
        button->SetVisible(true);
    }
}

void FrmActionPop::DialogResize() {
    // Take action 8 pixels from the right edge, cancel 8 pixels left of it,
    // both 50 pixels above the bottom.
    PlaceButtonRow({0, 1});
}

void FrmActionPop::DialogUnload() {
    if (binding_.actionAllOnly) *binding_.actionAllOnly = false;
}

void FrmActionPop::ChooseOption(int index) {
    if (index < 0 || index >= kOptionCount) return;
    for (int i = 0; i < kOptionCount; ++i)
        if (forms::HostedControl* option = Option(i)) KeepFrameResult(option->Put(L"Value", comkit::BoolValue(false)));
    if (forms::HostedControl* option = Option(index)) KeepFrameResult(option->Put(L"Value", comkit::BoolValue(true)));
    actionChoice_ = static_cast<int16_t>(index);
}

void FrmActionPop::PressButton(int index) {
    if (Closing() || Acting()) return;
    if (index == 0)
        TakeAction();
    else
        CloseDialog();
}

std::wstring FrmActionPop::Text(const std::wstring& key) const {
    return binding_.text ? binding_.text(key) : Lang().GetText(key);
}

int32_t FrmActionPop::Message(const std::wstring& key) {
    const auto part = [this, &key](int32_t piece) {
        return binding_.textPart ? binding_.textPart(key, piece) : Lang().GetTextPart(key, piece);
    };
    SetMsgBoxParams(part(0), part(1), kMessageColour, Text(L"BUTTON_OK"), L"", L"");
    return binding_.showMessage ? binding_.showMessage(Window()) : ShowMessageBox(Window());
}

void FrmActionPop::TakeAction() {
    {
        // Messages run below (and per row in the action): presses meanwhile do nothing.
        const ActionRun running(*this);
        const OptionRow& option = kOptions[actionChoice_];
        const int32_t marked = binding_.selectedCount ? binding_.selectedCount() : 0;
        if (!option.all && marked < 1) {
            (void)Message(L"TDESC_SELECTED_LIST_EMPTY");  // the dialog stays for another choice
            return;
        }
        if (binding_.forceStopRefreshClean) binding_.forceStopRefreshClean();
        (void)win32::DoEvents();
        ThreatActions::ActionCounts counts;
        const bool queue = binding_.prevFrame && binding_.prevFrame() == 10;
        if (binding_.list && binding_.takeAction)
            counts = binding_.takeAction(*binding_.list, option.all, option.remove, queue);
        const UnlistedDetections notListed =
            binding_.detectionsNotListed ? binding_.detectionsNotListed() : UnlistedDetections{};
        (void)Message(ActionOutcomeKey(actionChoice_, counts, queue, notListed));
        if (binding_.actionPopDone) *binding_.actionPopDone = true;
    }
    CloseDialog();  // as the close box does: the caller reads ActionPopDone
}

}  // namespace veltrane::app::dialogs

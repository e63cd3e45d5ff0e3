// FrmActionPop: the take-action dialog. The user picks one of four options
// (quarantine all, quarantine the marked, remove all, remove the marked) for
// the detections in the main window's list; the dialog carries it out
// through the threat actions, tells the outcome and closes. Shown by the
// dimming overlay for PendingDialog 10 through its host VfxActionPop.
//
// The outcome is told as it was (ActionOutcomeKey): the option's result
// message only when every entry was dealt with and recorded, and the list
// held every detection of the scan (an empty list included); a list that
// lacks detections says whether the scan report names them.
#pragma once

#include "app/core/listview/list_view_control.h"
#include "app/core/threats/threat_actions.h"
#include "app/dialogs/dialog_form.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace veltrane::app::dialogs {

// The detections of a scan its list lacks: those the engine named as not
// written (the scan report names them), and those nothing named (the
// engine ended before it could).
struct UnlistedDetections {
    int32_t named = 0;
    int32_t unnamed = 0;
};

// What the dialog works on, given by the main window (or a test).
struct ActionPopBinding {
    ListViewControl* list = nullptr;  // LVProcesses while it shows detections
    std::function<int32_t()> selectedCount;
    std::function<int32_t()> prevFrame;  // 10: the list is the action queue
    std::function<void()> forceStopRefreshClean;
    // ModScan.TakeActionOnThreats(list, leave for later False, all, remove, from queue).
    std::function<ThreatActions::ActionCounts(ListViewControl& list, bool all, bool remove, bool queue)> takeAction;
    // Detections of the scan that are not in its list: no action of the
    // dialog reaches them. None when empty.
    std::function<UnlistedDetections()> detectionsNotListed;
    // ActionPopDone (the navigation's ActionsTaken) and ActionAllOnly.
    bool* actionPopDone = nullptr;
    bool* actionAllOnly = nullptr;
    // A text, and piece i of a message's text (the program's language by default).
    std::function<std::wstring(const std::wstring& key)> text;
    std::function<std::wstring(const std::wstring& key, int32_t piece)> textPart;
    // The message box over the dialog, after SetMsgBoxParams; the answer.
    // The program's box through its host by default.
    std::function<int32_t(HWND owner)> showMessage;
};

// The message that tells how option `option` (0 to 3) came out over a list
// of the queue (`queue`) or of a scan's results. A file still in place
// comes first ("TDESC_ACTION_NOT_TAKEN"), then rows the database refused
// ("TDESC_ACTION_NOT_SAVED"), then detections of the scan the list lacks:
// some that nothing named ("TDESC_THREATS_NOT_RECORDED", true whether or not
// others were named), or only named ones ("TDESC_THREATS_NOT_LISTED", which
// sends the user to the report); else the option's own message.
const wchar_t* ActionOutcomeKey(int option, const ThreatActions::ActionCounts& counts, bool queue,
                                const UnlistedDetections& notListed);

class FrmActionPop final : public DialogForm {
public:
    static constexpr int kOptionCount = 4;
    static constexpr COLORREF kGreyText = 0x808080;

    FrmActionPop();
    // The dialog's inputs; flags left empty keep the ones bound before.
    void Bind(ActionPopBinding binding) {
        if (!binding.actionPopDone) binding.actionPopDone = binding_.actionPopDone;
        if (!binding.actionAllOnly) binding.actionAllOnly = binding_.actionAllOnly;
        binding_ = std::move(binding);
    }
    // The two flags alone (the navigation owns them; the list's part binds the rest).
    void BindFlags(bool* actionPopDone, bool* actionAllOnly) {
        binding_.actionPopDone = actionPopDone;
        binding_.actionAllOnly = actionAllOnly;
    }

    int16_t ActionChoice() const { return actionChoice_; }
    forms::HostedControl* Option(int index) const { return Control(L"ChBox", index); }
    forms::HostedControl* Button(int index) const { return Control(L"CmdMain", index); }
    // ChBox_Click and CmdMain_Click as the controls raise them.
    void ChooseOption(int index);
    void PressButton(int index);

protected:
    const wchar_t* ClassName() const override { return L"VeltraneFrmActionPop"; }
    void DialogLoad() override;
    void DialogResize() override;
    void DialogUnload() override;

private:
    void TakeAction();
    int32_t Message(const std::wstring& key);
    std::wstring Text(const std::wstring& key) const;

    ActionPopBinding binding_;
    int16_t actionChoice_ = 0;
};

// The program's one take-action dialog, the content of VfxActionPop.
FrmActionPop& ActionPopForm();

}  // namespace veltrane::app::dialogs

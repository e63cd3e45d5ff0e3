// The program's list part of FrmMain: the list LVProcesses (MainList) and
// the settings switches (SettingsSwitches) on the window's own controls, the
// hidden FrmPops with the list's menus, the program's language, threat
// lists, program folder and shell.
#include "app/core/config/mod_config.h"
#include "app/core/lang/mod_lang.h"
#include "app/core/interproc/scan_session.h"
#include "app/core/shared/app_common_object.h"
#include "app/core/shared/message_box_params.h"
#include "app/core/shared/pending_dialog.h"
#include "app/core/shared/window_routines.h"
#include "app/core/threats/program_threats.h"
#include "app/dialogs/frm_action_pop.h"
#include "app/dialogs/frm_cg.h"
#include "app/mainwindow/frm_main.h"
#include "app/mainwindow/frm_pops.h"
#include "app/mainwindow/main_list.h"
#include "app/mainwindow/main_list_part.h"
#include "app/mainwindow/settings_switches.h"
#include "libs/comkit/bstr.h"
#include "libs/comkit/late_binding.h"

#include <optional>

namespace veltrane::app {

namespace {

// Common.RunProgram through the program's one Common object, made on first use.
void RunProgram(const std::wstring& file, const std::wstring& parameters) {
    comkit::ComPtr<_Common> common;
    if (FAILED(GetAppCommon(common))) return;  // no shell object: the location simply does not open
    comkit::Bstr name(file), arguments(parameters), verb(L"open");
    BSTR fileSlot = name.Get();
    LONG result = 0;
    (void)common->RunProgram(&fileSlot, arguments.Get(), 1, verb.Get(), 0, &result);  // the shell's answer is not shown
}

// RadSett as the switch handler reads it: the drawn switches' Value.
class RadSettArray final : public SettingSwitchArray {
public:
    explicit RadSettArray(FrmMain& form) : form_(form) {}
    bool Value(int index) const override {
        forms::HostedControl* control = form_.Ctl(L"RadSett", index);
        comkit::Variant value;
        if (!control || FAILED(control->Get(L"Value", &value))) return false;
        return value.get().vt == VT_BOOL && value.get().boolVal != VARIANT_FALSE;
    }
    void SetValue(int index, bool on) override {
        if (forms::HostedControl* control = form_.Ctl(L"RadSett", index))
            (void)control->Put(L"Value", comkit::BoolValue(on));  // a switch that is gone keeps nothing to show
    }

private:
    FrmMain& form_;
};

class ProgramListPart final : public MainListPart, public MainListForm {
public:
    ProgramListPart(FrmMain& form, ListTextLookup text) : form_(form), text_(std::move(text)) {}
    ~ProgramListPart() override { DetachListHelper(); }

    void InitFormControls() override {
        // The link buttons are blue, the two tab-page buttons black.
        for (int index = 0; index <= 6; ++index) SetForeColor(L"BtnOptional", index, RGB(0, 0, 255));
        for (int index : {6, 7}) SetForeColor(L"CmdMain", index, RGB(0, 0, 0));
        if (forms::Label* subtitle = form_.Lab(L"LabSubT")) subtitle->SetCaption(text_(L"TEXT_SUB_TITLE"));
        (void)pops_.LoadHidden(text_);  // without it the list pops no menu
        MainListServices services;
        services.text = text_;
        services.threats = &ProgramThreatActions();
        services.programFolder = Config().programFolder();
        services.runProgram = &RunProgram;
        services.commands.textPart = [](const std::wstring& key, int32_t piece) { return Lang().GetTextPart(key, piece); };
        services.commands.shellOpen = [](const std::wstring& address) { (void)app::ShellOpen(address); };  // the browser's answer is not shown
        services.commands.showMessage = [this](const MessageBoxParams& message) {
            SetMsgBoxParams(message.title, message.text, message.color, message.button1, message.button2,
                            message.button3);
            PendingDialog() = kDialogMessageBox;
            (void)dialogs::ShowDialogOverlay(form_.Window());  // no overlay: the answer stays 0, nothing is done
            return CurrentMessageBox().answer;
        };
        list_.emplace(MainListControls{form_.LVProcesses().Window(), form_.ListModel(), form_.TimerClean(),
                                       form_.TimerRefresh(), form_.selectedCount},
                      *this, pops_, std::move(services));
        (void)list_->InitListControls();  // a list without its companion still lists, without icons
        BindActionPop();
        switches_.emplace(Config().settings(), &WriteSetting, [this] { list_->ReloadReportList(); });
    }
    void DetachListHelper() override {
        if (list_) list_->DetachListHelper();
        if (pops_.Loaded()) (void)pops_.Unload();  // a hidden form with no QueryUnload handler always goes
    }

    void LanguageChanged() override { pops_.CaptionAgain(); }

    void StartRefreshClean() override { if (list_) list_->StartRefreshClean(); }
    void ForceStopRefreshClean() override { if (list_) list_->ForceStopRefreshClean(); }
    void TimerCleanTick() override { if (list_) list_->TimerCleanTick(); }
    void TimerRefreshTick() override { if (list_) list_->TimerRefreshTick(); }

    void LoadListIcons(int32_t mode) override { if (list_) (void)list_->LoadListIcons(mode); }
    void SetListColumns(int32_t mode) override { if (list_) list_->SetListColumns(mode); }
    void SetColumnWidths(int32_t mode) override { if (list_) list_->SetColumnWidths(mode); }
    void RefreshProcList() override { if (list_) list_->RefreshProcList(); }

    void ListMouseDown(const forms::MouseArgs& args) override { if (list_) list_->MouseDown(args.button); }
    void ListItemClick(int32_t item) override { if (list_) list_->ItemClick(item); }
    void ListMouseUp(const forms::MouseArgs& args) override { if (list_) list_->MouseUp(args.button); }
    void ListDblClick() override { if (list_) list_->DblClick(); }

    void RadSettClick(int32_t index, bool) override {
        if (!switches_) return;
        RadSettArray switches(form_);
        if (form_.pages.activeFrame == screen::kMain) {
            // The click stores the page's every switch, and the others show
            // the settings of the page's last paint: one switched outside
            // since (the quick settings panel) would be stored back. A paint
            // shows the stored settings; the clicked switch keeps the state
            // the click gave it.
            const bool clicked = switches.Value(index);
            form_.ObjectPaintEx(0);
            switches.SetValue(index, clicked);
        }
        // A failed registry write is not shown: the next click writes the page again.
        (void)switches_->RadSettClick(index, form_.pages.activeFrame, form_.pages.activeSubFrame, switches);
    }

    // MainListForm.
    Page CurrentPage() const override {
        return {form_.pages.activeFrame, form_.pages.activeSubFrame, form_.pages.prevFrame};
    }
    void SetFormEnabled(bool enabled) override { form_.SetEnabled(enabled); }
    void SetHourglass(bool busy) override { form_.SetMousePointer(busy ? IDC_WAIT : nullptr); }
    void SetProcessCountCaption(const std::wstring& caption) override {
        if (forms::Label* label = form_.Lab(L"LabProcessCount")) label->SetCaption(caption);
    }
    void SetReportText(const std::wstring& text) override { form_.TxtProcesses().SetText(text); }
    HWND ReportTextWindow() const override { return form_.TxtProcesses().Window(); }
    void RepaintPage() override { form_.ObjectPaintEx(0); }

private:
    // The take-action dialog works on this list (its flags are the navigation's).
    void BindActionPop() {
        dialogs::ActionPopBinding binding;
        binding.list = &form_.ListModel();
        binding.selectedCount = [this] { return form_.selectedCount; };
        binding.prevFrame = [this] { return form_.pages.prevFrame; };
        binding.forceStopRefreshClean = [this] { if (list_) list_->ForceStopRefreshClean(); };
        binding.takeAction = [](ListViewControl& list, bool all, bool remove, bool queue) {
            return ProgramThreatActions().TakeActionOnThreats(list, false, all, remove, queue);
        };
        binding.detectionsNotListed = [] {
            const ScanParams& scan = CurrentScan().params;
            return dialogs::UnlistedDetections{scan.DetectionsNotStored, DetectionsNotNamed(scan)};
        };
        dialogs::ActionPopForm().Bind(std::move(binding));
    }
    void SetForeColor(const wchar_t* name, int index, COLORREF colour) {
        if (forms::HostedControl* button = form_.Ctl(name, index))
            (void)button->Put(L"ForeColor", comkit::LongValue(static_cast<LONG>(colour)));  // a button refusing keeps its own
    }

    FrmMain& form_;
    ListTextLookup text_;
    FrmPops pops_;
    std::optional<MainList> list_;
    std::optional<SettingsSwitches> switches_;
};

}  // namespace

std::unique_ptr<MainListPart> MakeMainListPart(FrmMain& form, ListTextLookup text) {
    if (!text) text = [](const std::wstring& key) { return Lang().GetText(key); };
    return std::make_unique<ProgramListPart>(form, std::move(text));
}

}  // namespace veltrane::app

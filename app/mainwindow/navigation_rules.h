// The main window's navigation: the click handlers of CmdMain, OptBtnSet,
// TabEx, BtnOptional and ChBox and the folder browse, as tables keyed by
// (screen, button) and (sub-screen, button). A row names what the click does
// and where the page goes next; a click that no row names re-enters the page
// (the slide replays), except on the full-window notices 11 to 15, which
// take no clicks at all.
//
// The rules are portable: everything they touch outside the page model goes
// through NavigationHost, which the window binds to its controls, dialogs,
// settings and the scan core, and the tests to a recording fake.
#pragma once

#include "app/mainwindow/page_state.h"
#include "suite/config/settings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace veltrane::app {

// Dialog ids as the navigation opens them (the program's PendingDialog values).
namespace dialog {
inline constexpr int32_t kMessageBox = 0, kPrioExec = 1, kAdvScan = 2, kLang = 3, kAbout = 5, kActionPop = 10,
                         kIntro = 15;
}

// The answer of a dialog closed with its caption box (or one not built).
inline constexpr int32_t kAnswerClosed = 4;

// The toggle buttons' colours: orange while the function is on (the button
// offers to turn it off), green while it is off.
inline constexpr uint32_t kToggleOnColour = 0x0080FF, kToggleOffColour = 0x1CA323;
// Accent colour of the navigation's message boxes.
inline constexpr uint32_t kQuestionColour = 0x80FFFF;

// A button of one of the arrays the handlers set.
struct ButtonRef {
    const wchar_t* array;  // L"CmdMain" or L"BtnOptional"
    int index;
};

// A control's place in pixels of its container.
struct ControlBox {
    int left = 0, top = 0, width = 0, height = 0;
};

// What a handler changes on a button; unset members stay as they are.
struct ButtonLook {
    std::optional<uint32_t> backColor;
    std::optional<std::wstring> caption;
    std::optional<int32_t> captionAlign;
    bool autoSize = false;
    std::optional<int> left, top;  // pixels of the button's container
};

// Everything the handlers do outside the page model.
class NavigationHost {
public:
    virtual PageState& Pages() = 0;
    virtual Settings& Cfg() = 0;
    virtual std::wstring Text(const std::wstring& key) = 0;
    virtual void PlaySound(const std::wstring& name) = 0;
    // The standard slide onto ActiveFrame (SetMoveEffectParams 1, 2, 24, False; StartEffect).
    virtual void StartSlide() = 0;
    // A DWORD under the settings key; false when the write failed.
    virtual bool WriteSetting(const wchar_t* name, int32_t value) = 0;
    // ObjectPaintEx(0) and a refresh of the form.
    virtual void Repaint() = 0;

    // The dialog port: the answer is cleared, PendingDialog set, the overlay
    // shown modally; the result is MsgAnswer once the overlay has gone.
    virtual int32_t ShowDialog(int32_t dialogId) = 0;
    // A message box of a language key (title piece 0, text piece 1) with up
    // to three buttons given by keys (empty: hidden); its answer.
    virtual int32_t ShowMessage(const std::wstring& key, uint32_t colour, const std::wstring& button1,
                                const std::wstring& button2 = {}, const std::wstring& button3 = {}) = 0;
    virtual bool ActionsTaken() = 0;
    virtual void SetActionAllOnly(bool allOnly) = 0;
    virtual void SetLocListMode(bool prioritized) = 0;

    virtual bool HasLastUpdate() = 0;
    // The scan presets (kind 0 selected drives, 1 one path, 2 essential locations).
    virtual void ResetScanParams() = 0;
    virtual void SetupQuickScan(int32_t kind, const std::wstring& path) = 0;
    virtual void SetupFullScan(int32_t kind, const std::wstring& path) = 0;
    virtual void SetupAdvancedScan(const std::wstring& path) = 0;
    // The program's one custom scan location (the scope page's folder, the
    // custom scan dialog's choice).
    virtual const std::wstring& ScanLocation() = 0;
    virtual void SetScanLocation(std::wstring location) = 0;
    // Scan control of the scanning screen (the scan monitor's steps).
    virtual int32_t ScanState() = 0;
    virtual void StopScan() = 0;
    virtual void PauseScan() = 0;
    virtual void ResumeScan() = 0;
    virtual int32_t ThreatsDetected() = 0;

    // The detection list: LoadListIcons 2, SetListColumns 2, FillThreatList(..., 1).
    virtual void LoadResults() = 0;
    // TakeActionOnThreats(list, leaveForLater True, all True, remove False,
    // queue False): false when the database refused the move (the results
    // and their rows stay as they were).
    [[nodiscard]] virtual bool LeaveThreatsForLater() = 0;
    virtual void BuildThreatListText() = 0;  // ThreatListText := BuildThreatListText
    virtual void ClearThreatListText() = 0;
    // Reload of the action queue's list from the queue (0) or the results (1), busy meanwhile.
    virtual void ReloadThreatList(int32_t source) = 0;
    virtual void RefreshProcList() = 0;
    // The reports toggle: the last scan's report, or the list of all reports.
    virtual void ShowLastScanReport() = 0;
    virtual void FillReportList() = 0;

    virtual void CancelUpdate() = 0;  // TimSwitch off, pointer default, updater ended, bounce and rotation stopped
    virtual bool UpdateFromMain() = 0;
    virtual void LanguageReloaded() = 0;  // LoadTexts, caption box tooltips, subtitle
    virtual void OpenHelpPage(int32_t topic) = 0;
    virtual void ShellOpen(const std::wstring& address) = 0;
    virtual std::wstring WebSite() = 0;
    virtual void OpenQuarantineFolder() = 0;

    // Controls.
    virtual void SetButton(ButtonRef button, const ButtonLook& look) = 0;
    virtual std::wstring ButtonCaption(ButtonRef button) = 0;
    virtual ControlBox ButtonPlace(ButtonRef button) = 0;
    virtual bool CheckValue(int index) = 0;
    virtual void SetCheckValue(int index, bool value) = 0;
    virtual void SetLabBox(const std::wstring& caption) = 0;
    virtual bool TabActive(int index) = 0;
    virtual void SetTabActive(int index, bool active) = 0;
    virtual void ForceDrawTab(int index) = 0;
    virtual void SetCurrentTab(int16_t index) = 0;
    virtual int RadSettTop(int index) = 0;
    virtual int PicHeadScaleWidth() = 0;
    virtual ControlBox TxtProcessesPlace() = 0;
    virtual void SetSelectedCount(int32_t count) = 0;
    // Common.FolderBrowse with the window and a caption (trimmed result).
    virtual std::wstring BrowseFolder(const std::wstring& caption) = 0;
    virtual void SetScanPath(const std::wstring& path) = 0;

protected:
    ~NavigationHost() = default;
};

// Where a click leaves the page: no transition, or the transition onto a
// pair (-1 keeps that member), with the pair recorded as the previous one
// optionally replaced (the language change records the wizard's end).
struct Outcome {
    bool transition = false;
    int32_t frame = -1;
    int32_t subFrame = -1;
    std::optional<PageState> entryOverride;

    static Outcome Stay() { return {}; }
    static Outcome Reenter() { return {true, -1, -1, std::nullopt}; }
    static Outcome To(int32_t frame) { return {true, frame, -1, std::nullopt}; }
    static Outcome ToMain(int32_t subFrame) { return {true, screen::kMain, subFrame, std::nullopt}; }
};

class Navigation {
public:
    explicit Navigation(NavigationHost& host) : host_(host) {}

    void CmdMainClick(int index);
    void OptBtnSetClick(int index);
    void TabExClick(int index);
    void BtnOptionalClick(int index);
    void ChBoxClick(int index);

    NavigationHost& Host() { return host_; }

private:
    void Finish(const Outcome& outcome, const PageState& entry, bool writesLScreen);
    void BrowseScanLocation();

    NavigationHost& host_;
};

// Steps of the table rows, public for the rows' own file.
namespace nav {
Outcome ToggleWizardSetting(NavigationHost& host, int32_t Settings::*member, const wchar_t* valueName,
                            const wchar_t* onKey, const wchar_t* offKey, bool alignCaption, bool moveTo290);
Outcome ScopeGoAhead(NavigationHost& host, bool fullScan);
Outcome LeaveResults(NavigationHost& host);
Outcome LanguageChange(NavigationHost& host);
Outcome LocationListEditor(NavigationHost& host, bool prioritized);
void ReportsToggle(NavigationHost& host);
}  // namespace nav

}  // namespace veltrane::app

// The navigation's tables: one row per (screen, sub-screen, button) that
// does something; the handlers look their row up and finish with the common
// transition step.
#include "app/mainwindow/navigation_rules.h"

#include "app/dialogs/adv_scan_options.h"
#include "suite/text/list_text.h"

#include <algorithm>
#include <cwctype>
#include <iterator>

namespace veltrane::app {

namespace {

using namespace screen;
namespace sub = subscreen;

// Only the sub-screen and button columns honour this wildcard; FindRow compares the frame column
// as it stands, so each row has to name a real screen.
constexpr int kAny = -1;

using Act = Outcome (*)(NavigationHost&);

// A row matches a screen, a sub-screen of the main screen (kAny: every one)
// and a button index (kAny: every one).
struct Row {
    int32_t frame;
    int32_t subFrame;
    int button;
    Act act;
};

// The scan runs in table order and the first match wins, so a row with a wildcard hides later rows
// it overlaps. The pointer leads into a constant table and stays valid. On nullptr the callers
// differ: CmdMain and OptBtnSet re-enter the page, BtnOptional does nothing.
template <size_t N>
const Row* FindRow(const Row (&rows)[N], const PageState& pages, int button) {
    for (const Row& row : rows) {
        if (row.frame != pages.activeFrame) continue;
        // A transition made with Outcome::To leaves activeSubFrame untouched, so outside the main
        // screen it can hold a leftover value. Rows of other screens therefore use kAny here.
        if (row.subFrame != kAny && row.subFrame != pages.activeSubFrame) continue;
        if (row.button != kAny && row.button != button) continue;
        return &row;
    }
    return nullptr;
}

Outcome Help(NavigationHost& host, int32_t topic) {
    host.OpenHelpPage(topic);
    return Outcome::Stay();
}

// Stands in for the transition when a scan is asked for while HasLastUpdate is false; the page
// stays where it is.
Outcome UpdateRequired(NavigationHost& host) {
    host.ShowMessage(L"TDESC_UPDATE_REQ", kQuestionColour, L"BUTTON_OK");
    return Outcome::Stay();
}

Outcome ActionPop(NavigationHost& host) {
    (void)host.ShowDialog(dialog::kActionPop);
    // The dialog's answer is ignored. What counts is whether actions were carried out, since the
    // list on the page is then out of date.
    return host.ActionsTaken() ? Outcome::ToMain(sub::kHomeEntry) : Outcome::Stay();
}

// The page argument brings its own leading slash. With a HELP_DIRECTORY text of "en",
// "/contact-us" is opened as the site followed by "/en/contact-us".
Outcome WebPage(NavigationHost& host, const wchar_t* page) {
    host.ShellOpen(host.WebSite() + L"/" + host.Text(L"HELP_DIRECTORY") + page);
    return Outcome::Stay();
}

// CmdMain: every screen's page buttons; buttons 3 to 7 of the main screen by
// its sub-screen.
const Row kCmdMainRows[] = {
    {kWelcome, kAny, 0, [](NavigationHost&) { return Outcome::To(kSetup); }},
    {kWelcome, kAny, 1,
     [](NavigationHost& h) {
         (void)h.ShowDialog(dialog::kIntro);
         return Outcome::Stay();
     }},
    {kSetup, kAny, 0, [](NavigationHost&) { return Outcome::To(kUpdateOffer); }},
    {kUpdateOffer, kAny, 0, [](NavigationHost&) { return Outcome::To(kUpdating); }},
    {kUpdateOffer, kAny, 1, [](NavigationHost&) { return Outcome::To(kRtpStep); }},
    {kUpdating, kAny, 0,
     [](NavigationHost& h) {
         h.CancelUpdate();
         // prevFrame still names the screen that led to the update, because Finish overwrites it
         // only after this action returns. Coming from the main screen, To(kMain) keeps the
         // sub-screen, so the page left behind reopens; coming from the wizard, the cancelled
         // update counts as failed.
         return h.Pages().prevFrame != kMain ? Outcome::To(kUpdateFailed) : Outcome::To(kMain);
     }},
    {kRtpStep, kAny, 0,
     [](NavigationHost& h) {
         // The same screen serves the wizard and the home page's link. HomeLink records kMain as
         // the previous screen, which turns this button into a way back instead of the next wizard
         // step.
         return h.Pages().prevFrame == kMain ? Outcome::ToMain(sub::kHomeEntry) : Outcome::To(kPushMsgsStep);
     }},
    {kRtpStep, kAny, 1,
     [](NavigationHost& h) {
         return nav::ToggleWizardSetting(h, &Settings::CfgRTProtection, L"RTProtection", L"BUTTON_TURN_OFF_RTP",
                                         L"BUTTON_TURN_ON_RTP", true, false);
     }},
    {kPushMsgsStep, kAny, 0, [](NavigationHost&) { return Outcome::To(kImproveStep); }},
    {kPushMsgsStep, kAny, 1,
     [](NavigationHost& h) {
         return nav::ToggleWizardSetting(h, &Settings::CfgPushMsgs, L"PushMsgs", L"BUTTON_OFF_PUSHMSG",
                                         L"BUTTON_ON_PUSHMSG", false, true);
     }},
    {kImproveStep, kAny, 0, [](NavigationHost&) { return Outcome::To(kReady); }},
    {kImproveStep, kAny, 1,
     [](NavigationHost& h) {
         return nav::ToggleWizardSetting(h, &Settings::CfgHTIProgram, L"HTIProgram", L"BUTTON_OFF_IMRPOVE",
                                         L"BUTTON_ON_IMRPOVE", false, true);
     }},
    {kReady, kAny, 0,
     [](NavigationHost& h) {
         if (!h.HasLastUpdate()) return UpdateRequired(h);
         // The reset comes before the preset so that nothing of an earlier scan's parameters
         // carries over. Kind 2 needs no path, and the scan goes straight to kInitScan without the
         // kBeforeScan page.
         h.ResetScanParams();
         h.SetupQuickScan(2, std::wstring());
         return Outcome::ToMain(sub::kInitScan);
     }},
    {kReady, kAny, 1, [](NavigationHost&) { return Outcome::ToMain(sub::kHomeEntry); }},
    // The main screen's content by sub-screen.
    {kMain, sub::kHomeEntry, 3, [](NavigationHost& h) { return h.HasLastUpdate() ? Outcome::ToMain(sub::kScanType) : UpdateRequired(h); }},
    {kMain, sub::kHome, 3, [](NavigationHost& h) { return h.HasLastUpdate() ? Outcome::ToMain(sub::kScanType) : UpdateRequired(h); }},
    {kMain, sub::kScanType, 3, [](NavigationHost&) { return Outcome::ToMain(sub::kHome); }},
    {kMain, sub::kQuickScanScope, 3, [](NavigationHost& h) { return nav::ScopeGoAhead(h, false); }},
    {kMain, sub::kFullScanScope, 3, [](NavigationHost& h) { return nav::ScopeGoAhead(h, true); }},
    {kMain, sub::kBeforeScan, 3, [](NavigationHost&) { return Outcome::ToMain(sub::kInitScan); }},
    {kMain, sub::kAppSettings, 3, [](NavigationHost&) { return Outcome::ToMain(sub::kSettingsMenu); }},
    {kMain, sub::kScanSettings, 3, [](NavigationHost&) { return Outcome::ToMain(sub::kSettingsMenu); }},
    {kMain, sub::kUpdateSettings, 3, [](NavigationHost&) { return Outcome::ToMain(sub::kSettingsMenu); }},
    {kMain, sub::kParentalControl, 3, [](NavigationHost&) { return Outcome::ToMain(sub::kExtrasMenu); }},
    {kMain, sub::kAdBlocker, 3, [](NavigationHost&) { return Outcome::ToMain(sub::kExtrasMenu); }},
    {kMain, sub::kQuickScanScope, 4, [](NavigationHost&) { return Outcome::ToMain(sub::kScanType); }},
    {kMain, sub::kFullScanScope, 4, [](NavigationHost&) { return Outcome::ToMain(sub::kScanType); }},
    {kMain, sub::kBeforeScan, 4, [](NavigationHost&) { return Outcome::ToMain(sub::kScanType); }},
    {kMain, sub::kQuickScanScope, 5, [](NavigationHost&) { return Outcome::ToMain(sub::kHome); }},
    {kMain, sub::kFullScanScope, 5, [](NavigationHost&) { return Outcome::ToMain(sub::kHome); }},
    {kMain, sub::kBeforeScan, 5, [](NavigationHost&) { return Outcome::ToMain(sub::kHome); }},
    {kMain, sub::kAppSettings, 6, [](NavigationHost& h) { return nav::LanguageChange(h); }},
    {kMain, sub::kScanSettings, 6, [](NavigationHost& h) { return nav::LocationListEditor(h, true); }},
    {kMain, sub::kScanSettings, 7, [](NavigationHost& h) { return nav::LocationListEditor(h, false); }},
    // Scan control: the page stays; the monitor moves on when the engine ends.
    {kScanning, kAny, 0,
     [](NavigationHost& h) {
         h.StopScan();
         return Outcome::Stay();
     }},
    {kScanning, kAny, 1,
     [](NavigationHost& h) {
         // State 1 is the only one that pauses; any other state makes the same button resume.
         if (h.ScanState() == 1)
             h.PauseScan();
         else
             h.ResumeScan();
         return Outcome::Stay();
     }},
    {kScanFailed, kAny, 0, [](NavigationHost&) { return Outcome::ToMain(sub::kHomeEntry); }},
    {kUpdateSkipped, kAny, 0, [](NavigationHost&) { return Outcome::To(kRtpStep); }},
    {kScanDone, kAny, 0, [](NavigationHost& h) { return nav::LeaveResults(h); }},
    {kScanDone, kAny, 1,
     [](NavigationHost& h) {
         if (h.ThreatsDetected() <= 0) {
             // Without this the text of an earlier BuildThreatListText call would remain in place
             // for a scan that found nothing.
             h.ClearThreatListText();
             return Outcome::To(kRawData);
         }
         // With both automatic settings off the detections still await a decision, so the click
         // leads to the action queue. If either is on, the list is loaded, its text built and the
         // raw data shown.
         if (h.Cfg().CfgScanAutoClean == 0 && h.Cfg().CfgScanQuarantine == 0) return Outcome::To(kActionQueue);
         h.LoadResults();
         h.BuildThreatListText();
         return Outcome::To(kRawData);
     }},
    {kScanDone, kAny, 2,
     [](NavigationHost& h) {
         // The take-action dialog opens only when there is something left to decide: at least one
         // threat, and neither automatic setting on. Otherwise the click has no effect.
         if (h.ThreatsDetected() < 1 || h.Cfg().CfgScanAutoClean != 0 || h.Cfg().CfgScanQuarantine != 0)
             return Outcome::Stay();
         // The flag is shared state that the dialog reads, so it is set before the dialog opens
         // and cleared right after. Left on, it would also restrict the dialog opened later from
         // the action queue.
         h.SetActionAllOnly(true);
         h.LoadResults();
         (void)h.ShowDialog(dialog::kActionPop);
         h.SetActionAllOnly(false);
         return h.ActionsTaken() ? Outcome::ToMain(sub::kHomeEntry) : Outcome::Stay();
     }},
    {kUpdateFailed, kAny, 0, [](NavigationHost&) { return Outcome::To(kUpdating); }},
    {kUpdateFailed, kAny, 1,
     [](NavigationHost& h) { return h.UpdateFromMain() ? Outcome::To(kMain) : Outcome::To(kRtpStep); }},
    {kActionQueue, kAny, 0,
     [](NavigationHost& h) {
         // The queue is reached from the results, from the raw data or from the home page. The
         // first two lead back to the results; otherwise To(kMain) reopens the main screen on the
         // sub-screen it still holds.
         const int32_t prev = h.Pages().prevFrame;
         return prev == kScanDone || prev == kRawData ? Outcome::To(kScanDone) : Outcome::To(kMain);
     }},
    {kActionQueue, kAny, 1,
     [](NavigationHost& h) {
         if (h.Pages().prevFrame == kMain) return Outcome::Reenter();
         h.BuildThreatListText();
         return Outcome::To(kRawData);
     }},
    {kActionQueue, kAny, 2,
     [](NavigationHost& h) {
         h.OpenQuarantineFolder();
         return Outcome::Stay();
     }},
    {kActionQueue, kAny, 8, [](NavigationHost& h) { return ActionPop(h); }},
    {kProcesses, kAny, 0, [](NavigationHost&) { return Outcome::ToMain(sub::kExtrasMenu); }},
    {kRawData, kAny, 0, [](NavigationHost&) { return Outcome::To(kScanDone); }},
    {kRawData, kAny, 1, [](NavigationHost&) { return Outcome::To(kActionQueue); }},
    {kReports, kAny, 0,
     [](NavigationHost& h) {
         // Both the settings menu and the home page lead here, so the previous pair decides the
         // way back. Only the exact pair of main screen and settings menu returns to that menu.
         const PageState& p = h.Pages();
         return p.prevFrame == kMain && p.prevSubFrame == sub::kSettingsMenu ? Outcome::ToMain(sub::kSettingsMenu)
                                                                             : Outcome::ToMain(sub::kHomeEntry);
     }},
};

// OptBtnSet: the menu and choice buttons of the tab area.
const Row kOptBtnSetRows[] = {
    {kMain, sub::kScanType, 0, [](NavigationHost&) { return Outcome::ToMain(sub::kQuickScanScope); }},
    {kMain, sub::kScanType, 1, [](NavigationHost&) { return Outcome::ToMain(sub::kFullScanScope); }},
    {kMain, sub::kScanType, 2,
     [](NavigationHost& h) {
         // Answer 1 prepares the scan from the location the dialog left in ScanLocation, and 3
         // goes home. Any other answer, including kAnswerClosed, changes nothing, so the
         // parameters are reset only once a scan is really chosen.
         const int32_t answer = h.ShowDialog(dialog::kAdvScan);
         if (answer == 1) {
             h.ResetScanParams();
             h.SetupAdvancedScan(h.ScanLocation());
             return Outcome::ToMain(sub::kBeforeScan);
         }
         return answer == 3 ? Outcome::ToMain(sub::kHome) : Outcome::Stay();
     }},
    {kMain, sub::kSettingsMenu, 0, [](NavigationHost&) { return Outcome::ToMain(sub::kAppSettings); }},
    {kMain, sub::kSettingsMenu, 1, [](NavigationHost&) { return Outcome::ToMain(sub::kScanSettings); }},
    {kMain, sub::kSettingsMenu, 2, [](NavigationHost&) { return Outcome::ToMain(sub::kUpdateSettings); }},
    {kMain, sub::kSettingsMenu, 3, [](NavigationHost&) { return Outcome::To(kReports); }},
    {kMain, sub::kExtrasMenu, 0, [](NavigationHost&) { return Outcome::To(kProcesses); }},
    {kMain, sub::kExtrasMenu, 1, [](NavigationHost&) { return Outcome::ToMain(sub::kParentalControl); }},
    {kMain, sub::kExtrasMenu, 2, [](NavigationHost&) { return Outcome::ToMain(sub::kAdBlocker); }},
    {kMain, sub::kMoreMenu, 0, [](NavigationHost& h) { return WebPage(h, L"/ask-to-analyze"); }},
    {kMain, sub::kMoreMenu, 1,
     [](NavigationHost& h) {
         (void)h.ShowDialog(dialog::kAbout);
         return Outcome::Stay();
     }},
    {kMain, sub::kMoreMenu, 2, [](NavigationHost& h) { return WebPage(h, L"/contact-us"); }},
};

// The home page's links: the pair at the click is the way back; indices
// other than 3 to 6 replay the page.
Outcome HomeLink(NavigationHost& h, int index) {
    // This is a reference to the live page state, and the function does the work of Finish itself:
    // it records the previous pair, sets the target and starts the slide. activeSubFrame is left
    // alone, so a later To(kMain) finds the same home page again.
    PageState& p = h.Pages();
    p.prevFrame = kMain;
    p.prevSubFrame = p.activeSubFrame;
    static constexpr int32_t kTargets[] = {kUpdating, kRtpStep, kReports, kActionQueue};
    // The offset of 3 maps buttons to targets: index 5 reads kTargets[2], which is kReports. The
    // range test also keeps the array access within its four entries.
    if (index >= 3 && index <= 6) p.activeFrame = kTargets[index - 3];
    h.StartSlide();
    // The slide is already running, so the result must not ask for a transition that would start a
    // second one.
    return Outcome::Stay();
}

// BtnOptional: help links and the list screens' secondary buttons; the
// home page's links are HomeLink. Clicks no row names do nothing.
const Row kBtnOptionalRows[] = {
    {kWelcome, kAny, 0, [](NavigationHost& h) { return Help(h, 2); }},
    {kSetup, kAny, 0, [](NavigationHost& h) { return Help(h, 3); }},
    {kUpdateOffer, kAny, 0, [](NavigationHost& h) { return Help(h, 6); }},
    {kUpdating, kAny, 0, [](NavigationHost& h) { return Help(h, 12); }},
    // The update failed screen's learn-more: the topic of the update it failed.
    {kUpdateFailed, kAny, 0, [](NavigationHost& h) { return Help(h, 12); }},
    {kRtpStep, kAny, 0, [](NavigationHost& h) { return Help(h, 7); }},
    {kPushMsgsStep, kAny, 0, [](NavigationHost& h) { return Help(h, 8); }},
    {kImproveStep, kAny, 0, [](NavigationHost& h) { return Help(h, 9); }},
    {kScanDone, kAny, 0, [](NavigationHost& h) { return Help(h, 11); }},
    {kMain, sub::kScanType, 3, [](NavigationHost& h) { return Help(h, 10); }},
    {kActionQueue, kAny, 0,
     [](NavigationHost& h) {
         // The count is cleared along with the reload, since a selection made in the old rows no
         // longer applies to the new ones.
         h.SetSelectedCount(0);
         // The source follows the way in: from the main screen the list shows the stored queue
         // (0), from the results or raw data it shows the current scan's results (1).
         h.ReloadThreatList(h.Pages().prevFrame != kMain ? 1 : 0);
         return Outcome::Stay();
     }},
    {kReports, kAny, 0,
     [](NavigationHost& h) {
         nav::ReportsToggle(h);
         return Outcome::Stay();
     }},
    {kProcesses, kAny, 0,
     [](NavigationHost& h) {
         h.RefreshProcList();
         return Outcome::Stay();
     }},
};

// The range test depends on these screen constants staying consecutive. The unqualified names are
// those of the screen namespace; the sub-screens of the same name are written with sub:: in this
// file.
constexpr bool InertScreen(int32_t frame) { return frame >= kQuickScanScope && frame <= kInitScan; }

}  // namespace

namespace nav {

// The pointer to member lets one function serve three wizard settings. It flips the value in
// memory, stores it under valueName and restyles the page's second button for the new state. The
// stored value is always 0 or 1. A failed write is ignored, so the new state then holds only in
// memory.
Outcome ToggleWizardSetting(NavigationHost& host, int32_t Settings::*member, const wchar_t* valueName,
                            const wchar_t* onKey, const wchar_t* offKey, bool alignCaption, bool moveTo290) {
    int32_t& setting = host.Cfg().*member;
    setting = SwitchOn(setting) ? 0 : 1;
    (void)host.WriteSetting(valueName, setting);
    // Read again after the flip, so the look describes the new state while the caption offers the
    // opposite. A setting just switched on gets the orange colour and the onKey text, which offers
    // to turn it off.
    const bool on = SwitchOn(setting);
    ButtonLook look;
    look.backColor = on ? kToggleOnColour : kToggleOffColour;
    look.caption = host.Text(on ? onKey : offKey);
    if (alignCaption) look.captionAlign = 1;
    look.autoSize = true;
    if (moveTo290) look.left = 290;
    host.SetButton({L"CmdMain", 1}, look);
    // Stay starts no slide, so the changed button has to be painted here.
    host.Repaint();
    return Outcome::Stay();
}

// The scope page's go-ahead: the preset of the first ticked check box.
Outcome ScopeGoAhead(NavigationHost& host, bool fullScan) {
    // If no box is ticked, none of the branches below runs and the next page is reached with just
    // these reset parameters.
    host.ResetScanParams();
    const auto setup = [&](int32_t kind, const std::wstring& path) {
        if (fullScan)
            host.SetupFullScan(kind, path);
        else
            host.SetupQuickScan(kind, path);
    };
    // Box numbers and preset kinds differ: box 0 is kind 2 (essential locations), box 1 is kind 0
    // (selected drives) and box 2 is kind 1 (one path). Only kind 1 takes a path. The first ticked
    // box wins.
    if (host.CheckValue(0))
        setup(2, std::wstring());
    else if (host.CheckValue(1))
        setup(0, std::wstring());
    else if (host.CheckValue(2))
        setup(1, host.ScanLocation());
    return Outcome::ToMain(subscreen::kBeforeScan);
}

Outcome LeaveResults(NavigationHost& host) {
    const Settings& cfg = host.Cfg();
    // Settled means there is nothing left for the user to decide. Three threats with both settings
    // at 0 are unsettled and bring up the question; no threats, or either setting on, skip it.
    const bool settled = host.ThreatsDetected() <= 0 || cfg.CfgScanAutoClean != 0 || cfg.CfgScanQuarantine != 0;
    if (!settled) {
        // Only answer 1, the first button, goes on. No and a closed box both keep the results
        // open, and nothing has been loaded or moved by then.
        if (host.ShowMessage(L"TDESC_SKIP_THREATS2", kQuestionColour, L"BUTTON_YES", L"BUTTON_NO") != 1)
            return Outcome::Stay();
    }
    // The list has to be filled first, because leaving the threats for later works on its entries.
    // This step runs for settled results too.
    host.LoadResults();
    if (!host.LeaveThreatsForLater()) {
        // Nothing moved: the results stay open, to be left or acted on again.
        (void)host.ShowMessage(L"TDESC_RESULTS_NOT_SAVED", kQuestionColour, L"BUTTON_OK");
        return Outcome::Stay();
    }
    // The notice comes only after the move has succeeded, and only to a user who was asked the
    // question above.
    if (!settled) (void)host.ShowMessage(L"TDESC_SKIP_THREATS", kQuestionColour, L"BUTTON_OK");
    return Outcome::ToMain(subscreen::kHomeEntry);
}

Outcome LanguageChange(NavigationHost& host) {
    const int32_t before = host.Cfg().CfgLanguage;
    (void)host.ShowDialog(dialog::kLang);
    // The setting is compared before and after rather than the dialog's answer, so choosing the
    // current language again reloads nothing.
    if (host.Cfg().CfgLanguage == before) return Outcome::Stay();
    host.LanguageReloaded();
    Outcome outcome = Outcome::ToMain(subscreen::kAppSettings);
    // Finish records this pair as the previous one instead of the settings page. As kReady is not
    // the main screen, LScreen is written as well, which an ordinary click within the main screen
    // does not do.
    outcome.entryOverride = PageState{screen::kReady, 0, 0, 0};
    return outcome;
}

Outcome LocationListEditor(NavigationHost& host, bool prioritized) {
    // The one dialog edits both lists, so the mode has to be set before it opens.
    host.SetLocListMode(prioritized);
    (void)host.ShowDialog(dialog::kPrioExec);
    // Read after the dialog has closed, so that the caption counts the edited list.
    const int32_t count = prioritized ? host.Cfg().PrioLocList.count : host.Cfg().ExclLocList.count;
    const ButtonRef button{L"CmdMain", prioritized ? 6 : 7};
    ButtonLook look;
    // The caption is set in a first SetButton call because autoSize changes the width, and the
    // placement below needs the new width from ButtonPlace.
    look.caption = LocationCountCaption(host.Text(L"BUTTON_LOCATIONS"), host.Text(L"BUTTON_NO_LOCATIONS"), count);
    look.autoSize = true;
    host.SetButton(button, look);
    ButtonLook place;
    // Aligns the button to the right with a margin of 16 pixels: a head 800 wide and a button 150
    // wide give a left of 634.
    place.left = host.PicHeadScaleWidth() - host.ButtonPlace(button).width - 16;
    place.top = host.RadSettTop(prioritized ? 0 : 1);
    host.SetButton(button, place);
    return Outcome::Stay();
}

void ReportsToggle(NavigationHost& host) {
    const ButtonRef button{L"BtnOptional", 0};
    const std::wstring loadReports = host.Text(L"BUTTON_LOAD_REPORTS");
    ButtonLook look;
    look.autoSize = true;
    // The caption itself is the toggle's state and names the view the next click brings. It is
    // compared with the text in the current language, and any caption other than the load-reports
    // one leads to the last scan's report.
    if (host.ButtonCaption(button) != loadReports) {
        look.caption = loadReports;
        host.SetButton(button, look);
        host.ShowLastScanReport();
    } else {
        look.caption = host.Text(L"BUTTON_LAST_SCAN");
        host.SetButton(button, look);
        host.FillReportList();
    }
    const ControlBox text = host.TxtProcessesPlace();
    const ControlBox own = host.ButtonPlace(button);
    ButtonLook place;
    // The new caption may have changed the size, so the button is placed again: right edges in
    // line, 4 pixels above the text box. A box at left 20, top 120, width 700 and a button of 180
    // by 32 give left 540 and top 84.
    place.left = text.left + text.width - own.width;
    place.top = text.top - own.height - 4;
    host.SetButton(button, place);
}

}  // namespace nav

// The common end of a click. entry is the page state at the time of the click, and it becomes the
// previous pair unless the outcome replaces it. A Stay outcome returns before anything is touched.
void Navigation::Finish(const Outcome& outcome, const PageState& entry, bool writesLScreen) {
    if (!outcome.transition) return;
    PageState& pages = host_.Pages();
    // Negative members mean keep, so To changes only the screen and Reenter changes neither value.
    if (outcome.frame >= 0) pages.activeFrame = outcome.frame;
    if (outcome.subFrame >= 0) pages.activeSubFrame = outcome.subFrame;
    const PageState recorded = outcome.entryOverride.value_or(entry);
    pages.prevFrame = recorded.activeFrame;
    pages.prevSubFrame = recorded.activeSubFrame;
    // Stores the screen being entered, not the one left: going from kSetup to kUpdateOffer writes
    // kUpdateOffer. Clicks that start on the main screen write nothing, and a failed write does
    // not hold up the slide.
    if (writesLScreen && recorded.activeFrame != screen::kMain) (void)host_.WriteSetting(L"LScreen", pages.activeFrame);
    // The slide moves onto the active frame, so it starts only after the page pair is complete.
    host_.StartSlide();
}

void Navigation::CmdMainClick(int index) {
    // A copy, not a reference: Finish changes the live state before it records the pair that was
    // left.
    const PageState entry = host_.Pages();
    // Tested before the sound, so a click on a notice is silent too.
    if (InertScreen(entry.activeFrame)) return;
    host_.PlaySound(L"__btnclick.wav");
    const Row* row = FindRow(kCmdMainRows, entry, index);
    Finish(row ? row->act(host_) : Outcome::Reenter(), entry, true);
}

void Navigation::OptBtnSetClick(int index) {
    const PageState entry = host_.Pages();
    host_.PlaySound(L"__btnclick.wav");
    const Row* row = FindRow(kOptBtnSetRows, entry, index);
    Finish(row ? row->act(host_) : Outcome::Reenter(), entry, false);
}

void Navigation::TabExClick(int index) {
    // A click on the tab already active is dropped, so its page does not slide again. The range
    // test also protects the kTabPages lookup below.
    if (index < 0 || index > 3 || host_.TabActive(index)) return;
    // Clearing all four first guarantees that exactly one tab is active afterwards.
    for (int tab = 0; tab <= 3; ++tab) host_.SetTabActive(tab, false);
    host_.SetTabActive(index, true);
    host_.SetCurrentTab(static_cast<int16_t>(index));
    for (int tab = 0; tab <= 3; ++tab) host_.ForceDrawTab(tab);
    // The chosen tab is drawn once more so that its painting comes after that of its neighbours.
    host_.ForceDrawTab(index);
    static constexpr int32_t kTabPages[] = {subscreen::kHome, subscreen::kSettingsMenu, subscreen::kExtrasMenu,
                                            subscreen::kMoreMenu};
    const PageState entry = host_.Pages();
    Finish(Outcome::ToMain(kTabPages[index]), entry, false);
}

void Navigation::BtnOptionalClick(int index) {
    const PageState entry = host_.Pages();
    // The two home pages are handled before the table, because HomeLink records the previous pair
    // and starts the slide itself. Passing its result to Finish would add nothing.
    if (entry.activeFrame == screen::kMain &&
        (entry.activeSubFrame == subscreen::kHomeEntry || entry.activeSubFrame == subscreen::kHome)) {
        (void)HomeLink(host_, index);
        return;
    }
    if (const Row* row = FindRow(kBtnOptionalRows, entry, index)) Finish(row->act(host_), entry, false);
}

void Navigation::ChBoxClick(int index) {
    if (index < 0 || index > 2) return;
    // Ticking any box drops the earlier folder, so the third box always starts a new browse and a
    // cancelled browse leaves the location empty.
    host_.SetScanLocation(std::wstring());
    // The boxes act as a group of options: all are cleared, then the clicked one is set, so a
    // second click cannot untick it.
    for (int box = 0; box <= 2; ++box) host_.SetCheckValue(box, false);
    host_.SetCheckValue(index, true);
    const PageState& pages = host_.Pages();
    if (pages.activeFrame != screen::kMain ||
        (pages.activeSubFrame != subscreen::kQuickScanScope && pages.activeSubFrame != subscreen::kFullScanScope))
        return;
    if (index != 2) {
        host_.SetLabBox(std::wstring());
        return;
    }
    // Only a browse that chose no folder falls back to the essential
    // locations; the entire computer stays chosen when its box is ticked.
    BrowseScanLocation();
    const std::wstring& location = host_.ScanLocation();
    // The shortest location accepted is a drive root such as "C:\", which has three characters. A
    // cancelled browse leaves an empty string, and the choice falls back to box 0.
    if (location.size() < 3) {
        host_.SetCheckValue(2, false);
        host_.SetCheckValue(0, true);
    } else {
        // Only the label gets the shortened form; the full path stays in ScanLocation for the scan
        // setup.
        host_.SetLabBox(ShortenPath(location));
    }
}

void Navigation::BrowseScanLocation() {
    // The one browse loop, shared with the custom scan dialog.
    const auto chosen = dialogs::BrowseForLocation(
        [this] { return host_.BrowseFolder(host_.Text(L"TEXT_BROWSE_SCAN_LOC")); },
        [this] {
            return host_.ShowMessage(L"TDESC_SELECTED_LOC_INVALID", kQuestionColour, L"BUTTON_YES", L"BUTTON_NO") == 1;
        });
    // Without a choice the location keeps the empty value ChBoxClick gave it, which is what
    // triggers the fallback there.
    if (!chosen) return;
    host_.SetScanLocation(*chosen);
    host_.SetScanPath(*chosen);
}

}  // namespace veltrane::app

/*
 * Binds text, sound and help routines of other modules to the running program by supplying stored
 * configuration rows, settings, the current time and language texts. Two results outlive the call
 * that makes them: the status level and the elapsed scan text, which the windows read back through
 * StatusLevel and ScanElapsedText.
 */
#include "app/core/shared/mod_shared.h"

#include "app/core/config/mod_config.h"
#include "app/core/lang/mod_lang.h"
#include "app/core/shared/age_text.h"
#include "app/core/shared/app_sound.h"
#include "app/core/shared/child_runners.h"
#include "suite/text/date_value.h"
#include "app/core/shared/help_page.h"
#include "app/core/shared/timed_wait.h"

#include <windows.h>

#include <exception>

namespace veltrane::app {

namespace {

int32_t g_statusLevel = 0;
std::wstring g_scanElapsedText;

// Handed to the text routines as their key lookup, so they need no access to the language store
// themselves.
std::wstring LanguageText(const std::wstring& key) { return Lang().GetText(key); }

}  // namespace

// Built on first use and then shared by every caller, so a later call meets the runner that an
// earlier one used.
ClassExec& EngineProc() {
    static ClassExec runner;
    return runner;
}

ClassExec& UpdateProc() {
    static ClassExec runner;
    return runner;
}

ClassExec& HelpProc() {
    static ClassExec runner;
    return runner;
}

int32_t StatusLevel() { return g_statusLevel; }
const std::wstring& ScanElapsedText() { return g_scanElapsedText; }

// Local time in whole seconds: the milliseconds are dropped, and a change of the system clock
// shifts every age computed from it.
double Now() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return ToDateValue({local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond});
}

std::wstring NowText() { return FormatDateText(FromDateValue(Now())); }

bool HasLastUpdate() { return HasStoredDate(Config().GetConfig(L"LAST_UPDATE")); }

std::wstring GetLastUpdateText(bool& outOfDate) {
    return LastUpdateText(Config().GetConfig(L"LAST_UPDATE"), Now(), Config().versions().DatabaseVerStr, outOfDate,
                          LanguageText);
}

std::wstring GetLastScanText(bool& neverScanned) {
    return LastScanText(Config().GetConfig(L"LAST_SCAN"), Now(), neverScanned, LanguageText);
}

// Also stores the level, so StatusLevel is only as fresh as the last call of this method.
bool GetProtectionStatusText(std::wstring& status, const std::wstring& pendingThreats) {
    const Settings& s = Config().settings();
    const ProtectionStatus chosen = ChooseProtectionStatus(Config().GetConfig(L"LAST_UPDATE"), Now(), pendingThreats,
                                                           s.CfgRTProtection, s.CfgFullScanRun);
    g_statusLevel = chosen.statusLevel;
    status = Lang().LangText(chosen.textKey);
    // An empty result from LangText falls back to GetText with the same key.
    if (status.empty()) status = Lang().GetText(chosen.textKey);
    return chosen.outOfDate;
}

std::wstring GetTimeAgoText(double date) { return TimeAgoText(Now() - date, LanguageText); }

void UpdateElapsedTime(double scanElapsedTime) { g_scanElapsedText = ElapsedTimeText(scanElapsedTime); }

std::wstring GetReportActionText(int32_t actionCode) { return ReportActionText(actionCode, LanguageText); }

void PlayAppSound(const std::wstring& name) { PlayAppSound(name, Config().settings().CfgAppSounds); }

void OpenHelpPage(int32_t topic) { OpenHelpPage(HelpProc(), topic, Lang().GetText(L"HELP_DIRECTORY")); }

bool PauseBeforeUpdate() {
    WaitSeconds(4);
    return true;
}

// Blocks for about five seconds, three on the first caption and two on the second. Messages run
// during the waits, so whatever the callback writes to must stay alive until the return. A
// standard exception, such as one thrown by the callback, ends the sequence early with false.
bool ShowUpdateClosing(const std::function<void(const std::wstring& caption)>& setLabelCaption) {
    try {
        setLabelCaption(Lang().GetText(L"TEXT_PROCESSING"));
        WaitSeconds(3);
        setLabelCaption(Lang().GetText(L"TEXT_UPDATE_TERMINATING_APP"));
        WaitSeconds(2);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace veltrane::app

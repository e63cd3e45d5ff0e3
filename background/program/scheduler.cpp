// The hidden form's timed work besides the engines and the settings: the
// main program's start shortly after Drovask's, the minute tick with the
// updater's version check every 15th tick, the language reload, and the
// update notice once the server has announced a newer database. Neither a
// due check nor the notice's update ends an updater that still runs.
#include "background/program/background_form.h"
#include "background/program/background_timers.h"
#include "background/program/frm_pop.h"
#include "background/program/frm_vdt.h"

#include "suite/text/numeric_text.h"
#include "suite/window/quoted_program.h"

#include <shellapi.h>

namespace veltrane::background {
namespace {

// Every 15th minute tick while updates are on.
constexpr int kTicksPerVersionCheck = 15;

}  // namespace

void BackgroundForm::Timer3Tick() {
    EnableTimer(kTimer3, false);  // once per process
    const std::wstring program = options_.programFolder + L"\\Veltrane.exe";
    // Through the shell, not watched; a failed start is not repeated.
    ShellExecuteW(nullptr, L"open", program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void BackgroundForm::RunVersionCheck() {
    // A check still running, or the notice's database update, is left to
    // finish: ending it could cut an install in half. The next due check
    // runs instead.
    if (updateProc_.Running()) return;
    const std::wstring program = options_.programFolder + L"\\Update.exe";
    static_cast<void>(updateProc_.Execute(app::QuotedProgram(program) + L" 0/0/0/0", SW_HIDE));
}

void BackgroundForm::StartDatabaseUpdate() {
    // One updater at a time, and a running one is left to finish.
    databaseUpdateWaiting_ = updateProc_.Running();
    if (databaseUpdateWaiting_) return;
    const std::wstring program = options_.programFolder + L"\\Update.exe";
    // Not reported when it fails: the notice closes all the same.
    static_cast<void>(updateProc_.Execute(app::QuotedProgram(program) + L" --execupdb", SW_SHOWNORMAL));
}

void BackgroundForm::TimerRunnerTick() {
    EnableTimer(kTimerRunner, false);
    const std::optional<int32_t> mode = options_.readSetting ? options_.readSetting(L"UpdateMode") : std::nullopt;
    if (mode) {
        updateModeAutomatic_ = *mode == 2;
        if (options_.readUpdateStatus) {
            if (auto app = options_.readUpdateStatus(L"LstApp")) latestAppVersion_ = *app;
            if (auto db = options_.readUpdateStatus(L"LstDB")) latestDbVersion_ = *db;
        }
    }
    if (settings_.Language != applied_.Language) {
        applied_.Language = settings_.Language;
        language_.ReleaseLanguageObject();
        language_.LoadLanguages(settings_.Language);  // runs on without texts when it fails
    }
    if (databaseUpdateWaiting_) StartDatabaseUpdate();
    if (mode.value_or(0) != 0) {
        if (++updateTickCount_ >= kTicksPerVersionCheck) {
            updateTickCount_ = 0;
            RunVersionCheck();
        }
        const std::wstring installed = options_.getConfig ? options_.getConfig(L"DATABASE_VERSION") : std::wstring();
        if (suite::LeadingNumber(installed) < latestDbVersion_ && updateModeAutomatic_ && !updateNoticeShown_) {
            updateNoticeShown_ = true;
            ShowUpdateNotice();
        }
    }
    if (!unloaded_) EnableTimer(kTimerRunner, true);
}

void BackgroundForm::ShowUpdateNotice() {
    if (!notice_) {
        NoticeHost host;
        host.text = [this](const std::wstring& key) { return language_.GetText(key); };
        host.updateNow = [this] { StartDatabaseUpdate(); };
        host.taskbar = options_.taskbar;
        notice_ = std::make_unique<FrmVDT>(std::move(host));
    }
    if (!notice_->Loaded()) static_cast<void>(notice_->Open());
}

void BackgroundForm::ShowPanel() {
    if (!panel_) {
        PanelHost host;
        host.settings = [this]() -> const BackgroundSettings& {
            ReadSettings();
            return settings_;
        };
        host.writeSetting = options_.writeSetting;
        host.applySiteBlock = [this](bool adBlocker, bool parentalControl) {
            ApplySiteBlock(adBlocker, parentalControl);
        };
        host.taskbar = options_.taskbar;
        panel_ = std::make_unique<FrmPop>(std::move(host));
    }
    if (panel_->Loaded()) {
        panel_->BringForward();
        return;
    }
    static_cast<void>(panel_->Open());
}

}  // namespace veltrane::background

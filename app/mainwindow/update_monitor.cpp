// The update monitor on the main window and the program.
#include "app/mainwindow/update_monitor.h"

#include "app/core/shared/child_runners.h"
#include "app/core/shared/connection_check.h"
#include "app/core/shared/mod_shared.h"
#include "app/core/shared/timed_wait.h"
#include "libs/comkit/late_binding.h"

namespace veltrane::app {

namespace {

constexpr uint32_t kHiveLocalMachine = 0x80000002u;
// The installed versions the updater reads ("DBVar", "ProgVar").
constexpr wchar_t kVersionsKey[] = L"SOFTWARE\\Veltrane";

// Windows window handles carry only 32 significant bits, even in a 64-bit process, so narrowing to
// the LONG that the taskbar object takes loses nothing.
LONG Handle(HWND window) { return static_cast<LONG>(reinterpret_cast<INT_PTR>(window)); }

}  // namespace

// monitor_ is declared last in the class, so the references and the seams it reaches through this
// object are set before it is built.
MainUpdateMonitor::MainUpdateMonitor(FrmMain& form, MainNavigation& navigation, Seams seams, ModConfig& config)
    : form_(form), navigation_(navigation), seams_(std::move(seams)), config_(config), monitor_(*this) {}

// Call this after the scan monitor has set its own TimSwitch handler: the present handler is
// captured by value and called from the new one, while a handler assigned later would replace
// both. The lambdas hold this, so the object must outlive their use by the form and the
// navigation.
void MainUpdateMonitor::Attach() {
    navigation_.onUpdatingReached = [this] { monitor_.Start(); };
    // The scan monitor's tick belongs to the initial-scan page; on the
    // updating screen the tick is this monitor's.
    form_.onTimSwitch = [this, scanTick = form_.onTimSwitch] {
        // True means the updating screen is showing and the tick is used up. Passing it on as well
        // would let the scan monitor act on a tick that is not its own.
        if (monitor_.SwitchTick()) return;
        if (scanTick) scanTick();
    };
}

void MainUpdateMonitor::SetDesc(const std::wstring& text) {
    if (forms::Label* label = form_.Lab(L"LabDesc")) label->SetCaption(text);
}

// An absent value comes back as an empty optional, not as 0; the polling code chooses the
// substitute itself.
std::optional<int32_t> MainUpdateMonitor::ReadUpdateValue(const wchar_t* name) {
    return SettingsRegObj().ReadLong(kHiveLocalMachine, kUpdateStatusKey, name);
}

// Each write stands to the left of "&& ok", so one failure does not skip the writes after it; the
// result is true only when all five succeeded.
bool MainUpdateMonitor::WriteStartValues(int32_t databaseVersion, int32_t programVersion) {
    const RegAccess& reg = SettingsRegObj();
    bool ok = reg.WriteLong(kHiveLocalMachine, kVersionsKey, L"DBVar", databaseVersion);
    ok = reg.WriteLong(kHiveLocalMachine, kVersionsKey, L"ProgVar", programVersion) && ok;
    // Without this clearing, a Status left by an earlier run would be polled as the outcome of the
    // new one.
    for (const wchar_t* name : {L"Status", L"Progress", L"DSize"})
        ok = reg.WriteLong(kHiveLocalMachine, kUpdateStatusKey, name, 0) && ok;
    return ok;
}

int32_t MainUpdateMonitor::DatabaseVersion() { return config_.versions().DatabaseVersion; }
int32_t MainUpdateMonitor::ProgramVersion() { return config_.versions().ProgramVersion; }

// A DATABASE_VERSION that is not a whole number keeps the version already in memory, but the
// version text is taken from the configuration in either case.
void MainUpdateMonitor::ReloadDatabaseVersion() {
    int32_t version = 0;
    if (!ParseWholeNumber(config_.GetConfig(L"DATABASE_VERSION"), version)) version = DatabaseVersion();
    config_.SetDatabaseVersion(version, config_.GetConfig(L"DATABASE_VERSTR"));
}

void MainUpdateMonitor::RecordLastUpdate() { (void)config_.SetConfig(L"LAST_UPDATE", NowText()); }

bool MainUpdateMonitor::IsConnected() { return seams_.isConnected ? seams_.isConnected() : app::IsConnected(); }

// The command line is built before the seam is consulted, so a replacement receives exactly the
// text the real runner would execute.
bool MainUpdateMonitor::StartUpdater(const std::wstring& argument) {
    const std::wstring commandLine = UpdaterCommandLine(config_.programFolder(), argument);
    return seams_.startUpdater ? seams_.startUpdater(commandLine) : UpdateProc().Execute(commandLine, 0);
}

bool MainUpdateMonitor::UpdaterRunning() {
    return seams_.updaterRunning ? seams_.updaterRunning() : UpdateProc().Running();
}

void MainUpdateMonitor::SetPointer(int32_t pointer) {
    switch (pointer) {
    case pointer::kHourglass: form_.SetMousePointer(IDC_WAIT); break;
    case pointer::kArrowHourglass: form_.SetMousePointer(IDC_APPSTARTING); break;
    default: form_.SetMousePointer(nullptr); break;
    }
}

void MainUpdateMonitor::SetTaskbarValue(int32_t value, int32_t maximum) {
    if (_TaskBarObject* taskbar = form_.TaskbarObj()) {
        LONG done = 0;
        taskbar->SetProgressValue(Handle(form_.Window()), value, maximum, &done);
    }
}

void MainUpdateMonitor::SetBarRange(int32_t maximum) {
    if (forms::HostedControl* bar = form_.Ctl(L"ProgrLoad")) {
        (void)bar->Put(L"Min", comkit::LongValue(0));
        (void)bar->Put(L"Max", comkit::LongValue(maximum));
    }
}

// Gives 0 when the control is missing, the read fails or the value cannot be converted to a 32-bit
// integer. ShowProgress takes this as the previous tick's progress, so a failed read looks like a
// bar that has not moved yet.
int32_t MainUpdateMonitor::BarValue() {
    forms::HostedControl* bar = form_.Ctl(L"ProgrLoad");
    if (!bar) return 0;
    VARIANT value;
    VariantInit(&value);
    int32_t result = 0;
    if (SUCCEEDED(bar->Get(L"Value", &value)) && SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I4)))
        result = value.lVal;
    // Runs on the failure paths too, so whatever the control put into the variant is released.
    VariantClear(&value);
    return result;
}

void MainUpdateMonitor::ShowBar() {
    if (forms::HostedControl* bar = form_.Ctl(L"ProgrLoad")) bar->SetVisible(true);
}

// The effect object takes its arguments by address, hence the named locals here and in
// StartBounce. Without an effect object the call does nothing.
void MainUpdateMonitor::StartRotation() {
    if (_ElemMoveEffect* effect = form_.EffectObj()) {
        LONG interval = 20, step = 1, start = 0;
        VARIANT_BOOL increasing = VARIANT_TRUE;
        effect->StartRotation(&interval, &step, &start, &increasing);
    }
}

void MainUpdateMonitor::StopRotation() {
    if (_ElemMoveEffect* effect = form_.EffectObj()) effect->StopRotation();
}

void MainUpdateMonitor::StartBounce() {
    if (_ElemMoveEffect* effect = form_.EffectObj()) {
        LONG interval = 20, step = 1, maximum = 20, wait = 3, start = 0;
        effect->StartBnc(&interval, &step, &maximum, &wait, &start);
    }
}

void MainUpdateMonitor::StopBounce() {
    if (_ElemMoveEffect* effect = form_.EffectObj()) effect->StopBnc();
}

void MainUpdateMonitor::WaitSeconds(int32_t seconds) {
    if (seams_.waitSeconds)
        seams_.waitSeconds(seconds);
    else
        app::WaitSeconds(seconds);
}

void MainUpdateMonitor::PumpMessages() { PumpPendingMessages(); }

// With the waiting seam set, the pause becomes a plain request for 4 seconds and the program's own
// pause is not run.
void MainUpdateMonitor::PauseBeforeUpdate() {
    if (seams_.waitSeconds)
        seams_.waitSeconds(4);
    else
        (void)app::PauseBeforeUpdate();
}

void MainUpdateMonitor::ShowUpdateClosing() {
    // The waiting seam also decides this step: with it set, both captions are put up one after the
    // other without any delay between them.
    if (seams_.waitSeconds) {
        SetDesc(Text(L"TEXT_PROCESSING"));
        SetDesc(Text(L"TEXT_UPDATE_TERMINATING_APP"));
        return;
    }
    (void)app::ShowUpdateClosing([this](const std::wstring& caption) { SetDesc(caption); });
}

// The window's own close: its shut-down chain runs and the program ends.
// The updater goes on by itself: it installs the application package once
// the program has ended, so the chain's end of the children must not end it.
void MainUpdateMonitor::CloseProgram() {
    if (seams_.closeProgram) {
        seams_.closeProgram();
        return;
    }
    // Release has to come before the unload, because the unload is what starts the shut-down
    // chain.
    UpdateProc().Release();
    form_.CBoxWindowUnload();
}

// The static is built on the first call, with that call's form and navigation, and lives until the
// program exits, which the lambdas set by Attach depend on. Call it once: every call runs Attach
// again and wraps TimSwitch's handler another time.
MainUpdateMonitor& AttachMainUpdateMonitor(FrmMain& form, MainNavigation& navigation) {
    static MainUpdateMonitor monitor(form, navigation);
    monitor.Attach();
    return monitor;
}

}  // namespace veltrane::app

/*
 * Connects the scan window to the running program by filling one RtpServices table with callbacks.
 * Installing the window asks for the single form, and its first construction builds the table. The
 * callbacks capture nothing and look up configuration, texts and the current scan when they are
 * called, so a change made after the table was built is still seen.
 */
#include "app/dialogs/rtp/rtp_program.h"

#include "app/core/config/mod_config.h"
#include "app/core/interproc/scan_session.h"
#include "app/core/lang/mod_lang.h"
#include "app/core/scan/mod_scan.h"
#include "app/core/shared/child_runners.h"
#include "app/core/shared/mod_shared.h"
#include "app/core/startup/form_hosts.h"
#include "app/core/startup/mod_main.h"
#include "app/dialogs/rtp/rtp_pending_check.h"

namespace veltrane::app::rtp {

RtpServices ProgramRtpServices() {
    RtpServices services;
    services.text = [](const std::wstring& key) { return Lang().GetText(key); };
    services.playSound = [](const std::wstring& name) { PlayAppSound(name); };
    services.settings = [] {
        const Settings& s = Config().settings();
        return ActionSettings{s.CfgScanAutoClean, s.CfgScanQuarantine};
    };
    services.scanLocation = [] { return ScanLocation(); };
    services.startEngineScan = [](HWND button) {
        return StartEngineScan(Config().programFolder(), EngineProc(), button);
    };
    services.scanFinished = [] { return CurrentScan().params.ScanState == kScanFinished; };
    services.threatsDetected = [] { return CurrentScan().params.ThreatsDetected; };
    services.notFullyScanned = [] { return CurrentScan().params.NotScannedObjects.size(); };
    // The label comes from the language texts at call time. NotQueuedObject strips it from a
    // message that begins with exactly that text, and any other message is passed on whole.
    services.notQueued = [] {
        const std::wstring label = Lang().GetText(L"TEXT_NOT_STORED_DETECTION");
        std::vector<std::wstring> objects;
        for (const std::wstring& message : CurrentScan().params.NotStoredDetections)
            objects.push_back(NotQueuedObject(message, label));
        return objects;
    };
    services.achievedAction = [](const std::wstring& location) {
        // Built at the first call with the program folder of that moment, then reused by later
        // calls.
        static const ArchiveReaders readers(Config().programFolder());
        return AchievedActionInLocation(Config().malwareDb(), location, readers);
    };
    // A plain pointer: the engine object must outlive every use of the table.
    services.engine = &EngineProc();
    services.stopEngineScan = [](ClassExec& engine) { return StopEngineScan(engine); };
    // Null until the Rtp host has been created, and also when that host has no backdrop form, so
    // the caller has to handle null.
    services.backdropWindow = []() -> HWND {
        if (!Hosts().Created(FormHost::Rtp)) return nullptr;
        forms::Form* backdrop = Hosts().Host(FormHost::Rtp).BGForm();
        return backdrop ? backdrop->Window() : nullptr;
    };
    return services;
}

FrmRtp& ProgramFrmRtp() {
    // Constructed on the first call, so InstallContextMenuScanWindow is enough to create the form.
    static FrmRtp form(ProgramRtpServices());
    return form;
}

void InstallContextMenuScanWindow() {
    Hosts().SetContentForm(FormHost::Rtp, &ProgramFrmRtp());
    vfx::VFXForm& host = Hosts().Host(FormHost::Rtp);
    // The window places itself in the work area's corner; the host's fade-in
    // brings it to rest there instead of centring it, and keeps the pair
    // above windows that came up meanwhile.
    host.KeepContentPlace(true);
    host.SetTopmostAtFadeEnd(true);
}

}  // namespace veltrane::app::rtp

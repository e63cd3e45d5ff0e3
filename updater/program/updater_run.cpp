#include "updater/program/updater_run.h"

#include "outside/dbaccess/schema.h"
#include "updater/core/command_line.h"
#include "suite/text/numeric_text.h"
#include "updater/program/run_environment.h"
#include "suite/exec/single_instance.h"
#include "libs/win32/program_paths.h"
#include "libs/win32/test_fault.h"
#include "suite/files/signature_store_swap.h"
#include "updater/program/package_file.h"
#include "updater/program/update_session.h"

namespace veltrane::updater {

using suite::TrimBlanks;

namespace {

// Only ASCII matters on the command line; anything else can never match.
std::string Narrow(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

bool ReadInstalledVersions(UpdateContext& context) {
    const auto program = context.status.ReadVersion(L"ProgVar");
    if (program) {
        context.values.installedProgVer = *program;
    } else {
        context.values.installedProgVer = 2;
        context.status.WriteVersion(L"ProgVar", 2);
        context.status.Status(UpdStatusUpToDate);
    }
    const auto database = context.status.ReadVersion(L"DBVar");
    if (database) {
        context.values.installedDbVer = *database;
    } else {
        context.values.installedDbVer = 0;
        context.status.WriteVersion(L"DBVar", 0);
    }
    return true;
}

void RunUpdate(UpdateContext& context, const std::wstring& commandLine) {
    context.status.Status(UpdStatusStarted);
    context.values.userId = "default";

    const std::string text(TrimBlanks(Narrow(commandLine)));
    if (text.empty() || !ReadInstalledVersions(context) || !ParseCommandLine(text, context.values)) {
        context.status.Status(UpdStatusUnknownResponse);
        return;
    }
    const auto mode = context.status.ReadUpdateMode();
    context.values.updateMode = mode && *mode >= 0 && *mode <= 2 ? *mode : 0;

    context.server = net::ReadUpdateServer();
    if (!net::NetCon::IsConnected(context.server.host, context.server.port)) {
        context.status.Status(UpdStatusNoConnection);
        return;
    }
    context.programFolder = win32::ProgramFolder();
    context.workFolder = WorkFolder();
    if (!context.configDb.OpenDatabase2(context.programFolder + L"\\" + db::schema::kConfigFile, L"",
                                        db::schema::kConfigPassword)) {
        context.status.Status(UpdStatusUnknownResponse);
        return;
    }
    UpdateSession session(context);
    win32::ThrowAtTestFault(L"updater-run");
    session.RecoverInterruptedInstall();
    session.ExecuteUpdate();
    context.configDb.CloseDatabase();
}

}  // namespace

void RunUpdater(const std::wstring& commandLine) {
    // Machine-wide, since the files it replaces are; the session's own name
    // when the global one may not be created.
    app::SingleInstance instance({L"Global\\VeltraneUpdateRun", L"Local\\VeltraneUpdateRun"});
    if (!instance.first()) return;

    UpdateContext context;
    ResetWorkFolder(WorkFolder());
    // A database install that a kill cut off is finished or undone first;
    // its version is recorded before the first request (RecoverInterruptedInstall).
    (void)files::RecoverSignatureStoresLocked(win32::ProgramFolder(), 60000);
    // From here on a failure of any kind ends the run as unknown, never with
    // Status "started" left standing.
    try {
        RunUpdate(context, commandLine);
    } catch (...) {
        context.status.Status(UpdStatusUnknownResponse);
        context.configDb.CloseDatabase();
    }
    ResetWorkFolder(WorkFolder());
}

}  // namespace veltrane::updater

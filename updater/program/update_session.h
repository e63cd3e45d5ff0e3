// One run's conversation with the update server (the class the suite calls
// ClsUpdate): every request goes through ExecuteUpdate, whose answer arrives
// through the network events while SendRequest runs. A taken update makes
// the nested requests (the package or update text), and a package is
// installed inside the ExecuteUpdate that requested it.
#pragma once

#include "outside/dbaccess/db_access.h"
#include "outside/netcon/net_con.h"
#include "outside/netcon/update_server.h"
#include "suite/files/signature_store_swap.h"
#include "updater/core/exchange.h"
#include "updater/core/run_values.h"
#include "updater/core/update_text.h"
#include "updater/program/package_file.h"
#include "updater/program/status_board.h"

#include <windows.h>

#include <string>

namespace veltrane::updater {

struct UpdateContext {
    RunValues values;
    StatusBoard status;
    db::DbAccess configDb;
    net::UpdateServer server;
    std::wstring programFolder;
    std::wstring workFolder;
};

// The version an update text installs.
files::InstalledVersion VersionOf(const UpdateText& text);

class UpdateSession : private net::NetConEvents {
public:
    explicit UpdateSession(UpdateContext& context) : context_(context), network_(this) {}

    void ExecuteUpdate();

    // A full install that a kill ended after its commit point is completed
    // and its version recorded; one ended before it is rolled back. Run
    // before the first request.
    void RecoverInterruptedInstall();

private:
    // NetConEvents
    void ConnectionOpen(int32_t connectionId) override;
    bool ConnectionStart(int32_t connectionId, int64_t dataLength) override;
    bool DataArrival(int32_t connectionId, std::string_view data, int64_t fullLength) override;
    void ConnectionEnd(int32_t connectionId, int64_t dataLength) override;

    std::string MakeRequestStamp() const;
    void HandleResponse(const std::string& answer);
    void TakeUpdate(const ResponseDecision& decision);
    void InstallIncremental();

    // Full package (package_install.cpp).
    void InstallPackage();
    bool UnpackPackage();
    bool FetchUpdateText(UpdateText& text);
    bool ReplaceSignatureStores(const UpdateText& text);
    void RecordInstalledVersion(const files::InstalledVersion& version);

    std::wstring SignatureDatabasePath() const;
    std::wstring PatternFilePath() const;

    UpdateContext& context_;
    net::NetCon network_;
    std::string requestStamp_;
    std::string responseText_;
    PackageFile packageFile_;
    bool packageMemberFound_ = false;
    DWORD nextProgressTick_ = 0;
    bool progressWritten_ = false;
};

}  // namespace veltrane::updater
